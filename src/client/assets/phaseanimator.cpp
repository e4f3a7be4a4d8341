/*
 * Reads animation records from a data stream and plays them back as a phase number that moves with
 * the clock. A record becomes an animator at once, or a light Record in the load's arena from
 * which one is built later. getPhase advances the shared state: nextPhase picks the following
 * phase, drawDuration its length, and synchronizeWithClock realigns an animator that fell behind.
 * These helpers take no lock and rely on getPhase holding it. getPhaseAt works from a caller's
 * timer and leaves that state alone.
 */
#include "phaseanimator.h"

#include "datvaluereader.h"
#include "loadarena.h"

#include <framework/core/littleendian.h>
#include <framework/core/random.h>
#include <framework/core/timer.h>
#include <framework/resources/filestream.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <new>
#include <span>

PhaseAnimator::PhaseAnimator(std::vector<Duration> durations, int loopCount, int startPhase, bool async)
    : m_durations(std::move(durations)), m_loopCount(clampLoopCount(loopCount)), m_async(async)
{
    // Counted from the member, as the parameter has already been moved from. The start phase ends
    // up inside the range, or 0 without phases: with 4 phases, 9 becomes 3.
    const int count = getPhaseCount();
    if (count == 0)
        startPhase = 0;
    else if (startPhase < 0)
        startPhase = stdext::randomRange(0, count - 1);
    else
        startPhase = std::min(startPhase, count - 1);
    m_startPhase = startPhase;
    m_currentPhase = startPhase;
}

// Copies the durations, so the animator does not depend on the arena that holds the record's. A
// random start phase is drawn here, once per animator, not when the record is read.
PhaseAnimator::PhaseAnimator(const Record& record)
    : PhaseAnimator(
          std::vector<Duration>(record.durations, record.durations + record.phaseCount), record.loopCount, record.startPhase, record.async)
{}

PhaseAnimator::Record PhaseAnimator::readRecord(uint16_t phaseCount, FileStream& stream, LoadArena& arena)
{
    DatValueReader reader(stream);
    return readRecord(phaseCount, reader, arena);
}

PhaseAnimator::Record PhaseAnimator::readRecord(uint16_t phaseCount, DatValueReader& reader, LoadArena& arena)
{
    // A load reads thousands of records: one that is there whole is read
    // straight from the bytes, without a bounds check and a stored position
    // for each value.
    const std::span<const uint8_t> bytes = reader.bytes();
    const size_t size = kRecordHead + size_t{8} * phaseCount;
    if (bytes.size() - reader.position() >= size) {
        const uint8_t* const record = bytes.data() + reader.position();
        reader.setPosition(reader.position() + size);
        return readWholeRecord(phaseCount, record, arena);
    }
    Record record;
    record.async = reader.getU8() == 0;
    record.loopCount = clampLoopCount(static_cast<int32_t>(reader.getU32()));
    record.startPhase = static_cast<int8_t>(reader.getU8());
    auto* const durations = static_cast<Duration*>(arena.allocate(sizeof(Duration) * phaseCount, alignof(Duration)));
    for (uint16_t phase = 0; phase < phaseCount; ++phase) {
        const uint16_t minimum = clampDuration(reader.getU32());
        new (durations + phase) Duration{minimum, clampDuration(reader.getU32())};
    }
    record.durations = durations;
    record.phaseCount = phaseCount;
    return record;
}

// Byte 0 is the synchronisation flag (0 means async), bytes 1 to 4 the loop count, byte 5 the
// signed start phase (0xFF reads as -1, a random start). The caller must have checked the size,
// since nothing here does.
PhaseAnimator::Record PhaseAnimator::readWholeRecord(uint16_t phaseCount, const uint8_t* bytes, LoadArena& arena)
{
    Record record;
    record.async = bytes[0] == 0;
    record.loopCount = clampLoopCount(static_cast<int32_t>(loadLittleEndian<uint32_t>(bytes + 1)));
    record.startPhase = static_cast<int8_t>(bytes[5]);
    auto* const durations = static_cast<Duration*>(arena.allocate(sizeof(Duration) * phaseCount, alignof(Duration)));
    const uint8_t* pair = bytes + kRecordHead;
    for (uint16_t phase = 0; phase < phaseCount; ++phase, pair += 8)
        new (durations + phase)
            Duration{clampDuration(loadLittleEndian<uint32_t>(pair)), clampDuration(loadLittleEndian<uint32_t>(pair + 4))};
    record.durations = durations;
    record.phaseCount = phaseCount;
    return record;
}

std::unique_ptr<PhaseAnimator> PhaseAnimator::unserialize(uint16_t phaseCount, FileStream& stream)
{
    DatValueReader reader(stream);
    return unserialize(phaseCount, reader);
}

// Must consume the same bytes in the same order as readRecord, or what follows in the stream is
// read from the wrong place.
std::unique_ptr<PhaseAnimator> PhaseAnimator::unserialize(uint16_t phaseCount, DatValueReader& reader)
{
    const bool async = reader.getU8() == 0;
    const auto loopCount = static_cast<int32_t>(reader.getU32());
    const auto startPhase = static_cast<int8_t>(reader.getU8());
    std::vector<Duration> durations(phaseCount);
    for (Duration& duration : durations) {
        duration.minimum = clampDuration(reader.getU32());
        duration.maximum = clampDuration(reader.getU32());
    }
    return std::make_unique<PhaseAnimator>(std::move(durations), loopCount, startPhase, async);
}

uint16_t PhaseAnimator::clampDuration(uint32_t milliseconds)
{
    return static_cast<uint16_t>(std::min<uint32_t>(milliseconds, std::numeric_limits<uint16_t>::max()));
}

int8_t PhaseAnimator::clampLoopCount(int32_t loopCount)
{
    // Keeps the sign that selects the mode: 200 becomes 127, where a plain cast would give -56 and
    // turn a finite loop into ping-pong.
    return static_cast<int8_t>(std::clamp<int32_t>(loopCount, std::numeric_limits<int8_t>::min(), std::numeric_limits<int8_t>::max()));
}

void PhaseAnimator::resetAnimation()
{
    const std::lock_guard lock(m_lock);
    m_currentPhase = m_startPhase;
    m_roundsDone = 0;
    m_timeLeft = 0;
    m_backwards = false;
    m_completed = false;
    m_lastUpdate = 0;
}

int PhaseAnimator::getPhase()
{
    const std::lock_guard lock(m_lock);
    const ticks_t now = g_clock.millis();
    // Things that share the animator get the same phase within one millisecond, so drawing more of
    // them does not make it run faster.
    if (now == m_lastUpdate || m_completed)
        return m_currentPhase;

    const int64_t elapsed = now - m_lastUpdate;
    if (elapsed < m_timeLeft) {
        m_timeLeft -= elapsed;
    } else {
        const int next = nextPhase();
        // nextPhase answers with the current phase when there is nowhere to go: a single phase, or
        // the last round done.
        if (next == m_currentPhase) {
            m_completed = true;
        } else {
            // The overshoot is taken from the new phase: with 30 left and 50 elapsed, a phase of
            // 100 starts with 80. If the overshoot exceeds the new phase, a synchronised animator
            // jumps to the clock, while an async one moves one phase per call with 0 left.
            const int64_t duration = drawDuration(next) - (elapsed - m_timeLeft);
            if (duration < 0 && !m_async) {
                synchronizeWithClock(now);
            } else {
                m_currentPhase = next;
                m_timeLeft = std::max<int64_t>(0, duration);
            }
        }
    }
    m_lastUpdate = now;
    return m_currentPhase;
}

int PhaseAnimator::nextPhase()
{
    const int count = getPhaseCount();
    if (count <= 1)
        return m_currentPhase;

    if (m_loopCount < 0) {
        // Ping-pong turns round at either end without repeating it: 3 phases give 0, 1, 2, 1, 0,
        // 1.
        int next = m_currentPhase + (m_backwards ? -1 : 1);
        if (next < 0 || next >= count) {
            m_backwards = !m_backwards;
            next = m_currentPhase + (m_backwards ? -1 : 1);
        }
        return next;
    }

    const int next = m_currentPhase + 1;
    if (next < count)
        return next;
    if (m_loopCount == 0)
        return 0;
    // The first pass is a round too, so a count of 3 goes back to 0 twice and then stays on the
    // last phase.
    if (m_roundsDone < m_loopCount - 1) {
        ++m_roundsDone;
        return 0;
    }
    return m_currentPhase;
}

int PhaseAnimator::drawDuration(int phase) const
{
    const Duration& duration = m_durations[static_cast<size_t>(phase)];
    if (duration.minimum == duration.maximum)
        return duration.minimum;
    return stdext::randomRange(duration.minimum, duration.maximum);
}

void PhaseAnimator::synchronizeWithClock(ticks_t now)
{
    const int count = getPhaseCount();
    int64_t total = 0;
    for (int phase = 0; phase < count; ++phase)
        total += drawDuration(phase);
    // Phases of no length have no position on the clock.
    if (total > 0) {
        // Animators with the same fixed durations land on the same phase whenever they were
        // started: for 100, 200 and 100 at time 1050, the position is 250, which is phase 1 with
        // 50 left.
        const int64_t position = now % total;
        int64_t end = 0;
        for (int phase = 0; phase < count; ++phase) {
            end += drawDuration(phase);
            if (position < end) {
                m_currentPhase = phase;
                m_timeLeft = end - position;
                break;
            }
        }
    }
    m_lastUpdate = now;
}

int PhaseAnimator::getPhaseAt(Timer& timer, float speed) const
{
    const std::lock_guard lock(m_lock);
    const int count = getPhaseCount();
    if (count == 0)
        return 0;
    // A speed of 0 (or a broken one) would make every phase endless.
    if (!(speed > 0.0f) || !std::isfinite(speed))
        speed = 1.0f;

    const ticks_t elapsed = timer.ticksElapsed();
    double sum = 0;
    for (int phase = 0; phase < count; ++phase) {
        // Each phase ends at a whole millisecond: at speed 3, phases of 100 end at 33, 66 and 99.
        // An elapsed time equal to an end belongs to the next phase.
        sum = std::trunc(sum + m_durations[static_cast<size_t>(phase)].maximum / static_cast<double>(speed));
        if (sum > static_cast<double>(elapsed))
            return phase;
    }
    timer.restart();
    return count - 1;
}

int PhaseAnimator::getTotalDuration() const
{
    const std::lock_guard lock(m_lock);
    // Summed in 64 bits, since 259 phases of 65535 with 127 rounds already exceed an int.
    int64_t total = 0;
    for (const Duration& duration : m_durations)
        total += duration.maximum;
    if (m_loopCount > 0)
        total *= m_loopCount;
    return static_cast<int>(std::min<int64_t>(total, std::numeric_limits<int>::max()));
}
