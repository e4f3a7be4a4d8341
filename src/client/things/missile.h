#pragma once

#include "thing.h"

#include <framework/core/direction.h>

#include <cstdint>

// A projectile flying from one square to another. It draws itself along
// its path from the time since setPath; the map drops it once its duration
// is over.
class Missile : public Thing
{
public:
    void draw(const Point& dest, bool drawThings = true, LightView* lightView = nullptr) override;
    // An id that names no missile type stores 0.
    void setId(uint32_t id) override;
    ThingType* getThingType() const override;
    bool isMissile() const override { return true; }

    // Starts the flight now. A flight to the same square is taken off the
    // map by the next dispatcher cycle.
    void setPath(const Position& from, const Position& to);

    float getDuration() const { return m_duration; }
    Zmb::Direction getDirection() const { return m_direction; }
    // The pattern follows: the cell of the 3 x 3 direction grid.
    void setDirection(Zmb::Direction direction);
    uint8_t getDistance() const { return m_distance; }
    // In pixels once the path is set.
    const Point& getDelta() const { return m_delta; }
    void setSourceKind(uint8_t kind) { m_sourceKind = kind; }
    uint8_t getSourceKind() const { return m_sourceKind; }
    const Timer& getStartTimer() const { return m_startTimer; }

private:
    Timer m_startTimer;
    Point m_delta;
    float m_duration = 0;
    Zmb::Direction m_direction = Zmb::InvalidDirection;
    uint8_t m_distance = 0;
    uint8_t m_sourceKind = 0;
};
