#include <client/assets/outfit.h>

#include <array>

namespace {

constexpr int kPaletteColumns = 19;
constexpr int kHueSteps = kPaletteColumns - 1;

struct SaturationValue
{
    float saturation;
    float value;
};

// One saturation and value per palette row; 0.667 is what the palette was
// drawn with, not two thirds.
constexpr SaturationValue kRows[Outfit::kPaletteSize / kPaletteColumns] = {
    {0.25f, 1.0f},
    {0.25f, 0.75f},
    {0.5f, 0.75f},
    {0.667f, 0.75f},
    {1.0f, 1.0f},
    {1.0f, 0.75f},
    {1.0f, 0.5f},
};

constexpr uint32_t packOpaque(int red, int green, int blue)
{
    return static_cast<uint32_t>(red) | static_cast<uint32_t>(green) << 8 | static_cast<uint32_t>(blue) << 16 | 0xff000000u;
}

constexpr int toByte(float channel)
{
    return static_cast<int>(channel * 255.0f);
}

// Column 0 fades from white to dark grey down the palette.
constexpr uint32_t greyAt(int index)
{
    const int grey = static_cast<int>(255.0f - index * 255.0f / Outfit::kPaletteSize);
    return packOpaque(grey, grey, grey);
}

// HSV to RGB in single precision, one sixth of the hue circle at a time.
constexpr uint32_t hueAt(int column, const SaturationValue& row)
{
    // NOTE: the hue must be the correctly rounded column / 18; multiplying by
    // a rounded 1/18 shifts some channels down by one (column 17 of row 4
    // would give #FF0054 instead of #FF0055).
    const float h = static_cast<float>(column) / kHueSteps;
    const float v = row.value;
    const float m = (1.0f - row.saturation) * v;
    const float k = v - m;
    float red = v;
    float green = v;
    float blue = v;
    switch (column * 6 / kHueSteps) {
    case 0:
        green = m + 6.0f * k * h;
        blue = m;
        break;
    case 1:
        red = v - k * (6.0f * h - 1.0f);
        blue = m;
        break;
    case 2:
        red = m;
        blue = m + k * (6.0f * h - 2.0f);
        break;
    case 3:
        red = m;
        green = v - k * (6.0f * h - 3.0f);
        break;
    case 4:
        red = m + k * (6.0f * h - 4.0f);
        green = m;
        break;
    default:
        green = m;
        blue = v - k * (6.0f * h - 5.0f);
        break;
    }
    return packOpaque(toByte(red), toByte(green), toByte(blue));
}

constexpr std::array<uint32_t, Outfit::kPaletteSize> buildPalette()
{
    std::array<uint32_t, Outfit::kPaletteSize> palette{};
    for (int index = 0; index < Outfit::kPaletteSize; ++index) {
        const int column = index % kPaletteColumns;
        palette[index] = column == 0 ? greyAt(index) : hueAt(column, kRows[index / kPaletteColumns]);
    }
    return palette;
}

constexpr std::array<uint32_t, Outfit::kPaletteSize> kPalette = buildPalette();

}

Color getOutfitColor(int index)
{
    if (index < 0 || index >= Outfit::kPaletteSize)
        index = 0;
    return Color(kPalette[index]);
}

bool Outfit::operator==(const Outfit& other) const
{
    return m_category == other.m_category && m_lookType == other.m_lookType && m_auxType == other.m_auxType && m_head == other.m_head &&
        m_body == other.m_body && m_legs == other.m_legs && m_feet == other.m_feet && m_addons == other.m_addons &&
        m_mount == other.m_mount && m_familiar == other.m_familiar && m_wings == other.m_wings && m_aura == other.m_aura &&
        m_effect == other.m_effect && m_shader == other.m_shader;
}
