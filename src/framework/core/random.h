#pragma once

#include <random>

// Random numbers from one engine per thread: no lock is taken and two threads
// never share a sequence.
namespace stdext {

// The calling thread's engine, seeded on its first use from the system's
// random device and never reseeded.
std::mt19937& randomEngine();

// Uniform over the closed range between the two bounds, given in either order.
int randomRange(int a, int b);

// From min(a, b) up to, but (up to rounding) not including, max(a, b); equal
// bounds give that bound.
float randomRange(float a, float b);

}
