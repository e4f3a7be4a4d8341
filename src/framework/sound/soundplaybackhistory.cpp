#include "soundplaybackhistory.h"

#include <algorithm>
#include <utility>

void SoundPlaybackHistory::add(SoundPlaybackRecord record, int64_t now)
{
    trim(now);
    record.gain = std::max(record.gain, 0.0f);
    record.timestamp = now;
    record.ageMs = 0;
    m_records.push_back(std::move(record));
    while (m_records.size() > kMaxRecords)
        m_records.pop_front();
}

void SoundPlaybackHistory::trim(int64_t now)
{
    // Compared unsigned: a record from a later time than now is dropped too.
    while (!m_records.empty() &&
        (static_cast<uint64_t>(now - m_records.front().timestamp) > static_cast<uint64_t>(kMaxAgeMs) || m_records.size() > kMaxRecords))
        m_records.pop_front();
}
