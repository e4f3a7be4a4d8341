#include "pixelartupscaler.h"

#include "image.h"
#include "pixelartblendpatterns.h"
#include "pixelartcolordistance.h"

#include <framework/core/logger.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <vector>

namespace {

using Pixel = uint32_t;
using PixelArtBlendPatterns::Cell;
using PixelArtBlendPatterns::Patterns;
using PixelArtUpscaler::Config;

enum class BlendLevel : uint8_t {
    None = 0,
    Normal = 1,
    // Blended as a line even where the neighbouring corners are blended too.
    Dominant = 2,
};

// A blend byte holds the levels of the four corners of a pixel's block, two
// bits each, at these positions.
enum class Corner : int {
    TopLeft = 0,
    TopRight = 2,
    BottomRight = 4,
    BottomLeft = 6,
};

BlendLevel levelOf(uint8_t blend, Corner corner)
{
    return static_cast<BlendLevel>((blend >> static_cast<int>(corner)) & 3);
}

uint8_t withLevel(uint8_t blend, Corner corner, BlendLevel level)
{
    return static_cast<uint8_t>(blend | static_cast<int>(level) << static_cast<int>(corner));
}

unsigned channel(Pixel pixel, int shift)
{
    return (pixel >> shift) & 0xff;
}

// The cell (back) moved towards front by weight / total, channels weighted by
// their alphas; a cell of two invisible colours becomes 0.
Pixel graded(Pixel back, Pixel front, unsigned weight, unsigned total)
{
    const unsigned frontWeight = channel(front, 24) * weight;
    const unsigned backWeight = channel(back, 24) * (total - weight);
    const unsigned sum = frontWeight + backWeight;
    if (sum == 0)
        return 0;
    const auto mixed = [&](int shift) { return (channel(front, shift) * frontWeight + channel(back, shift) * backWeight) / sum; };
    return (sum / total) << 24 | mixed(16) << 16 | mixed(8) << 8 | mixed(0);
}

// The 4 x 4 pixels around the corner shared by f, g, j and k, clamped to the image:
//   a b c d
//   e f g h
//   i j k l
//   m n o p
struct Neighbourhood
{
    Pixel a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p;
};

// The 3 x 3 pixels around e, the pixel whose block is blended.
struct Kernel
{
    Pixel a, b, c, d, e, f, g, h, i;
};

// What the corner between f, g, j and k asks of each of the four blocks.
struct CornerLevels
{
    BlendLevel bottomRightOfF = BlendLevel::None;
    BlendLevel bottomLeftOfG = BlendLevel::None;
    BlendLevel topRightOfJ = BlendLevel::None;
    BlendLevel topLeftOfK = BlendLevel::None;
};

class Upscaler
{
public:
    explicit Upscaler(const Config& config) : m_config(config) {}

    template<int Factor>
    void scale(const Pixel* source, Pixel* target, int width, int height) const;

private:
    bool equal(Pixel p, Pixel q) const { return m_distance(p, q) < m_config.equalColorTolerance; }

    CornerLevels detectCorner(const Neighbourhood& n) const;
    template<int Factor>
    void blendCorners(uint8_t blend, const Kernel& kernel, Pixel* block, ptrdiff_t stride) const;
    template<int Factor, int QuarterTurns>
    void blendCorner(uint8_t blend, const Kernel& kernel, Pixel* block, ptrdiff_t stride) const;
    bool chooseLineBlend(uint8_t blend, const Kernel& k) const;

    // Builds the table on the first use of the process, before any pixel is written.
    const PixelArtColorDistance m_distance;
    const Config& m_config;
};

// Which pair of diagonal neighbours the edge runs between: the one with the
// weaker gradient along it (jg: j to g, fk: f to k).
CornerLevels Upscaler::detectCorner(const Neighbourhood& n) const
{
    CornerLevels levels;
    if ((n.f == n.g && n.j == n.k) || (n.f == n.j && n.g == n.k))
        return levels;

    constexpr double kCentreWeight = 4.0;
    const double jg =
        m_distance(n.i, n.f) + m_distance(n.f, n.c) + m_distance(n.n, n.k) + m_distance(n.k, n.h) + kCentreWeight * m_distance(n.j, n.g);
    const double fk =
        m_distance(n.e, n.j) + m_distance(n.j, n.o) + m_distance(n.b, n.g) + m_distance(n.g, n.l) + kCentreWeight * m_distance(n.f, n.k);
    const auto levelFor = [&](double along, double across) {
        return m_config.dominantDirectionThreshold * along < across ? BlendLevel::Dominant : BlendLevel::Normal;
    };

    if (jg < fk) {
        const BlendLevel level = levelFor(jg, fk);
        if (n.f != n.g && n.f != n.j)
            levels.bottomRightOfF = level;
        if (n.k != n.j && n.k != n.g)
            levels.topLeftOfK = level;
    } else if (fk < jg) {
        const BlendLevel level = levelFor(fk, jg);
        if (n.j != n.f && n.j != n.k)
            levels.topRightOfJ = level;
        if (n.g != n.f && n.g != n.k)
            levels.bottomLeftOfG = level;
    }
    return levels;
}

// The kernel turned clockwise so that the corner being blended is its bottom right.
template<int QuarterTurns>
Kernel rotated(const Kernel& k)
{
    if constexpr (QuarterTurns == 0)
        return k;
    else if constexpr (QuarterTurns == 1)
        return {k.g, k.d, k.a, k.h, k.e, k.b, k.i, k.f, k.c};
    else if constexpr (QuarterTurns == 2)
        return {k.i, k.h, k.g, k.f, k.e, k.d, k.c, k.b, k.a};
    else
        return {k.c, k.f, k.i, k.b, k.e, k.h, k.a, k.d, k.g};
}

// The block seen turned like the kernel: cell (row, column) of the view is
// the block's cell under it.
template<int Factor, int QuarterTurns>
class RotatedBlock
{
public:
    RotatedBlock(Pixel* block, ptrdiff_t stride) : m_block(block), m_stride(stride) {}

    Pixel& cell(int row, int column) const
    {
        constexpr int kLast = Factor - 1;
        if constexpr (QuarterTurns == 0)
            return at(row, column);
        else if constexpr (QuarterTurns == 1)
            return at(kLast - column, row);
        else if constexpr (QuarterTurns == 2)
            return at(kLast - row, kLast - column);
        else
            return at(column, kLast - row);
    }

private:
    Pixel& at(int row, int column) const { return m_block[row * m_stride + column]; }

    Pixel* m_block;
    ptrdiff_t m_stride;
};

template<int Factor, int QuarterTurns, size_t Count>
void applyPattern(const std::array<Cell, Count>& pattern, const RotatedBlock<Factor, QuarterTurns>& block, Pixel blendColor)
{
    for (const Cell& cell : pattern) {
        Pixel& target = block.cell(cell.row, cell.column);
        target = cell.total == 0 ? blendColor : graded(target, blendColor, cell.weight, cell.total);
    }
}

// Whether the corner is softened along a line rather than only at its tip.
bool Upscaler::chooseLineBlend(uint8_t blend, const Kernel& k) const
{
    if (levelOf(blend, Corner::BottomRight) == BlendLevel::Dominant)
        return true;
    // The neighbouring corners are blended too, and not towards this colour.
    if (levelOf(blend, Corner::TopRight) != BlendLevel::None && !equal(k.e, k.g))
        return false;
    if (levelOf(blend, Corner::BottomLeft) != BlendLevel::None && !equal(k.e, k.c))
        return false;
    // An L of one colour around the corner.
    if (!equal(k.e, k.i) && equal(k.g, k.h) && equal(k.h, k.i) && equal(k.i, k.f) && equal(k.f, k.c))
        return false;
    return true;
}

template<int Factor, int QuarterTurns>
void Upscaler::blendCorner(uint8_t unrotatedBlend, const Kernel& unrotated, Pixel* block, ptrdiff_t stride) const
{
    const uint8_t blend = std::rotl(unrotatedBlend, 2 * QuarterTurns);
    if (levelOf(blend, Corner::BottomRight) == BlendLevel::None)
        return;

    const Kernel k = rotated<QuarterTurns>(unrotated);
    const RotatedBlock<Factor, QuarterTurns> view(block, stride);
    const Pixel blendColor = m_distance(k.e, k.f) <= m_distance(k.e, k.h) ? k.f : k.h;
    using Pattern = Patterns<Factor>;
    if (!chooseLineBlend(blend, k)) {
        applyPattern(Pattern::corner, view, blendColor);
        return;
    }

    const double fg = m_distance(k.f, k.g);
    const double hc = m_distance(k.h, k.c);
    const bool shallow = m_config.steepDirectionThreshold * fg <= hc && k.e != k.g && k.d != k.g;
    const bool steep = m_config.steepDirectionThreshold * hc <= fg && k.e != k.c && k.b != k.c;
    if (shallow && steep)
        applyPattern(Pattern::steepAndShallow, view, blendColor);
    else if (shallow)
        applyPattern(Pattern::shallow, view, blendColor);
    else if (steep)
        applyPattern(Pattern::steep, view, blendColor);
    else
        applyPattern(Pattern::diagonal, view, blendColor);
}

// In this order: bottom right, top right, top left, bottom left; a cell in
// two patterns is graded twice.
template<int Factor>
void Upscaler::blendCorners(uint8_t blend, const Kernel& kernel, Pixel* block, ptrdiff_t stride) const
{
    blendCorner<Factor, 0>(blend, kernel, block, stride);
    blendCorner<Factor, 1>(blend, kernel, block, stride);
    blendCorner<Factor, 2>(blend, kernel, block, stride);
    blendCorner<Factor, 3>(blend, kernel, block, stride);
}

template<int Factor>
void fillBlock(Pixel* block, ptrdiff_t stride, Pixel color)
{
    for (int row = 0; row < Factor; ++row, block += stride)
        std::fill_n(block, Factor, color);
}

// One pass, top to bottom and left to right. The corners of a block are
// known from the corner detections at its four corners, which happen at the
// pixel itself, its left neighbour and the two pixels above: the levels for
// later pixels wait in a row of blend bytes and in one carried byte.
template<int Factor>
void Upscaler::scale(const Pixel* source, Pixel* target, int width, int height) const
{
    const ptrdiff_t stride = static_cast<ptrdiff_t>(width) * Factor;
    // NOTE: the row of blend bytes is the end of the target: only the blocks
    // of the last source row reach it, and each of them only after the bytes
    // of its own column and the next have been used.
    uint8_t* const pending = reinterpret_cast<uint8_t*>(target + stride * height * Factor) - width;
    std::memset(pending, 0, static_cast<size_t>(width));

    const auto clampedRow = [&](int y) { return source + static_cast<ptrdiff_t>(std::clamp(y, 0, height - 1)) * width; };
    for (int y = 0; y < height; ++y) {
        const Pixel* const rows[4] = {clampedRow(y - 1), clampedRow(y), clampedRow(y + 1), clampedRow(y + 2)};
        uint8_t carried = 0;
        for (int x = 0; x < width; ++x) {
            const int left = std::max(x - 1, 0);
            const int right = std::min(x + 1, width - 1);
            const int farRight = std::min(x + 2, width - 1);
            const Neighbourhood n{rows[0][left], rows[0][x], rows[0][right], rows[0][farRight], rows[1][left], rows[1][x], rows[1][right],
                rows[1][farRight], rows[2][left], rows[2][x], rows[2][right], rows[2][farRight], rows[3][left], rows[3][x], rows[3][right],
                rows[3][farRight]};

            const CornerLevels levels = detectCorner(n);
            const uint8_t blend = withLevel(pending[x], Corner::BottomRight, levels.bottomRightOfF);
            pending[x] = withLevel(carried, Corner::TopRight, levels.topRightOfJ);
            carried = withLevel(0, Corner::TopLeft, levels.topLeftOfK);
            if (x + 1 < width)
                pending[x + 1] = withLevel(pending[x + 1], Corner::BottomLeft, levels.bottomLeftOfG);

            Pixel* const block = target + y * Factor * stride + x * Factor;
            fillBlock<Factor>(block, stride, n.f);
            if (blend != 0)
                blendCorners<Factor>(blend, {n.a, n.b, n.c, n.e, n.f, n.g, n.i, n.j, n.k}, block, stride);
        }
    }
}

bool isSupportedFactor(int factor)
{
    if (factor >= PixelArtUpscaler::kMinFactor && factor <= PixelArtUpscaler::kMaxFactor)
        return true;
    g_logger.error("cannot upscale pixel art by {}: the factor must be 2, 3 or 4", factor);
    return false;
}

Pixel pixelFromRgba(const uint8_t* rgba)
{
    return static_cast<Pixel>(rgba[3]) << 24 | static_cast<Pixel>(rgba[0]) << 16 | static_cast<Pixel>(rgba[1]) << 8 | rgba[2];
}

void pixelToRgba(Pixel pixel, uint8_t* rgba)
{
    rgba[0] = static_cast<uint8_t>(channel(pixel, 16));
    rgba[1] = static_cast<uint8_t>(channel(pixel, 8));
    rgba[2] = static_cast<uint8_t>(channel(pixel, 0));
    rgba[3] = static_cast<uint8_t>(channel(pixel, 24));
}

}

namespace PixelArtUpscaler {

void scale(int factor, const uint32_t* source, uint32_t* target, int width, int height, const Config& config)
{
    if (width < 1 || height < 1 || !isSupportedFactor(factor))
        return;

    const Upscaler upscaler(config);
    switch (factor) {
    case 2: upscaler.scale<2>(source, target, width, height); break;
    case 3: upscaler.scale<3>(source, target, width, height); break;
    default: upscaler.scale<4>(source, target, width, height); break;
    }
}

ImagePtr scale(const Image& image, int factor, const Config& config)
{
    if (image.getBpp() != 4) {
        g_logger.error("cannot upscale an image of {} bytes per pixel: it must have 4", image.getBpp());
        return nullptr;
    }
    if (!isSupportedFactor(factor))
        return nullptr;

    const size_t pixelCount = image.getPixelCount();
    std::vector<Pixel> source(pixelCount);
    for (size_t i = 0; i < pixelCount; ++i)
        source[i] = pixelFromRgba(image.getPixelData() + i * 4);

    std::vector<Pixel> target(pixelCount * factor * factor);
    scale(factor, source.data(), target.data(), image.getWidth(), image.getHeight(), config);

    std::vector<uint8_t> rgba(target.size() * 4);
    for (size_t i = 0; i < target.size(); ++i)
        pixelToRgba(target[i], rgba.data() + i * 4);
    return std::make_shared<Image>(Size(image.getWidth() * factor, image.getHeight() * factor), std::move(rgba));
}

}
