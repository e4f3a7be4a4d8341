#pragma once

#include "declarations.h"

#include <client/assets/const.h>
#include <client/assets/light.h>
#include <client/assets/outfit.h>
#include <framework/core/direction.h>
#include <framework/core/point.h>
#include <framework/core/size.h>
#include <framework/core/spinlock.h>
#include <framework/core/timer.h>
#include <framework/graphics/drawpool/drawpooltype.h>
#include <framework/graphics/gl/declarations.h>
#include <framework/lua/luaobject.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

class DrawPool;
class LightView;
class Position;
class ThingType;

// A decoration attached to a thing or a tile (see AttachableObject): the
// animated sprite of a thing type, or an image, with its own animation
// clock, speed, opacity, loop count and lifetime, per-direction offsets and
// on-top settings, a light, bounce, pulse and fade waves, a shader, a move
// animation, and effects attached to it in turn. Scripts usually define one
// in g_attachedEffects and attach copies of it, each with its own timers.
//
// Threads: the setters, clone and the registry run on the logic thread.
// draw runs on the threads that record the draw pools, several at once; the
// phase bookkeeping (animation clock, image frame, loop count) is advanced
// once per clock tick by the first pass that draws the effect, under the
// effect's lock, and every other pass of that frame sees the same phase.
class AttachedEffect : public LuaObject
{
public:
    // A wave (bounce, pulse or fade): a triangle between minHeight and
    // minHeight + height, one cycle every 2 x height units of its clock at
    // speed 100. Active only when both height and speed are above 0.
    struct Bounce
    {
        uint8_t minHeight = 0;
        uint8_t height = 0;
        uint16_t speed = 0;
        Timer timer;

        bool isActive() const { return height > 0 && speed > 0; }
        // The wave's value now, at the pool scale `scale`.
        int value(float scale) const;
    };

    struct DirControl
    {
        bool onTop = false;
        Point offset;
    };

    static constexpr size_t kDirections = 8;
    static constexpr uint8_t kDefaultDrawOrder = 2;

    AttachedEffect() = default;

    // A new effect showing that thing type; null, with an error logged, for
    // category 4 or above, id 0 or an id past the category's table.
    static AttachedEffectPtr create(uint16_t thingId, ThingCategory category);
    // A copy with every setting and a share of the script fields; its
    // timers start now and an image is loaded again.
    AttachedEffectPtr clone();

    // The drawing: dest is where the owner is drawn; the effect draws only
    // in the pass (onTopPass) that its current direction's on-top setting
    // names. With drawThings false only lights are added. True when the
    // effect is finished (its loops ran out) and its owner lets it go.
    bool draw(const Point& dest, bool onTopPass, LightView* lightView, bool drawThings)
    {
        return draw(dest, onTopPass, lightView, drawThings, m_opacity);
    }
    // The same at another opacity percent than its own, which its attached
    // effects do not take: the owner's transparency, which the draw must
    // not write into the effect while other recording tasks read it.
    bool draw(const Point& dest, bool onTopPass, LightView* lightView, bool drawThings, uint8_t opacityPercent);
    // The lights of this effect and of the effects attached to it.
    void drawLight(const Point& dest, LightView* lightView);

    uint16_t getId() const { return m_id; }
    void setId(uint16_t id) { m_id = id; }
    const std::string& getName() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    uint16_t getThingId() const { return m_thingId; }
    ThingCategory getCategory() const { return m_category; }

    // Speed and opacity are whole percentages of one byte: the value times
    // 100, truncated and held to 0..255 (3.0 keeps 255).
    float getSpeed() const { return m_speed * 0.01f; }
    void setSpeed(float speed) { m_speed = toPercentByte(speed); }
    uint8_t getOpacityPercent() const { return m_opacity; }
    void setOpacity(float opacity) { m_opacity = toPercentByte(opacity); }
    uint16_t getDuration() const { return m_duration; }
    void setDuration(uint16_t duration) { m_duration = duration; }
    int8_t getLoop() const;
    void setLoop(int8_t loop);

    bool isHidingOwner() const { return m_hideOwner; }
    void setHideOwner(bool hide) { m_hideOwner = hide; }
    bool isTransform() const { return m_transform; }
    void setTransform(bool transform) { m_transform = transform; }
    bool canDrawOnUI() const { return m_canDrawOnUI; }
    void setCanDrawOnUI(bool canDraw) { m_canDrawOnUI = canDraw; }
    bool isDisabledWalkAnimation() const { return m_disableWalkAnimation; }
    void setDisableWalkAnimation(bool disable) { m_disableWalkAnimation = disable; }
    bool isPermanent() const { return m_permanent; }
    void setPermanent(bool permanent) { m_permanent = permanent; }
    bool isFollowingOwner() const { return m_followOwner; }
    void setFollowOwner(bool follow) { m_followOwner = follow; }

    void setOnTop(bool onTop);
    void setOffset(int16_t x, int16_t y);
    // A direction above 7 changes nothing.
    void setOnTopByDir(Zmb::Direction direction, bool onTop);
    void setDirOffset(Zmb::Direction direction, int8_t x, int8_t y, bool onTop);
    const DirControl& getDirControl(Zmb::Direction direction) const { return m_dirControls[std::min<size_t>(direction, kDirections - 1)]; }
    // Values above 7 are stored as 7.
    void setDirection(Zmb::Direction direction);
    Zmb::Direction getDirection() const { return m_direction; }

    const Size& getSize() const { return m_size; }
    void setSize(const Size& size) { m_size = size; }
    const Light& getLight() const { return m_light; }
    void setLight(const Light& light) { m_light = light; }
    DrawOrder getDrawOrder() const { return m_drawOrder; }
    // The pools have command lists 0 to 4 only: more is held to 4.
    void setDrawOrder(DrawOrder order);
    // The program of that name in g_shaders; none when it has no such one.
    void setShader(const std::string& name);
    const PainterShaderProgramPtr& getShader() const { return m_shader; }

    void setBounce(uint8_t minHeight, uint8_t height, uint16_t speed) { setWave(m_bounce, kBounceWave, minHeight, height, speed); }
    void setPulse(uint8_t minHeight, uint8_t height, uint16_t speed) { setWave(m_pulse, kPulseWave, minHeight, height, speed); }
    void setFade(uint8_t minHeight, uint8_t height, uint16_t speed) { setWave(m_fade, kFadeWave, minHeight, height, speed); }
    const Bounce& getBounce() const { return m_bounce; }
    const Bounce& getPulse() const { return m_pulse; }
    const Bounce& getFade() const { return m_fade; }

    // Drawn with this effect, from its unmoved point; null is ignored.
    void attachEffect(const AttachedEffectPtr& effect);
    const std::vector<AttachedEffectPtr>& getAttachedEffects() const { return m_attachedEffects; }

    // Slides the drawing by (to - from) squares over the effect's duration,
    // on the animation clock.
    void move(const Position& from, const Position& to);
    const Point& getMoveOffset() const { return m_moveOffset; }

    // The outfit a creature owner wore before this transform effect.
    const Outfit& getOutfit() const { return m_outfit; }
    void setOutfit(const Outfit& outfit) { m_outfit = outfit; }

    // Image effects: the file as registered, and its texture.
    const std::string& getTexturePath() const { return m_texturePath; }
    void setTexture(std::string path, bool smooth);
    const TexturePtr& getTexture() const { return m_texture; }

    // Asks for the memory that a draw reads: the members it reads first and
    // the first direction's settings after them.
    void prefetchForDraw() const
    {
        __builtin_prefetch(&m_phaseLock, 1);
        __builtin_prefetch(&m_attachedEffects);
        __builtin_prefetch(m_dirControls.data());
    }

    // The animation phase drawn last; see the class comment.
    int getCurrentPhase() const;

private:
    friend class AttachedEffectManager;

    // What the phase bookkeeping gives a draw.
    struct PhaseState
    {
        int phase = 0;
        uint32_t frame = 0;
        // The loop count ran out: the effect is not drawn.
        bool finished = false;
    };

    // The bits of m_activeWaves.
    static constexpr uint8_t kBounceWave = 1;
    static constexpr uint8_t kPulseWave = 2;
    static constexpr uint8_t kFadeWave = 4;

    static uint8_t toPercentByte(float value);
    void setWave(Bounce& wave, uint8_t bit, uint8_t minHeight, uint8_t height, uint16_t speed);
    // Advances the phase bookkeeping once per clock tick, under the lock;
    // later calls within the same tick see the same state.
    PhaseState advancePhase(const ThingType* type);
    int computePhase(const ThingType* type);
    int64_t phaseStepsElapsed(uint32_t step) const;
    // The drawing of the effect itself (not of its attached effects); false
    // when the draw stopped in a way that skips the attached effects too.
    bool drawOwn(
        const Point& dest, bool onTopPass, LightView* lightView, bool drawThings, ThingType* type, uint8_t opacityPercent, bool& finished);
    // The type of thingId and category; null for an image effect or an id
    // the types do not hold.
    ThingType* getThingType() const;
    void drawTexture(int x, int y, uint32_t frame, float scale);
    // The shader, opacity, pulse and fade of a draw, into the pool.
    void applyDrawState(DrawPool& pool, float scale, uint8_t opacityPercent) const;
    // The move animation's and the bounce's shift at the pool's scale.
    Point animationShift(float scale) const;

    // Copies start unlocked: a clone has a lock of its own.
    struct PhaseLock
    {
        PhaseLock() = default;
        PhaseLock(const PhaseLock&) {}
        PhaseLock& operator=(const PhaseLock&) { return *this; }
        SpinLock lock;
    };

    // What every draw reads comes first, so that a frame touches as few
    // cache lines of each effect as it can.
    mutable PhaseLock m_phaseLock;
    int8_t m_loop = -1;
    uint8_t m_speed = 100;
    uint8_t m_opacity = 100;
    DrawOrder m_drawOrder = static_cast<DrawOrder>(kDefaultDrawOrder);
    Zmb::Direction m_direction = Zmb::North;
    ThingCategory m_category = ThingInvalidCategory;
    // Which of the waves are active, so that a draw reads none of them
    // unless one is.
    uint8_t m_activeWaves = 0;
    uint16_t m_thingId = 0;
    uint16_t m_duration = 0;
    bool m_transform = false;
    bool m_canDrawOnUI = true;
    bool m_followOwner = false;
    bool m_hideOwner = false;
    bool m_disableWalkAnimation = false;
    bool m_permanent = false;
    bool m_smooth = true;
    int m_lastPhase = 0;
    int64_t m_phaseTick = -1;
    PhaseState m_phaseState;
    uint32_t m_frame = 0;
    Timer m_animationTimer;
    Point m_moveOffset;
    TexturePtr m_texture;
    PainterShaderProgramPtr m_shader;
    std::vector<AttachedEffectPtr> m_attachedEffects;
    std::array<DirControl, kDirections> m_dirControls;
    Light m_light;
    Bounce m_bounce;
    Bounce m_pulse;
    Bounce m_fade;
    uint16_t m_id = 0;
    Size m_size{-1, -1};
    std::string m_texturePath;
    std::string m_name;
    Outfit m_outfit;
};
