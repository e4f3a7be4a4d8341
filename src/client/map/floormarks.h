#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// Two marks for each floor a tile may be looked at from, computed and
// covered: the caches of the tile's covering tests. The floors 0 to 31 live
// in one word; a tile that lies deeper (a game with more floors) keeps the
// floors past 31 in a list made on first use, so that any highest floor has
// its own marks.
class FloorMarks
{
public:
    bool isComputed(uint8_t floor) const { return (marksOf(floor) & kComputed) != 0; }
    bool isCovered(uint8_t floor) const { return (marksOf(floor) & kCovered) != 0; }
    void setComputed(uint8_t floor, bool on) { setMark(floor, kComputed, on); }
    void setCovered(uint8_t floor, bool on) { setMark(floor, kCovered, on); }
    void clear();

private:
    static constexpr uint8_t kComputed = 1;
    static constexpr uint8_t kCovered = 2;
    static constexpr uint8_t kFloorsInWord = 32;

    uint8_t marksOf(uint8_t floor) const;
    void setMark(uint8_t floor, uint8_t mark, bool on);

    // Two bits a floor, the computed mark low.
    uint64_t m_low = 0;
    std::unique_ptr<std::vector<uint8_t>> m_high;
};
