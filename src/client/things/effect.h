#pragma once

#include "thing.h"

#include <cstdint>
#include <utility>

// A short animation played on one map square. It draws itself from the
// time since it started (restarted when the map shows it), so it needs no
// per-frame update.
class Effect : public Thing
{
public:
    // Who caused an effect or a missile, for its transparency: 0 or 1 an
    // own spell, 2 another player's, 3 a creature's, 4 a boss-area
    // creature's.
    static constexpr uint8_t kOwnSpell = 1;

    void draw(const Point& dest, bool drawThings = true, LightView* lightView = nullptr) override;
    // An id that names no effect type keeps the one before.
    void setId(uint32_t id) override;
    // An effect without id ignores it; the pattern follows the position
    // unless it is fixed.
    void setPosition(const Position& position) override;
    // Sets the duration and starts the effect now.
    void onAppear() override;
    ThingType* getThingType() const override;
    bool isEffect() const override { return true; }

    uint16_t getDuration() const { return m_duration; }
    // Nothing is drawn for this long after the start.
    void setDelay(uint16_t delay) { m_delay = delay; }
    uint16_t getDelay() const { return m_delay; }
    bool isPermanent() const { return m_permanent; }
    void setPermanent(bool permanent) { m_permanent = permanent; }
    // The message reader picks the pattern from a direction.
    void setFixedPattern(uint8_t x, uint8_t y);
    void setSourceKind(uint8_t kind) { m_sourceKind = kind; }
    uint8_t getSourceKind() const { return m_sourceKind; }
    const Timer& getStartTimer() const { return m_startTimer; }

    // The milliseconds one phase of this effect shows without animation
    // records: effect 33 plays four times slower.
    int64_t ticksPerPhase() const;

    // The pattern the effect draws with now: the fixed one, or the one of
    // its distance to the map's centre.
    std::pair<uint8_t, uint8_t> getDrawnPattern() const;

private:
    int computePhase(ThingType& type);

    Timer m_startTimer;
    uint16_t m_duration = 0;
    uint16_t m_delay = 0;
    bool m_permanent = false;
    bool m_fixedPattern = false;
    uint8_t m_sourceKind = 0;
};
