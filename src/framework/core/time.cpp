/*
 * Measures time elapsed since g_startTime; millis() drops the fraction, so 1999 microseconds give
 * 1.
 */
#include "time.h"

namespace stdext {

int64_t micros()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - g_startTime).count();
}

int64_t millis()
{
    return micros() / 1000;
}

}
