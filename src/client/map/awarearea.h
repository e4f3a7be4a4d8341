#pragma once

#include <framework/core/position.h>

#include <cstdint>

// How far the described world reaches from the central position, in tiles.
struct AwareRange
{
    uint8_t left = 0;
    uint8_t top = 0;
    uint8_t right = 0;
    uint8_t bottom = 0;

    constexpr bool operator==(const AwareRange&) const = default;
};

// The part of the world the server describes around the central position:
// the floors kept (0 to the sea floor above ground, a few floors around the
// centre below it) and the box of the range, lower and higher floors seen
// through the centre's floor along the diagonal.
class AwareArea
{
public:
    // The range of a viewport of w x h: w, h, w + 1, h + 1.
    static AwareRange rangeOfViewport(int width, int height);

    const AwareRange& getRange() const { return m_range; }
    void setRange(const AwareRange& range) { m_range = range; }
    const Position& getCentralPosition() const { return m_centralPosition; }
    void setCentralPosition(const Position& position) { m_centralPosition = position; }

    // The floors of the game configuration ("sea-floor", "max-z",
    // "aware-underground-floor-range").
    void setFloors(uint8_t seaFloor, uint8_t maxZ, uint8_t undergroundRange);
    uint8_t firstAwareFloor() const;
    uint8_t lastAwareFloor() const;

    // With the area's own range the floor must be one of the aware floors;
    // any other range tests the box alone.
    bool isAware(const Position& position, const AwareRange& range) const;
    bool isAware(const Position& position) const { return isAware(position, m_range); }

private:
    AwareRange m_range;
    Position m_centralPosition;
    uint8_t m_seaFloor = 7;
    uint8_t m_maxZ = 15;
    uint8_t m_undergroundRange = 2;
};
