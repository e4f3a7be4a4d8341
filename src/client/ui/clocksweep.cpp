#include "clocksweep.h"

#include <framework/graphics/drawpool/drawpoolmanager.h>

#include <algorithm>

namespace {

// Where each section of the turn starts, in percent; the first starts at 0.
constexpr float kSecondSection = 12.5f;
constexpr float kThirdSection = 37.5f;
constexpr float kFourthSection = 62.5f;
constexpr float kFifthSection = 87.5f;
constexpr float kFull = 100.0f;
// The share of a section's edge that one percent sweeps: the first and the
// last section each sweep half an edge in 12.5 percent, the others a whole
// edge in 25.
constexpr float kHalfEdgePerPercent = 0.08f;
constexpr float kEdgePerPercent = 0.04f;

// The whole percents the hand has gone into the section, not below 0.
float percentsInto(float percent, float sectionStart)
{
    return std::max(0.0f, static_cast<float>(static_cast<int>(percent - sectionStart)));
}

int part(float length, float percents, float share)
{
    return static_cast<int>(percents * length * share);
}

} // namespace

void drawClockSweep(const Rect& area, float percent, const Color& color)
{
    const int left = area.left();
    const int top = area.top();
    const int right = area.right();
    const int bottom = area.bottom();
    const Point centre((left + right) / 2, (top + bottom) / 2);
    const auto width = static_cast<float>(right - left);
    const auto height = static_cast<float>(bottom - top);

    if (percent < kSecondSection) {
        const float q = percentsInto(percent, 0.0f);
        const auto halfWidth = static_cast<float>((right - (right - left) / 2) - left);
        g_drawPool.addFilledTriangle(centre, Point(right + 1, top), Point(centre.x + part(halfWidth, q, kHalfEdgePerPercent), top), color);
    }
    if (percent < kThirdSection) {
        const float q = percentsInto(percent, kSecondSection);
        g_drawPool.addFilledTriangle(centre, Point(right + 1, bottom + 1), Point(right + 1, top + part(height, q, kEdgePerPercent)), color);
    }
    if (percent < kFourthSection) {
        const float q = percentsInto(percent, kThirdSection);
        g_drawPool.addFilledTriangle(
            centre, Point(left, bottom + 1), Point(right - part(width, q, kEdgePerPercent) + 1, bottom + 1), color);
    }
    if (percent < kFifthSection) {
        const float q = percentsInto(percent, kFourthSection);
        g_drawPool.addFilledTriangle(centre, Point(left, top), Point(left, bottom - part(height, q, kEdgePerPercent) + 1), color);
    }
    if (percent < kFull) {
        const float q = percentsInto(percent, kFifthSection);
        const auto halfWidth = static_cast<float>((right - left) / 2);
        g_drawPool.addFilledTriangle(centre, Point(centre.x, top), Point(left + part(halfWidth, q, kHalfEdgePerPercent), top), color);
    }
}
