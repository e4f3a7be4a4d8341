/*
 * Stores one reading of the time in three units for later readers, and passes direct readings
 * through unstored.
 */
#include "clock.h"

#include "time.h"

constinit Clock g_clock;

void Clock::update()
{
    setCurrentMicros(stdext::micros());
}

void Clock::setCurrentMicros(ticks_t micros)
{
    m_currentMicros.exchange(micros);
    // The division drops the remainder: 1999 microseconds give 1.
    m_currentMillis.exchange(micros / 1000);
    m_currentSeconds.exchange(static_cast<float>(micros * 0.000001));
}

ticks_t Clock::realMillis() const
{
    return stdext::millis();
}

ticks_t Clock::realMicros() const
{
    return stdext::micros();
}
