/*
 * Works out the measures of a map view's frame from the visible size in tiles, the antialiasing
 * mode, the sprite size and the map's aware range. The scale comes first and gives the tile size,
 * which gives the frame's size in pixels; a frame beyond the texture limit ends the work with no
 * result. The drawn size then bounds the view's aware range, from which the range for each walking
 * direction and for standing still is grown.
 */
#include "mapviewgeometry.h"

#include <algorithm>

namespace {

// Every direction sees one tile more sideways than the view's range; a
// step north or south one more up and down, east or west one more
// sideways, a diagonal both; standing still sees the range itself.
std::array<AwareRange, MapViewGeometry::kViewRangeCount> viewRangesOf(const AwareRange& range)
{
    // Only left and top are read and then mirrored, so the extra column and row the aware range
    // has on its right and bottom are not carried over.
    const auto grown = [&](int sideways, int upDown) {
        const auto left = static_cast<uint8_t>(range.left + sideways);
        const auto top = static_cast<uint8_t>(range.top + upDown);
        return AwareRange{left, top, left, top};
    };
    std::array<AwareRange, MapViewGeometry::kViewRangeCount> ranges{};
    ranges[0] = ranges[2] = grown(1, 1);
    ranges[1] = ranges[3] = grown(2, 0);
    for (size_t diagonal = 4; diagonal < 8; ++diagonal)
        ranges[diagonal] = grown(2, 1);
    ranges[MapViewGeometry::kStandingRange] = grown(0, 0);
    return ranges;
}

}

std::optional<MapViewGeometry> MapViewGeometry::compute(
    const Size& visibleDimension, AntialiasingMode mode, uint8_t spriteSize, int maxTextureSize, const AwareRange& mapAwareRange)
{
    MapViewGeometry geometry;
    float scale = mode == AntialiasingMode::SmoothDoubled ? 2.0f : 1.0f;
    int largest = std::max(visibleDimension.width, visibleDimension.height);
    geometry.multithreaded = largest > kSerialLimit;
    // Each round halves the scale along with the larger side: two rounds in SmoothDoubled mode go
    // from 2 to 0.5, and a 32 pixel sprite gets 16 pixel tiles. The multithreaded choice is made
    // above because this loop changes largest.
    while (largest > kFullScaleLimit) {
        scale *= 0.5f;
        largest >>= 1;
    }
    geometry.scaleFactor = scale;
    geometry.tileSize = static_cast<uint16_t>(static_cast<float>(spriteSize) * scale);

    const int frameWidth = (visibleDimension.width + 3) * geometry.tileSize;
    const int frameHeight = (visibleDimension.height + 3) * geometry.tileSize;
    if (maxTextureSize > 0 && (frameWidth > maxTextureSize || frameHeight > maxTextureSize))
        return std::nullopt;

    geometry.visibleDimension = visibleDimension;
    geometry.drawDimension = Size(visibleDimension.width + 3, visibleDimension.height + 3);
    geometry.virtualCenter = Point(geometry.drawDimension.width / 2 - 1, geometry.drawDimension.height / 2 - 1);
    geometry.frameRect = Rect(0, 0, frameWidth, frameHeight);

    const Size awareSize(2 * mapAwareRange.left + 1, 2 * mapAwareRange.top + 1);
    const bool smallerThanDrawn = awareSize.width < geometry.drawDimension.width || awareSize.height < geometry.drawDimension.height;
    geometry.lightMapSize = smallerThanDrawn ? geometry.drawDimension : awareSize;

    // A visible size of 15 by 11 is drawn as 18 by 14, which allows at most 8 left and 6 up; with
    // 9 right and 7 down the range then fills the drawn size exactly. A smaller map range lowers
    // these.
    const auto left = static_cast<uint8_t>(std::min(geometry.drawDimension.width / 2 - 1, static_cast<int>(mapAwareRange.left)));
    const auto top = static_cast<uint8_t>(std::min(geometry.drawDimension.height / 2 - 1, static_cast<int>(mapAwareRange.top)));
    geometry.awareRange = AwareRange{left, top, static_cast<uint8_t>(left + 1), static_cast<uint8_t>(top + 1)};
    geometry.viewRanges = viewRangesOf(geometry.awareRange);
    return geometry;
}
