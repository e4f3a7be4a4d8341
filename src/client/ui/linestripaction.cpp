#include "linestripaction.h"

#include <framework/graphics/drawpool/drawhash.h>
#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/gl/painter.h>

#include <cmath>
#include <cstdint>
#include <utility>

namespace {

// A vertex at the pixel's centre lights that pixel.
constexpr float kPixelCentre = 0.5f;
// GL leaves out the pixel a line ends on; this much further on, the line
// leaves that pixel's diamond, which lights it, and enters no other's.
constexpr float kPastTheLastPixel = 0.6f;

// The strip's end moved on along its last segment.
void reachLastPixel(std::vector<float>& vertices)
{
    const size_t count = vertices.size();
    if (count < 4)
        return;
    const float dx = vertices[count - 2] - vertices[count - 4];
    const float dy = vertices[count - 1] - vertices[count - 3];
    const float length = std::hypot(dx, dy);
    if (length == 0.0f)
        return;
    vertices[count - 2] += dx / length * kPastTheLastPixel;
    vertices[count - 1] += dy / length * kPastTheLastPixel;
}

uint64_t hashOf(const std::vector<Point>& points, const Color& color, int width)
{
    uint64_t hash = DrawHash::combine(DrawHash::fnv(color.rgba()), static_cast<uint64_t>(static_cast<uint32_t>(width)));
    for (const Point& point : points)
        hash = DrawHash::combine(hash, DrawHash::ofPoint(point.x, point.y));
    return hash;
}

} // namespace

void recordLineStrip(DrawPool& pool, std::vector<Point> points, const Color& color, int width)
{
    if (points.empty())
        return;
    pool.getFrameHash().add(hashOf(points, color, width));
    pool.addAction([state = pool.getState(nullptr, nullptr, color), points = std::move(points), width] {
        // Only the main thread replays: one array serves every line.
        static std::vector<float> vertices;
        vertices.clear();
        for (const Point& point : points) {
            vertices.push_back(static_cast<float>(point.x) + kPixelCentre);
            vertices.push_back(static_cast<float>(point.y) + kPixelCentre);
        }
        reachLastPixel(vertices);
        state.execute(nullptr);
        g_painter->drawLine(vertices, static_cast<int>(points.size()), width);
    });
}
