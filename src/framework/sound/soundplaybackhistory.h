#pragma once

#include <framework/core/position.h>

#include <cstdint>
#include <deque>
#include <string>

// One played server sound, as the debug snapshot lists it.
struct SoundPlaybackRecord
{
    uint16_t soundEffectId = 0;
    uint32_t audioFileId = 0;
    uint8_t soundSource = 0;
    int32_t channelId = 0;
    // At least 0.
    float gain = 0;
    // Tiles from the local player, in the map plane.
    float distance = 0;
    // Milliseconds of the application clock.
    int64_t timestamp = 0;
    // 0 here; a snapshot gives the record's age.
    int32_t ageMs = 0;
    bool secondary = false;
    Position position;
    std::string fileName;
};

// The server sounds of the last moments, oldest first: at most kMaxRecords,
// none older than kMaxAgeMs once trimmed.
class SoundPlaybackHistory
{
public:
    static constexpr size_t kMaxRecords = 32;
    static constexpr int64_t kMaxAgeMs = 2500;

    void add(SoundPlaybackRecord record, int64_t now);
    void trim(int64_t now);
    void clear() { m_records.clear(); }

    const std::deque<SoundPlaybackRecord>& records() const { return m_records; }

private:
    std::deque<SoundPlaybackRecord> m_records;
};
