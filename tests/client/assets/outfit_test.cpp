/*
 * Checks the colours an outfit index stands for and how an Outfit keeps them. getOutfitColor is
 * compared with a table of palette entries, including indexes outside the palette. The Outfit
 * tests then set a band's index and read back both the index and the colour that goes with it, and
 * compare outfits that differ in a single field. The tables are walked in loops, with the row
 * named in the failure message.
 */
#include <client/assets/outfit.h>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <functional>
#include <string>

namespace {

// "#RRGGBB", as palettes are written.
std::string hexOf(const Color& color)
{
    // Two digits for each channel, padded with zero. Alpha is left out of the text, which is why
    // opacity has a test of its own.
    return fmt::format("#{:02X}{:02X}{:02X}", color.r(), color.g(), color.b());
}

struct PaletteCase
{
    int index;
    const char* rgb;
};

// Column 0 of every row, all of row 4 (full saturation and value), and one
// entry of the rows with other saturations and values.
const PaletteCase kPaletteCases[] = {
    {0, "#FFFFFF"},
    {19, "#DADADA"},
    {38, "#B6B6B6"},
    {57, "#919191"},
    {76, "#6D6D6D"},
    {95, "#484848"},
    {114, "#242424"},
    {77, "#FF5500"},
    {78, "#FFAA00"},
    {79, "#FFFF00"},
    {80, "#A9FF00"},
    {81, "#54FF00"},
    {82, "#00FF00"},
    {83, "#00FF55"},
    {84, "#00FFAA"},
    {85, "#00FFFF"},
    {86, "#00A9FF"},
    {87, "#0055FF"},
    {88, "#0000FF"},
    {89, "#5400FF"},
    {90, "#AA00FF"},
    {91, "#FF00FF"},
    {92, "#FF00A9"},
    {93, "#FF0055"},
    {94, "#FF0000"},
    {20, "#BF9F8F"},
    {132, "#7F0000"},
    // Outside the palette reads as index 0.
    {133, "#FFFFFF"},
    {200, "#FFFFFF"},
    {255, "#FFFFFF"},
    {-1, "#FFFFFF"},
};

TEST(OutfitColor, PaletteEntries)
{
    // Rows are 19 entries apart, so row 4 starts at 4 * 19 = 76 and its other columns are 77 to
    // 94. The table's 132 is the last entry of the palette and 133 the first index past it.
    for (const PaletteCase& row : kPaletteCases) {
        SCOPED_TRACE(row.index);
        EXPECT_EQ(hexOf(getOutfitColor(row.index)), row.rgb);
    }
}

TEST(OutfitColor, EveryEntryIsOpaque)
{
    for (int index = 0; index < Outfit::kPaletteSize; ++index)
        EXPECT_EQ(getOutfitColor(index).a(), 255) << index;
}

TEST(Outfit, DefaultIsAnInvalidLookInWhite)
{
    const Outfit outfit;
    EXPECT_EQ(outfit.getCategory(), ThingInvalidCategory);
    EXPECT_EQ(outfit.getLookType(), 0);
    EXPECT_EQ(outfit.getAuxType(), 0);
    EXPECT_TRUE(outfit.getShader().empty());
    // Compared as rgba, so the default colours have to be opaque as well as white.
    for (const Color* color : {&outfit.getHeadColor(), &outfit.getBodyColor(), &outfit.getLegsColor(), &outfit.getFeetColor()})
        EXPECT_EQ(color->rgba(), Color::white.rgba());
}

// Pointers to one band's setter, index getter and colour getter, so that one loop can put all four
// bands through the same steps.
struct ColorBand
{
    const char* name;
    void (Outfit::*set)(uint8_t);
    uint8_t (Outfit::*index)() const;
    const Color& (Outfit::*color)() const;
};

const ColorBand kBands[] = {
    {"head", &Outfit::setHead, &Outfit::getHead, &Outfit::getHeadColor},
    {"body", &Outfit::setBody, &Outfit::getBody, &Outfit::getBodyColor},
    {"legs", &Outfit::setLegs, &Outfit::getLegs, &Outfit::getLegsColor},
    {"feet", &Outfit::setFeet, &Outfit::getFeet, &Outfit::getFeetColor},
};

TEST(Outfit, EachColourSetterRefreshesOnlyItsOwnBand)
{
    for (const ColorBand& band : kBands) {
        SCOPED_TRACE(band.name);
        // A new outfit for each band, so the other three still have their default white when they
        // are checked. Index 132 is dark red, which cannot be mistaken for that default.
        Outfit outfit;
        (outfit.*band.set)(132);
        EXPECT_EQ((outfit.*band.index)(), 132);
        EXPECT_EQ(hexOf((outfit.*band.color)()), "#7F0000");
        for (const ColorBand& other : kBands) {
            // Both references point into kBands, so comparing addresses tells whether they are the
            // same row.
            if (&other != &band) {
                EXPECT_EQ((outfit.*other.color)().rgba(), Color::white.rgba()) << other.name;
            }
        }
        (outfit.*band.set)(0);
        // Going back to 0 must replace the red, so a setter that skipped the colour for index 0
        // would fail here.
        EXPECT_EQ((outfit.*band.color)().rgba(), Color::white.rgba());
    }
}

TEST(Outfit, AnIndexOutsideThePaletteIsKeptButColouredWhite)
{
    Outfit outfit;
    // The head is made blue first. A new outfit is white anyway, so without this step the white
    // below would not show that setting 200 replaced the colour.
    outfit.setHead(88);
    outfit.setHead(200);
    EXPECT_EQ(outfit.getHead(), 200);
    EXPECT_EQ(outfit.getHeadColor().rgba(), Color::white.rgba());
}

TEST(Outfit, EqualityComparesEveryFieldButTheCachedColours)
{
    // Each change moves one field off its default. If the comparison left that field out, the
    // changed outfit would still equal a new one.
    const std::pair<const char*, std::function<void(Outfit&)>> kChanges[] = {
        {"category", [](Outfit& o) { o.setCategory(ThingCategoryCreature); }},
        {"look type", [](Outfit& o) { o.setLookType(128); }},
        {"aux type", [](Outfit& o) { o.setAuxType(3000); }},
        {"mount", [](Outfit& o) { o.setMount(1); }},
        {"familiar", [](Outfit& o) { o.setFamiliar(1); }},
        {"wings", [](Outfit& o) { o.setWings(1); }},
        {"aura", [](Outfit& o) { o.setAura(1); }},
        {"effect", [](Outfit& o) { o.setEffect(1); }},
        {"shader", [](Outfit& o) { o.setShader("Outfit - Default"); }},
        {"head", [](Outfit& o) { o.setHead(1); }},
        {"body", [](Outfit& o) { o.setBody(1); }},
        {"legs", [](Outfit& o) { o.setLegs(1); }},
        {"feet", [](Outfit& o) { o.setFeet(1); }},
        {"addons", [](Outfit& o) { o.setAddons(3); }},
    };
    // Two untouched outfits must be equal, or the inequalities below would prove nothing.
    EXPECT_TRUE(Outfit() == Outfit());
    for (const auto& [name, change] : kChanges) {
        Outfit changed;
        change(changed);
        EXPECT_FALSE(changed == Outfit()) << name;
    }
}

}
