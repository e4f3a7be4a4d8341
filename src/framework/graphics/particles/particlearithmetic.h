#pragma once

#include <cstdint>

// Particle documents are outside input, so their numbers may be anything a
// float or an int holds, and particles may drift without bound. The
// conversions here saturate at the range of int (NaN gives 0), so that
// absurd values give absurd but defined positions and sizes.
namespace ParticleArithmetic {

// Towards zero, like a cast.
int truncated(float value);
int saturated(int64_t value);

}
