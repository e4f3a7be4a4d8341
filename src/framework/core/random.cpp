/*
 * Both ranges draw from the calling thread's engine, so their calls advance one shared sequence.
 */
#include "random.h"

#include <algorithm>
#include <array>

namespace {

std::mt19937 makeSeededEngine()
{
    std::random_device device;
    std::array<std::random_device::result_type, 8> entropy;
    std::generate(entropy.begin(), entropy.end(), std::ref(device));
    std::seed_seq seed(entropy.begin(), entropy.end());
    return std::mt19937(seed);
}

}

namespace stdext {

std::mt19937& randomEngine()
{
    // The initialiser runs once per thread, at its first call here.
    thread_local std::mt19937 engine = makeSeededEngine();
    return engine;
}

int randomRange(int a, int b)
{
    // The distribution requires its lower bound first.
    std::uniform_int_distribution<int> distribution(std::min(a, b), std::max(a, b));
    return distribution(randomEngine());
}

float randomRange(float a, float b)
{
    const float lo = std::min(a, b), hi = std::max(a, b);
    // The top 24 bits of one draw, so every value is exact in a float.
    const auto top24 = static_cast<float>(randomEngine()() >> 8);
    // With bounds 0 and 1 the largest draw, 16777215, gives 16777215/16777216, just below 1.
    return top24 * (hi - lo) * 0x1p-24f + lo;
}

}
