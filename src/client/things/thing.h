#pragma once

#include "attachableobject.h"
#include "declarations.h"

#include <client/assets/light.h>
#include <client/assets/marketdata.h>
#include <client/assets/npcdata.h>
#include <client/assets/thingattr.h>
#include <framework/core/color.h>
#include <framework/core/position.h>
#include <framework/core/timer.h>

#include <cstdint>
#include <string_view>
#include <vector>

class ThingType;

// The common base of everything the map, the containers and the protocol
// move around: items, effects, missiles and creatures. It holds what every
// kind shares (position, client id, stack position, patterns, shader, mark
// and highlight colours, the grow-in scale) and answers the type questions
// through the kind's own thing type; every answer that needs the type is
// false, 0 or empty when the kind has none.
//
// Things are made inside shared pointers (std::make_shared): attaching,
// the posted events and the script callbacks hand out the thing itself.
//
// Threads: written on the logic thread. The recording tasks read the
// position, patterns, shader and flags and call canDraw and the colour
// getters while the logic thread waits for them.
class Thing : public AttachableObject
{
public:
    Thing();
    ~Thing() override;

    LuaObjectPtr ownerAsLuaObject() override { return shared_from_this(); }
    bool isThing() const override { return true; }

    // The drawing of the kind at dest, into the calling thread's pool.
    virtual void draw(const Point& dest, bool drawThings = true, LightView* lightView = nullptr);
    virtual void drawLight(const Point& dest, LightView* lightView);

    virtual void setId(uint32_t id) { (void)id; }
    // Stores a new position and tells onPositionChange; the same position
    // changes nothing.
    virtual void setPosition(const Position& position);
    virtual uint32_t getId() const { return m_clientId; }
    virtual Position getPosition() const { return m_position; }

    virtual bool isItem() const { return false; }
    virtual bool isEffect() const { return false; }
    virtual bool isMissile() const { return false; }
    virtual bool isCreature() const { return false; }
    virtual bool isNpc() const { return false; }
    virtual bool isMonster() const { return false; }
    virtual bool isPlayer() const { return false; }
    virtual bool isLocalPlayer() const { return false; }

    // The type's displacement times the sprite scale.
    virtual Point getDisplacement() const;
    virtual int getDisplacementX() const { return getDisplacement().x; }
    virtual int getDisplacementY() const { return getDisplacement().y; }
    virtual int getExactSize(int layer = 0, int xPattern = 0, int yPattern = 0, int zPattern = 0, int animationPhase = 0);
    virtual Light getLight() const;
    virtual bool hasLight() const { return hasTypeFlag(ThingFlagLight); }
    virtual bool isContainer() const { return hasTypeFlag(ThingFlagContainer); }

    virtual void onPositionChange(const Position& newPosition, const Position& oldPosition)
    {
        (void)newPosition;
        (void)oldPosition;
    }
    virtual void onAppear() {}
    virtual void onDisappear() {}
    // The kind's type; null when it has none.
    virtual ThingType* getThingType() const = 0;

    // 0 ground (and splashes up to version 800), 1 ground border, 2 on
    // bottom, 3 on top, 4 creature, 5 anything else: the tile stacks by it.
    int getStackPriority() const;
    // The slot or container index for an item out of the map, else the
    // tile's index; -1, with a traced error, when no tile set it.
    int getStackPos() const;
    void setStackPos(int8_t stackPos) { m_stackPos = stackPos; }
    // The tile of the map at the position, through the things' world.
    AttachableObjectPtr getTile() const;
    // The open container an item in a container slot belongs to.
    ContainerPtr getParentContainer() const;

    // A name g_shaders does not hold sets none.
    void setShader(std::string_view name);
    uint8_t getShaderId() const { return m_shaderId; }

    void setMarked(const Color& color);
    bool isMarked() const { return m_markedColor != Color::white; }
    void setHighlight(const Color& color);
    bool isHighlighted() const { return m_highlightColor != Color::white; }
    // The colours pulse: their alpha runs from 0.6 down to 0.1 and back
    // within each second of the clock. White stays white.
    Color getMarkedColor() const { return pulsing(m_markedColor); }
    Color getHighlightColor() const { return pulsing(m_highlightColor); }

    void setAnimate(bool animate) { m_animate = animate; }
    bool canAnimate() const { return m_animate; }
    void setDrawable(bool drawable) { m_drawable = drawable; }
    bool isDrawable() const { return m_drawable; }

    // The thing grows from nothing to `scale` over `duration` milliseconds.
    void setScaleFactor(float scale, uint16_t duration);
    float getScaleFactor() const;

    // Whether a draw in that colour would show anything.
    bool canDraw(const Color& color = Color::white) const;

    uint8_t getPatternX() const { return m_patternX; }
    uint8_t getPatternY() const { return m_patternY; }
    uint8_t getPatternZ() const { return m_patternZ; }
    int getAnimationPhases() const;

    const MarketData& getMarketData() const;
    const std::vector<NPCData>& getNpcSaleData() const;
    uint32_t getMeanPrice() const;
    uint8_t getDefaultAction() const;
    uint16_t getClassification() const;
    uint32_t getCyclopediaType() const;
    uint32_t getProficiencyId() const;
    // A few ids are quivers whatever their type says.
    bool isQuiver() const;
    bool isCommon() const;
    bool isSingleGround() const;
    bool isSingleGroundBorder() const;

    bool isGround() const { return !isCreature() && hasTypeFlag(ThingFlagGround); }
    bool isGroundBorder() const { return !isCreature() && hasTypeFlag(ThingFlagGroundBorder); }
    bool isOnBottom() const { return !isCreature() && hasTypeFlag(ThingFlagOnBottom); }
    bool isOnTop() const { return !isCreature() && hasTypeFlag(ThingFlagOnTop); }
    bool isStackable() const { return hasTypeFlag(ThingFlagStackable); }
    bool isForceUse() const { return hasTypeFlag(ThingFlagForceUse); }
    bool isMultiUse() const { return hasTypeFlag(ThingFlagMultiUse); }
    bool isFluidContainer() const { return hasTypeFlag(ThingFlagFluidContainer); }
    bool isSplash() const { return hasTypeFlag(ThingFlagSplash); }
    bool isNotMoveable() const { return hasTypeFlag(ThingFlagNotMoveable); }
    bool isPickupable() const { return hasTypeFlag(ThingFlagPickupable); }
    bool isHookSouth() const { return hasTypeFlag(ThingFlagHookSouth); }
    bool isRotateable() const { return hasTypeFlag(ThingFlagRotateable); }
    bool isTranslucent() const { return hasTypeFlag(ThingFlagTranslucent); }
    bool isLyingCorpse() const { return hasTypeFlag(ThingFlagLyingCorpse); }
    bool isFullGround() const { return hasTypeFlag(ThingFlagFullGround); }
    bool isIgnoreLook() const { return hasTypeFlag(ThingFlagIgnoreLook); }
    bool isMarketable() const { return hasTypeFlag(ThingFlagMarketable); }
    bool isUsable() const { return hasTypeFlag(ThingFlagUsable); }
    bool isWrapable() const { return hasTypeFlag(ThingFlagWrapable); }
    bool isUnwrapable() const { return hasTypeFlag(ThingFlagUnwrapable); }
    bool hasWearout() const { return hasTypeFlag(ThingFlagWearOut); }
    bool hasExpireStop() const { return hasTypeFlag(ThingFlagExpireStop); }
    bool isTopEffect() const { return hasTypeFlag(ThingFlagTopEffect); }
    bool isAmmo() const { return hasTypeFlag(ThingFlagAmmo); }
    bool isDualWield() const { return hasTypeFlag(ThingFlagDualWield); }

protected:
    // An alpha or type opacity at most this draws nothing.
    static constexpr float kInvisibleAlpha = 0.003f;

    // For the clones of the kinds: every member of the thing, but none of
    // what is attached to it (see AttachableObject::copyAttachments).
    Thing(const Thing& other);
    Thing& operator=(const Thing&) = delete;

    bool hasTypeFlag(ThingFlag flag) const;
    // The pool's shader for the next draw only: the 1-based index into
    // g_shaders' list; 0, or one past the list, sets none.
    void setShaderForNextDraw() const;

    Position m_position;
    uint16_t m_clientId = 0;
    int8_t m_stackPos = -1;
    uint8_t m_patternX = 0;
    uint8_t m_patternY = 0;
    uint8_t m_patternZ = 0;
    uint8_t m_shaderId = 0;
    bool m_drawable = true;
    bool m_animate = true;

    // The colour with the pulsing alpha of marks and highlights.
    static Color pulsing(const Color& color);

private:

    Color m_markedColor = Color::white;
    Color m_highlightColor = Color::white;
    Timer m_scaleTimer;
    uint16_t m_scaleDuration = 0;
    uint16_t m_scalePercent = 100;
};
