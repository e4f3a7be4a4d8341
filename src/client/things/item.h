#pragma once

#include "thing.h"

#include <framework/core/spinlock.h>

#include <cstdint>
#include <string>

// An item on the map, in a container or an inventory slot, or shown in a
// widget: it adds its count (or fluid kind), the server's attributes, a
// decay clock and its draw colour to Thing, and picks its sprite pattern
// and animation phase of its type. The type is looked up afresh by client
// id in every call, so an item never holds a type the assets dropped.
//
// Threads: as Thing; drawing in the stepping animation mode writes the
// phase, under the item's lock, so that two recording tasks drawing the
// same item at once step it once.
class Item : public Thing
{
public:
    // The id is kept when it names an item type, else 0.
    static ItemPtr create(int id);
    // A copy with every member, a share of the script fields, and copies of
    // the attached effect and particle lists.
    ItemPtr clone() const;

    void draw(const Point& dest, bool drawThings = true, LightView* lightView = nullptr) override;
    void drawLight(const Point& dest, LightView* lightView) override;
    void setId(uint32_t id) override;
    int getExactSize(int layer = 0, int xPattern = 0, int yPattern = 0, int zPattern = 0, int animationPhase = 0) override;
    void onPositionChange(const Position& newPosition, const Position& oldPosition) override;
    ThingType* getThingType() const override;
    bool isItem() const override { return true; }

    // Stores the count and picks the patterns for it.
    void setCount(int count);
    // The count for stackable types, else 1.
    int getCount() const;
    int getCountOrSubType() const { return m_countOrSubType; }
    // The fluid kind of splashes and fluid containers; else 1 before
    // version 863 and 0 from it on.
    int getSubType() const;

    void setTooltip(std::string tooltip) { m_tooltip = std::move(tooltip); }
    const std::string& getTooltip() const { return m_tooltip; }
    void setTier(uint8_t tier) { m_tier = tier; }
    uint8_t getTier() const { return m_tier; }
    void setCharges(uint32_t charges) { m_charges = charges; }
    uint32_t getCharges() const { return m_charges; }
    void setMaxCharges(uint32_t charges) { m_maxCharges = charges; }
    uint32_t getMaxCharges() const { return m_maxCharges; }
    void setDisplayCharges(bool display) { m_displayCharges = display; }
    bool hasDisplayCharges() const { return m_displayCharges; }
    void setColor(const Color& color) { m_color = color; }
    const Color& getColor() const { return m_color; }
    void setAsync(bool async) { m_async = async; }
    void setLootHighlight(bool highlight) { m_lootHighlight = highlight; }
    bool hasLootHighlight() const { return m_lootHighlight; }
    void setClockStoppedByServer(bool stopped) { m_clockStoppedByServer = stopped; }
    bool isClockStoppedByServer() const { return m_clockStoppedByServer; }

    // The decay clock, in seconds; see the setters' comments.
    // Above 0 sets the duration (and, running, the end); 0 clears it.
    void setDurationTime(uint32_t seconds);
    // Starting sets the end from the duration; stopping keeps what is left,
    // rounded up to whole seconds.
    void setDurationRunning(bool running);
    uint32_t getDurationTime() const;
    uint32_t getMaxDurationTime() const { return m_maxDurationSeconds; }
    bool isDurationRunning() const { return m_durationRunning; }

    int getClothSlot() const;
    bool hasWearOut() const { return hasTypeFlag(ThingFlagWearOut); }
    bool hasClockExpire() const { return hasTypeFlag(ThingFlagClockExpire); }
    bool hasExpire() const { return hasTypeFlag(ThingFlagExpire); }
    bool hasExpireStop() const { return hasTypeFlag(ThingFlagExpireStop); }

    // The patterns for the count, the hooks of the tile, the fluid or the
    // position, in that order of precedence.
    void calculatePatterns();
    int calculateAnimationPhase();

    // The drawn fluid colour of a server's fluid value (feature 47).
    static int fluidColorIndex(int fluid);

private:
    // Copies start unlocked.
    struct PhaseLock
    {
        PhaseLock() = default;
        PhaseLock(const PhaseLock&) {}
        PhaseLock& operator=(const PhaseLock&) { return *this; }
        SpinLock lock;
    };

    void internalDraw(int phase, const Point& dest, const Color& color, bool drawThings, bool marked, LightView* lightView);

    uint16_t m_countOrSubType = 0;
    uint32_t m_durationSeconds = 0;
    uint32_t m_maxDurationSeconds = 0;
    int64_t m_durationEnd = 0;
    bool m_durationRunning = false;
    bool m_clockStoppedByServer = false;
    uint32_t m_charges = 0;
    uint32_t m_maxCharges = 0;
    bool m_displayCharges = false;
    uint8_t m_tier = 0;
    uint8_t m_phase = 0;
    Color m_color = Color::white;
    int64_t m_lastPhaseChange = 0;
    bool m_async = true;
    bool m_lootHighlight = false;
    std::string m_tooltip;
    PhaseLock m_phaseLock;
};
