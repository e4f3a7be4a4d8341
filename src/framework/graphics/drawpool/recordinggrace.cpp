#include "recordinggrace.h"

unsigned RecordingGrace::enter()
{
    // The epoch is read again after counting: a recording counted under an
    // epoch that flipped meanwhile moves to the new one, so that the period
    // that flipped it never misses it.
    for (;;) {
        const uint64_t epoch = m_epoch.load();
        const auto parity = static_cast<unsigned>(epoch & 1);
        m_recordings[parity].fetch_add(1);
        if (m_epoch.load() == epoch)
            return parity;
        m_recordings[parity].fetch_sub(1);
    }
}

void RecordingGrace::leave(unsigned parity)
{
    m_recordings[parity].fetch_sub(1);
}

bool RecordingGrace::startPeriod()
{
    if (!periodEnded())
        return false;
    m_epoch.fetch_add(1);
    return true;
}

bool RecordingGrace::periodEnded() const
{
    // The recordings of the epoch before the current one.
    const uint64_t previous = m_epoch.load() + 1;
    return m_recordings[previous & 1].load() == 0;
}
