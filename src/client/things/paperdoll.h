#pragma once

#include "attachedeffect.h"
#include "declarations.h"

#include <client/assets/outfit.h>
#include <framework/core/timer.h>
#include <framework/graphics/gl/declarations.h>
#include <framework/lua/luaobject.h>

#include <array>
#include <cstdint>
#include <string>

class LightView;
class ThingType;

// An extra layer drawn on a creature's outfit: a creature look with its own
// colours, addons, speed, opacity, size, shader and offsets per direction,
// walking (entries 0 to 3) and riding (entries 4 to 7). Scripts define one
// in g_paperdolls; the protocol clones the definition for each creature.
// Everything here runs on the logic thread.
class Paperdoll : public LuaObject
{
public:
    using DirControl = AttachedEffect::DirControl;
    static constexpr size_t kEntries = 8;
    static constexpr uint8_t kFirstMountEntry = 4;

    Paperdoll();

    // Every setting, the timers and the resolved type included, and a share
    // of the script fields.
    PaperdollPtr clone() const;
    // Back to no addons, drawn on the interface, size 1 and on top with no
    // offset everywhere; priority, colours, speed, opacity, the mount
    // options and the shader stay.
    void reset();

    uint16_t getId() const { return m_id; }
    uint16_t getThingId() const { return m_thingId; }
    ThingType* getThingType() const { return m_thingType; }

    // Where on the creature the server puts it: the server takes a
    // creature's paperdolls off by slot.
    uint8_t getSlot() const { return m_slot; }
    void setSlot(uint8_t slot) { m_slot = slot; }
    uint8_t getPriority() const { return m_priority; }
    void setPriority(uint8_t priority) { m_priority = priority; }
    // Whole percentages of one byte: the value times 100, truncated and
    // held to 0..255.
    float getSpeed() const { return m_speed * 0.01f; }
    void setSpeed(float speed);
    uint8_t getOpacityPercent() const { return m_opacity; }
    void setOpacity(float opacity);
    float getSizeFactor() const { return m_sizeFactor; }
    void setSizeFactor(float factor) { m_sizeFactor = factor; }

    bool canDrawOnUI() const { return m_canDrawOnUI; }
    void setCanDrawOnUI(bool canDraw) { m_canDrawOnUI = canDraw; }
    bool isOnlyAddon() const { return m_onlyAddon; }
    void setOnlyAddon(bool onlyAddon) { m_onlyAddon = onlyAddon; }
    bool isUsingMountPattern() const { return m_useMountPattern; }
    void setUseMountPattern(bool use) { m_useMountPattern = use; }
    bool isShownOnMount() const { return m_showOnMount; }
    void setShowOnMount(bool show) { m_showOnMount = show; }

    uint32_t getAddons() const { return m_addons; }
    void setAddons(uint32_t addons) { m_addons = addons; }
    void setAddon(uint32_t mask) { m_addons |= mask; }
    void removeAddon(uint32_t mask) { m_addons &= ~mask; }
    // 1 when every bit of the mask is set, else 0: scripts have always
    // been given a number here, not a boolean.
    uint32_t hasAddon(uint32_t mask) const { return (m_addons & mask) == mask ? 1 : 0; }

    void setColor(uint8_t color) { m_headColor = m_bodyColor = m_legsColor = m_feetColor = color; }
    void setHeadColor(uint8_t color) { m_headColor = color; }
    void setBodyColor(uint8_t color) { m_bodyColor = color; }
    void setLegsColor(uint8_t color) { m_legsColor = color; }
    void setFeetColor(uint8_t color) { m_feetColor = color; }
    uint8_t getHeadColor() const { return m_headColor; }
    uint8_t getBodyColor() const { return m_bodyColor; }
    uint8_t getLegsColor() const { return m_legsColor; }
    uint8_t getFeetColor() const { return m_feetColor; }
    void setColorByOutfit(const Outfit& outfit);

    // The program of that name in g_shaders; none when it has no such one.
    void setShader(const std::string& name);
    const PainterShaderProgramPtr& getShader() const { return m_shader; }

    // Draws the look at dest over a creature's outfit: the walking or the
    // mount entry of its direction decides the pass (onTop) and the offset.
    // Without sprites only its light goes to the light view.
    void draw(const Point& dest, int animationPhase, bool mounted, bool onTop, bool drawThings, const Color& color, LightView* lightView);

    // All eight entries.
    void setOnTop(bool onTop);
    // The walking entries 0 to 3.
    void setOffset(int16_t x, int16_t y);
    // Entry `direction` of the eight; outside them nothing changes.
    void setOnTopByDir(uint8_t direction, bool onTop);
    void setDirOffset(uint8_t direction, int8_t x, int8_t y, bool onTop);
    // The mount entries 4 to 7.
    void setMountOffset(int16_t x, int16_t y);
    // Mount entry 4 + direction.
    void setMountOnTopByDir(uint8_t direction, bool onTop);
    void setMountDirOffset(uint8_t direction, int8_t x, int8_t y, bool onTop);
    const DirControl& getDirControl(size_t entry) const { return m_dirControls[std::min(entry, kEntries - 1)]; }

    // The drawn look's direction (0 to 3), set by the creature.
    uint8_t getDirection() const { return m_direction; }
    void setDirection(uint8_t direction) { m_direction = direction; }
    const Timer& getAnimationTimer() const { return m_animationTimer; }

private:
    friend class PaperdollManager;

    // The phase to draw when the creature gives none.
    int idlePhase(ThingType& type);

    std::array<DirControl, kEntries> m_dirControls;
    uint8_t m_priority = 1;
    uint8_t m_headColor = 0;
    uint8_t m_bodyColor = 0;
    uint8_t m_legsColor = 0;
    uint8_t m_feetColor = 0;
    uint8_t m_speed = 100;
    uint8_t m_opacity = 100;
    uint8_t m_direction = 0;
    uint8_t m_slot = 0;
    uint16_t m_id = 0;
    uint16_t m_thingId = 0;
    uint32_t m_addons = 0;
    Timer m_timer;
    bool m_onlyAddon = false;
    bool m_canDrawOnUI = true;
    bool m_useMountPattern = false;
    bool m_showOnMount = true;
    ThingType* m_thingType = nullptr;
    float m_sizeFactor = 1.0f;
    Timer m_animationTimer;
    PainterShaderProgramPtr m_shader;
};
