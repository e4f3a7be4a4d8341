#include "framecharge.h"

#include <framework/graphics/drawpool/drawpoolmanager.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// Below it the cover is whole; from the upper one on there is none.
constexpr float kWholeCoverUpTo = 0.001f;
constexpr float kNoCoverFrom = 0.999f;

// The charged length is this share of the perimeter per percent: 2 / 100.
constexpr float kPerimeterPerPercent = 0.02f;
constexpr float kShortestCharge = 0.05f;
constexpr Color kBorderGlow(255, 180, 40, 90);
constexpr Color kBorderEdge(255, 210, 64, 230);

constexpr int kTrailSteps = 4;
constexpr float kTrailSpacing = 0.035f;
constexpr int kTrailAlpha = 150;
constexpr int kTrailFade = 28;
constexpr Color kHeadTips(255, 240, 140, 255);
constexpr Color kHeadCore(255, 250, 200, 255);
constexpr Color kHeadSides(255, 200, 60, 160);

// The flash's alphas at d milliseconds before its end: d squared times the
// factor, each up to its largest, which it has at the flash's start (220 ms).
constexpr float kFlashFillFactor = 0.0008677685f;
constexpr float kFlashFillAlpha = 42.0f;
constexpr float kFlashOutlineFactor = 0.0022727270f;
constexpr float kFlashOutlineAlpha = 110.0f;
constexpr float kFlashOutlineFrom = 8.0f;
constexpr float kSparkFactor = 0.0041322308f;
constexpr float kSparkAlpha = 200.0f;
constexpr int kFaintestSpark = 20;
constexpr int kSparkWithTailFrom = 60;
// The sparks start at their directions' ends and drift out by 18 %.
constexpr float kSparkEndScale = 1.18f;
constexpr float kSparkDrift = 0.00081818184f;

struct Spark
{
    Point direction;
    float factor;
};

constexpr std::array<Spark, 12> kSparks{{
    {{-1, -1}, 0.92f},
    {{1, -1}, 0.88f},
    {{-1, 1}, 0.90f},
    {{1, 1}, 0.86f},
    {{0, -1}, 0.98f},
    {{0, 1}, 0.96f},
    {{-1, 0}, 0.97f},
    {{1, 0}, 0.95f},
    {{-1, 0}, 0.78f},
    {{1, 0}, 0.80f},
    {{0, -1}, 0.76f},
    {{0, 1}, 0.82f},
}};

void pixel(const Point& at, const Color& color)
{
    g_drawPool.addFilledRect(Rect(at, Size(1, 1)), color);
}

// Rounded: the flash starts at the alphas' largest values, which truncation
// would miss by one.
Color withAlpha(int r, int g, int b, float alpha)
{
    return Color(r, g, b, static_cast<int>(std::lround(alpha)));
}

Point roundedPoint(float x, float y)
{
    return Point(static_cast<int>(std::lroundf(x)), static_cast<int>(std::lroundf(y)));
}

// The point at the fraction of the diagonal from the top left to the bottom right.
Point onDiagonal(const Rect& area, float fraction)
{
    return Point(area.left() + static_cast<int>(std::lroundf(static_cast<float>(area.right() - area.left()) * fraction)),
        area.top() + static_cast<int>(std::lroundf(static_cast<float>(area.bottom() - area.top()) * fraction)));
}

} // namespace

void FrameCharge::draw() const
{
    if (flashLeft > 0.0f) {
        drawFlash();
        return;
    }
    const float percentDone = std::clamp(percent, 0.0f, 100.0f);
    const float fraction = percentDone * 0.01f;
    if (fraction <= 0.0f) {
        if (!frameOnly)
            g_drawPool.addFilledRect(area, cover);
        return;
    }
    if (!frameOnly)
        drawCover(fraction);
    drawBorder(percentDone);
    if (fraction < 1.0f)
        drawHead(fraction);
}

void FrameCharge::drawCover(float fraction) const
{
    if (fraction <= kWholeCoverUpTo) {
        g_drawPool.addFilledRect(area, cover);
        return;
    }
    if (fraction >= kNoCoverFrom)
        return;
    // The line x + y = s, and what lies beyond it up to the area's outer
    // edges (right + 1 and bottom + 1, so that the last column and row are
    // covered too).
    const auto left = static_cast<float>(area.left());
    const auto top = static_cast<float>(area.top());
    const auto outerRight = static_cast<float>(area.right() + 1);
    const auto outerBottom = static_cast<float>(area.bottom() + 1);
    const float s = static_cast<float>((area.right() - area.left()) + (area.bottom() - area.top())) * fraction + (left + top);
    if (s >= outerRight + outerBottom)
        return;
    const bool leavesByTop = s - top <= outerRight;
    const bool leavesByLeft = s - left <= outerBottom;
    std::vector<Point> polygon;
    polygon.reserve(5);
    polygon.push_back(leavesByTop ? roundedPoint(s - top, top) : roundedPoint(outerRight, s - outerRight));
    if (leavesByTop)
        polygon.push_back(roundedPoint(outerRight, top));
    polygon.push_back(roundedPoint(outerRight, outerBottom));
    if (leavesByLeft)
        polygon.push_back(roundedPoint(left, outerBottom));
    polygon.push_back(leavesByLeft ? roundedPoint(left, s - left) : roundedPoint(s - outerBottom, outerBottom));
    for (size_t i = 2; i < polygon.size(); ++i)
        g_drawPool.addFilledTriangle(polygon[0], polygon[i - 1], polygon[i], cover);
}

void FrameCharge::drawBorder(float percentDone) const
{
    const int width = std::max(area.width(), 1);
    const int height = std::max(area.height(), 1);
    float remaining = static_cast<float>(width + height) * kPerimeterPerPercent * percentDone;
    if (remaining <= kShortestCharge)
        return;
    const int left = area.left();
    const int top = area.top();
    const int right = area.right();
    const int bottom = area.bottom();
    // Clockwise from the top-left corner: each piece a band two pixels deep
    // inside the edge, its outermost row or column brighter.
    for (int edge = 0; edge < 4 && remaining > 0.0f; ++edge) {
        const int length = edge % 2 == 0 ? width : height;
        const float charged = std::min(remaining, static_cast<float>(length));
        const int n = static_cast<int>(std::ceil(charged));
        remaining -= charged;
        Rect band;
        Rect outer;
        switch (edge) {
        case 0:
            band = Rect(left, top, n, 2);
            outer = Rect(left, top, n, 1);
            break;
        case 1:
            band = Rect(right - 1, top, 2, n);
            outer = Rect(right, top, 1, n);
            break;
        case 2:
            band = Rect(right - n + 1, bottom - 1, n, 2);
            outer = Rect(right - n + 1, bottom, n, 1);
            break;
        default:
            band = Rect(left, bottom - n + 1, 2, n);
            outer = Rect(left, bottom - n + 1, 1, n);
            break;
        }
        g_drawPool.addFilledRect(band, kBorderGlow);
        g_drawPool.addFilledRect(outer, kBorderEdge);
    }
}

void FrameCharge::drawHead(float fraction) const
{
    for (int step = 1; step <= kTrailSteps; ++step) {
        const Point at = onDiagonal(area, std::max(fraction - kTrailSpacing * static_cast<float>(step), 0.0f));
        const int alpha = kTrailAlpha - kTrailFade * step;
        pixel(at, Color(255, 200, 60, alpha));
        pixel(at + Point(-1, 1), Color(255, 180, 40, alpha / 2));
    }
    const Point head = onDiagonal(area, fraction);
    pixel(head + Point(-2, 2), kHeadTips);
    pixel(head + Point(2, -2), kHeadTips);
    pixel(head + Point(-1, 1), kHeadCore);
    pixel(head, kHeadCore);
    pixel(head + Point(1, -1), kHeadCore);
    pixel(head + Point(1, 0), kHeadSides);
    pixel(head + Point(0, -1), kHeadSides);
}

void FrameCharge::drawFlash() const
{
    const float d = flashLeft;
    const float squared = d * d;
    g_drawPool.addFilledRect(area, withAlpha(255, 230, 110, std::min(squared * kFlashFillFactor, kFlashFillAlpha)));
    if (const float outline = std::min(squared * kFlashOutlineFactor, kFlashOutlineAlpha); outline > kFlashOutlineFrom)
        g_drawPool.addBoundingRect(area, withAlpha(255, 220, 80, outline), 1);

    const float sparkAlpha = std::min(squared * kSparkFactor, kSparkAlpha);
    const Point centre((area.left() + area.right()) / 2, (area.top() + area.bottom()) / 2);
    const auto halfWidth = static_cast<float>(std::max(area.width() / 2, 1));
    const auto halfHeight = static_cast<float>(std::max(area.height() / 2, 1));
    for (size_t k = 0; k < kSparks.size(); ++k) {
        const Spark& spark = kSparks[k];
        // A fixed spread of brightness over the sparks: 65 % to 100 %.
        const int alpha = static_cast<int>((static_cast<float>((37 * k) % 10) * 0.03888889f + 0.65f) * sparkAlpha);
        if (alpha < kFaintestSpark)
            continue;
        const float scale = (kSparkEndScale - kSparkDrift * d) * spark.factor;
        const Point at(centre.x + static_cast<int>(halfWidth * static_cast<float>(spark.direction.x) * scale),
            centre.y + static_cast<int>(halfHeight * static_cast<float>(spark.direction.y) * scale));
        pixel(at, Color(255, 235, 120, alpha));
        if (k % 3 == 0 && alpha > kSparkWithTailFrom)
            pixel(at + spark.direction, Color(255, 210, 70, alpha / 2));
    }
}
