#include "pixelartcolordistance.h"

#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>

namespace {

constexpr size_t kTableSize = size_t{1} << 24;

// BT.2020 luma weights; green's is what red and blue leave of 1.
constexpr double kRedWeight = 0.2627;
constexpr double kBlueWeight = 0.0593;
constexpr double kGreenWeight = 1 - kRedWeight - kBlueWeight;
// The chroma differences (b - y) and (r - y), each scaled into -0.5..0.5 of
// the luma's range, squared: (0.5 / (1 - blue weight))^2, (0.5 / (1 - red weight))^2.
constexpr double kBlueChromaFactor = 0.2825125340358388;
constexpr double kRedChromaFactor = 0.4598874316977486;

float distanceOfHalvedDifferences(size_t index)
{
    const double r = 2.0 * static_cast<double>((index >> 16) & 0xff) - 255.0;
    const double g = 2.0 * static_cast<double>((index >> 8) & 0xff) - 255.0;
    const double b = 2.0 * static_cast<double>(index & 0xff) - 255.0;
    const double y = kRedWeight * r + kGreenWeight * g + kBlueWeight * b;
    return static_cast<float>(std::sqrt(y * y + kBlueChromaFactor * (b - y) * (b - y) + kRedChromaFactor * (r - y) * (r - y)));
}

// Published once complete; never freed, since threads may still scale while
// the process ends.
std::atomic<const float*> g_distanceTable{nullptr};
std::mutex g_distanceTableMutex;

const float* distanceTable()
{
    if (const float* table = g_distanceTable.load(std::memory_order_acquire))
        return table;

    std::lock_guard lock(g_distanceTableMutex);
    if (const float* table = g_distanceTable.load(std::memory_order_relaxed))
        return table;
    // Not value-initialised: every entry is written below.
    std::unique_ptr<float[]> table(new float[kTableSize]);
    for (size_t i = 0; i < kTableSize; ++i)
        table[i] = distanceOfHalvedDifferences(i);
    g_distanceTable.store(table.get(), std::memory_order_release);
    return table.release();
}

}

PixelArtColorDistance::PixelArtColorDistance() : m_table(distanceTable()) {}
