#pragma once

#include "animatedbarvalue.h"
#include "thing.h"

#include <client/assets/outfit.h>
#include <framework/core/color.h>
#include <framework/core/direction.h>
#include <framework/core/point.h>
#include <framework/core/rect.h>
#include <framework/core/timer.h>
#include <framework/events/declarations.h>
#include <framework/graphics/gl/declarations.h>
#include <framework/graphics/text/cachedtext.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

// A monster, an NPC, another player or the local player on the map. It holds
// what the server tells of it (id, name, health and mana, speed, outfit,
// light, marks, icons, vocation) and what scripts add (mark textures, a
// text, squares, an information widget, paperdolls). Every change of a
// value raises "on" + name + "Change" on the creature itself with the new
// value(s) first, unless the value did not change. The step time on a
// ground is computed here and cached per speed and ground speed; the step
// machinery moves the drawn creature over it.
//
// Creatures are made inside shared pointers: the events they post and
// schedule hold the creature, and posting one from a creature no shared
// pointer owns throws std::bad_weak_ptr.
//
// Threads: everything runs on the logic thread; the recording tasks read
// the members while the logic thread waits for them.
class Creature : public Thing
{
public:
    // One server icon: two bytes and a count, in the order the server sends
    // them.
    using Icon = std::tuple<uint8_t, uint8_t, uint16_t>;

    // A script-set icon image with the clip and the value drawn beside it.
    struct IconImage
    {
        TexturePtr texture;
        Rect clip;
        uint16_t value = 0;
    };

    // The map view's geometry for the information block: its rect, the
    // draw offset, the stretch of the pool to the view, its scale, and
    // whether the creature's position is in its range.
    struct InformationGeometry
    {
        Rect rect;
        Point drawOffset;
        float horizontalStretch = 1.0f;
        float verticalStretch = 1.0f;
        float scale = 1.0f;
        bool inRange = true;
    };

    // The bits of the information block the map view asks for.
    enum InformationFlag : int {
        InformationHealthBar = 4,
        InformationName = 8,
        InformationManaBar = 16,
        InformationHarmonyBar = 32,
    };

    // What the information block shows of the local player only.
    struct OwnBars
    {
        uint8_t vocation = 0;
        uint32_t maxManaShield = 0;
        float manaShield = 0;
        float mana = 0;
        uint8_t harmony = 0;
        bool serene = false;
    };

    struct Bounce
    {
        uint8_t minHeight = 0;
        uint8_t height = 0;
        uint16_t speed = 0;
        Timer timer;
    };

    Creature();
    ~Creature() override;

    static CreaturePtr create() { return std::make_shared<Creature>(); }

    bool isCreature() const override { return true; }

    // The creature id from the server; the client id of the outfit type is
    // separate.
    void setId(uint32_t id) override { m_id = id; }
    uint32_t getId() const override { return m_id; }
    uint32_t getMasterId() const { return m_masterId; }
    void setMasterId(uint32_t id) { m_masterId = id; }

    void setHealthPercent(uint8_t percent);
    uint8_t getHealthPercent() const { return m_healthPercent; }
    void setManaPercent(uint8_t percent);
    uint8_t getManaPercent() const { return m_manaPercent; }
    // Drawn direction: the diagonals draw as East or West. No direction (8)
    // is ignored.
    void setDirection(Zmb::Direction direction);
    // Faces the direction now, or once the running step ends, so that a
    // turn from the server does not twist a creature mid-step.
    void turnTo(Zmb::Direction direction);
    Zmb::Direction getDirection() const { return m_direction; }
    // Category 4 (none) becomes creature for aux id 0 and item otherwise;
    // an outfit without a thing type keeps the one before and raises
    // nothing.
    void setOutfit(const Outfit& outfit, bool raise = true);
    const Outfit& getOutfit() const { return m_outfit; }
    void setSpeed(uint16_t speed);
    uint16_t getSpeed() const { return m_speed; }
    uint16_t getStepSpeed() const { return m_stepSpeed; }
    void setBaseSpeed(uint16_t speed);
    uint16_t getBaseSpeed() const { return m_baseSpeed; }
    void setType(uint8_t type);
    uint8_t getType() const { return m_type; }
    void setSkull(uint8_t skull);
    uint8_t getSkull() const { return m_skull; }
    void setShield(uint8_t shield);
    uint8_t getShield() const { return m_shield; }
    void setEmblem(uint8_t emblem);
    uint8_t getEmblem() const { return m_emblem; }
    void setIcon(uint8_t icon);
    uint8_t getIcon() const { return m_icon; }
    void setVocation(uint8_t vocation);
    uint8_t getVocation() const { return m_vocation; }
    void setName(const std::string& name);
    std::string getName() const { return m_nameCache.getText(); }
    const CachedText& getNameCache() const { return m_nameCache; }
    void setLight(const Light& light) { m_light = light; }
    // Replaces the server's icons and raises "onIconsChange" once per icon;
    // the script-set icon images are dropped.
    void setIcons(const std::vector<Icon>& icons);
    const std::vector<Icon>& getIcons() const;
    const std::vector<IconImage>& getIconImages() const;
    const CachedText* getIconsText() const { return m_iconsHolder ? &m_iconsHolder->text : nullptr; }
    // "onCovered" is raised from a posted event.
    void setCovered(bool covered);
    bool isCovered() const { return m_covered; }
    void setPassable(bool passable) { m_passable = passable; }
    bool isPassable() const { return m_passable; }
    void setAllowAppearWalk(bool allow) { m_allowAppearWalk = allow; }
    bool isAllowingAppearWalk() const { return m_allowAppearWalk; }
    void setCameraFollowing(bool following) { m_cameraFollowing = following; }
    bool isCameraFollowing() const { return m_cameraFollowing; }

    bool isDead() const { return m_healthPercent == 0; }
    bool isFullHealth() const { return m_healthPercent == 100; }
    bool isInvisible() const;
    bool canBeSeen() const { return !isInvisible() || isPlayer(); }
    bool isRemoved() const { return m_removed; }
    bool isWalking() const { return m_walking; }
    const Color& getInformationColor() const { return m_informationColor; }
    // The tint the map gives the creature (the tile selection's yellow):
    // shown as a pulsing pass over it, below a mark or a highlight; white
    // shows none.
    void setDrawColor(const Color& color) { m_drawColor = color; }
    const Color& getDrawColor() const { return m_drawColor; }
    AnimatedBarValue& getHealthBar() { return m_healthBar; }

    // How long one step takes, in milliseconds, toward `direction` (8: the
    // last step's target); diagonal steps take longer unless ignored. 0 at
    // speed 0. Cached per speed and ground speed.
    uint16_t getStepDuration(bool ignoreDiagonal = false, Zmb::Direction direction = Zmb::InvalidDirection);
    float getStepProgress() const;
    int64_t getWalkTicksElapsed() const { return m_walkTimer.ticksElapsed(); }
    float getStepTicksLeft() const;
    uint16_t getWalkPixelDuration() const { return m_walkPixelDuration; }
    int getDrawElevation() const;
    bool containsPoint(const Point& point) const;
    bool canShoot(int distance) const;

    void setSkullTexture(const std::string& file);
    void setShieldTexture(const std::string& file, bool blink);
    void setEmblemTexture(const std::string& file);
    void setTypeTexture(const std::string& file);
    void setIconTexture(const std::string& file);
    void setTypingIconTexture(const std::string& file);
    void setIconsTexture(const std::string& file, const Rect& clip, uint16_t value);
    const TexturePtr& getSkullTexture() const { return m_skullTexture; }
    const TexturePtr& getShieldTexture() const { return m_shieldTexture; }
    const TexturePtr& getEmblemTexture() const { return m_emblemTexture; }
    const TexturePtr& getTypeTexture() const { return m_typeTexture; }
    const TexturePtr& getIconTexture() const { return m_iconTexture; }
    const TexturePtr& getTypingIconTexture() const { return m_typingIconTexture; }
    bool isShowingShieldTexture() const { return m_showShieldTexture; }
    bool isShieldBlinking() const { return m_shieldBlink; }

    // A square in the 8-bit colour (black for 0) for the game
    // configuration's volatile-square duration.
    void addTimedSquare(uint8_t colorIndex);
    void showStaticSquare(const Color& color);
    void hideStaticSquare() { m_showStaticSquare = false; }
    // The square goes before its time; its scheduled end changes nothing.
    void hideTimedSquare() { m_showTimedSquare = false; }
    bool isTimedSquareVisible() const { return m_showTimedSquare; }
    Color getTimedSquareColor() const { return m_timedSquareColor; }
    bool isStaticSquareVisible() const { return m_showStaticSquare; }
    Color getStaticSquareColor() const { return m_staticSquareColor; }

    // A name g_shaders does not hold sets none.
    void setMountShader(const std::string& name);
    uint8_t getMountShaderId() const { return m_mountShaderId; }
    // Looked up when the name is drawn.
    void setNameShader(const std::string& name) { m_nameShader = name; }
    const std::string& getNameShader() const { return m_nameShader; }
    void setDrawOutfitColor(bool draw) { m_drawOutfitColor = draw; }
    bool isDrawingOutfitColor() const { return m_drawOutfitColor; }
    // Counts the reasons that stop the feet; never below 0.
    void setDisableWalkAnimation(bool disable);
    bool isDisabledWalkAnimation() const { return m_disableWalkAnimationCount > 0; }
    void setBounce(uint8_t minHeight, uint8_t height, uint16_t speed);
    const Bounce& getBounce() const { return m_bounce; }

    void setTyping(bool typing) { m_typing = typing; }
    bool getTyping() const { return m_typing; }
    // Tells the server whether the local player types; only while online,
    // alive and connected.
    void sendTyping();

    void setText(const std::string& text, const Color& color);
    std::string getText() const;
    void clearText() { setText({}, Color::white); }
    const StaticTextPtr& getStaticText() const { return m_text; }

    // The widget shown with the creature's information in place of the
    // painted one; it enters the map's attached-widget table, and the one
    // before leaves it (which destroys it).
    void setWidgetInformation(const UIWidgetPtr& widget);
    const UIWidgetPtr& getWidgetInformation() const { return m_widgetInformation; }

    // Inserted after the paperdolls of its priority or less; its "onAttach"
    // comes from a posted event.
    void attachPaperdoll(const PaperdollPtr& paperdoll);
    bool detachPaperdollById(uint16_t id);
    // Every paperdoll of the slot, in list order, each told "onDetach"
    // before it leaves the list.
    void detachPaperdollsBySlot(uint8_t slot);
    PaperdollPtr getPaperdollById(uint16_t id) const;
    const std::vector<PaperdollPtr>& getPaperdolls() const { return m_paperdolls; }
    void clearPaperdolls();

    // The drawing into the calling thread's current pool: squares, the
    // death fade, growth, and the normal and the marked or highlight pass.
    void draw(const Point& dest, bool drawThings = true, LightView* lightView = nullptr) override;
    // Mount, outfit with addons and colour bands, paperdolls and attached
    // effects at a point; a colour other than white is the silhouette pass.
    void drawOutfit(const Point& dest, const Color& color);
    void drawLight(const Point& dest, LightView* lightView) override;
    // Name, bars, marks, icons and the typing indicator above the creature.
    void drawInformation(const InformationGeometry& geometry, const Point& dest, int flags);
    // Advances the shown bar values once a frame, on the logic thread before
    // the pools are recorded: tasks that draw one creature at once (the map
    // and a widget) then only read them.
    void updateInformationBars() { m_shownHealth = m_healthBar.getPercent(); }
    float getShownHealth() const { return m_shownHealth; }
    // The attached effects in the spell transparency of the creature's kind.
    void drawAttachedEffect(const Point& dest, const Point& destOnTop, LightView* lightView, bool onTopPass);

    ThingType* getThingType() const override;
    // The type of the outfit's mount; null without one.
    ThingType* getMountType() const;
    Point getDisplacement() const override;
    int getDisplacementX() const override;
    int getDisplacementY() const override;
    int getExactSize(int layer = 0, int xPattern = 0, int yPattern = 0, int zPattern = 0, int animationPhase = 0) override;
    Light getLight() const override;
    bool hasLight() const override;
    void onPositionChange(const Position& newPosition, const Position& oldPosition) override;

    // The step machinery; LocalPlayer replaces the virtual ones.
    virtual void walk(const Position& oldPosition, const Position& newPosition);
    virtual void stopWalk();
    // One step update now, and the next one scheduled while walking.
    void nextWalkUpdate();
    // The foot phase of the running step, or of the static walking.
    void updateWalkAnimation();
    // The phase the drawing uses for the outfit, or for the mount.
    int getCurrentAnimationPhase(bool mount = false);
    // Feet that walk on the spot every `interval` ms; 0 stops them.
    void setStaticWalking(uint16_t interval);
    void jump(int height, int duration);
    void onAppear() override;
    void onDisappear() override;
    const Point& getWalkOffset() const { return m_walkOffset; }
    const AttachableObjectPtr& getWalkingTile() const { return m_walkingTile; }
    uint8_t getWalkAnimationPhase() const { return m_walkAnimationPhase; }
    uint8_t getWalkedPixels() const { return m_walkedPixels; }
    Zmb::Direction getLastStepDirection() const { return m_lastStepDirection; }
    const Position& getLastStepFromPosition() const { return m_lastStepFromPosition; }
    const Position& getLastStepToPosition() const { return m_lastStepToPosition; }
    const Position& getOldPosition() const { return m_oldPosition; }
    const PointF& getJumpOffset() const { return m_jumpOffset; }
    const Timer& getDeathTimer() const { return m_deathTimer; }
    Zmb::Direction getDeathDirection() const { return m_deathDirection; }
    uint16_t getStaticWalkingInterval() const { return m_staticWalkingInterval; }

    // The drawing of the server's death: the fade starts now.
    void onDeath();

protected:
    // Stores a new value and tells scripts `callback`(value, old); the value
    // the field holds already changes nothing and calls nobody.
    template<typename T>
    void changeAndNotify(T& field, T value, const char* callback)
    {
        if (value == field)
            return;
        const T old = field;
        field = value;
        callLuaField(callback, value, old);
    }

    virtual void updateWalkOffset(uint8_t walkedPixels);
    virtual void updateWalk(bool isPreWalking = false);
    virtual void terminateWalk();

    void onEffectAttaching(const AttachedEffectPtr& effect) override;
    void onEffectAttached(const AttachedEffectPtr& effect) override;
    void onEffectDetached(const AttachedEffectPtr& effect) override;

    CreaturePtr self() { return static_self_cast<Creature>(); }
    // The local player fills these; false for every other creature.
    virtual bool getOwnBars(OwnBars& bars) const
    {
        (void)bars;
        return false;
    }
    void updateShield();
    void updateJump();

    struct IconsHolder
    {
        std::vector<IconImage> images;
        std::vector<Icon> icons;
        CachedText text;
    };
    IconsHolder& iconsHolder();

    // What the information block reads lies together, the outfit's look
    // last: every creature in view draws one each frame.
    uint8_t m_healthPercent = 101;
    uint8_t m_manaPercent = 101;
    bool m_covered = false;
    bool m_typing = false;
    bool m_showShieldTexture = true;
    float m_shownHealth = 100;
    AnimatedBarValue m_healthBar;
    Color m_informationColor = Color::white;
    Color m_drawColor = Color::white;
    Point m_walkOffset;
    PointF m_jumpOffset;
    AttachableObjectPtr m_walkingTile;
    std::unique_ptr<IconsHolder> m_iconsHolder;
    TexturePtr m_skullTexture;
    TexturePtr m_shieldTexture;
    TexturePtr m_emblemTexture;
    TexturePtr m_typeTexture;
    TexturePtr m_iconTexture;
    TexturePtr m_typingIconTexture;
    StaticTextPtr m_text;
    std::string m_nameShader;
    CachedText m_nameCache;
    Outfit m_outfit;

    bool m_walking = false;
    Zmb::Direction m_direction = Zmb::South;
    Timer m_walkTimer;
    std::vector<PaperdollPtr> m_paperdolls;
    UIWidgetPtr m_widgetInformation;
    ScheduledEventPtr m_walkUpdateEvent;
    ScheduledEventPtr m_walkFinishAnimEvent;
    EventPtr m_disappearEvent;

    uint16_t m_cachedSpeed = 0;
    uint16_t m_cachedGroundSpeed = 0;
    uint16_t m_stepDuration = 0;
    uint16_t m_walkPixelDuration = 0;
    uint16_t m_diagonalStepDuration = 0;

    Position m_lastStepToPosition;
    Position m_lastStepFromPosition;
    Position m_oldPosition;
    Timer m_footTimer;
    Timer m_deathTimer;
    Zmb::Direction m_deathDirection = Zmb::South;
    Light m_light;
    Color m_timedSquareColor = Color::white;
    Color m_staticSquareColor = Color::white;
    Bounce m_bounce;
    Timer m_jumpTimer;
    float m_jumpHeight = 0;
    float m_jumpDuration = 0;

    uint32_t m_id = 0;
    uint32_t m_masterId = 0;
    uint16_t m_stepSpeed = 0;
    uint16_t m_speed = 0;
    uint16_t m_baseSpeed = 0;
    uint16_t m_staticWalkingInterval = 0;
    uint8_t m_type = 255;
    uint8_t m_skull = 0;
    uint8_t m_icon = 0;
    uint8_t m_shield = 0;
    uint8_t m_emblem = 0;
    uint8_t m_walkAnimationPhase = 0;
    uint8_t m_walkedPixels = 0;
    uint8_t m_exactSize = 0;
    uint8_t m_disableWalkAnimationCount = 0;
    uint8_t m_mountShaderId = 0;
    Zmb::Direction m_walkTurnDirection = Zmb::InvalidDirection;
    Zmb::Direction m_lastStepDirection = Zmb::InvalidDirection;
    bool m_shieldBlink = false;
    bool m_passable = false;
    bool m_allowAppearWalk = false;
    bool m_showTimedSquare = false;
    bool m_showStaticSquare = false;
    bool m_cameraFollowing = false;
    bool m_removed = true;
    bool m_drawOutfitColor = true;
    uint8_t m_vocation = 0;

private:
    // The step cache for a ground speed: the straight and diagonal times and
    // the pixel interval.
    void refreshStepCache(uint16_t groundSpeed);
    bool usesSpeedFormula() const;
    void updateWalkingTile();
    void setWalkingTile(AttachableObjectPtr tile, const Position& square);
    void updateWalkAnimation(uint16_t stepDuration);
    // The square of m_walkingTile, so that a step asks the map for a tile
    // only when it moves to another square.
    Position m_walkingTilePosition;
    Point walkDisplacement() const;
    void scheduleWalkFinishAnimation();
    void drawSquares(const Point& dest, float scale) const;
    void drawOutfitLayers(ThingType& type, const Point& dest, int phase, const Color& color, bool normalPass, bool throughFrameBuffer);
    void drawOtherCategory(ThingType& type, const Point& dest, const Color& color, bool normalPass);
    void drawPaperdolls(const Point& dest, int phase, bool onTop, const Color& color);
    // The point above the creature's square that its information block
    // hangs from, in the view's pixels.
    Point informationAnchor(const InformationGeometry& geometry, const Point& dest) const;
    void drawIcons(int x1, int iconRow) const;
};
