/*
 * Tests what a thing type holds before anything is read, how one-byte attribute codes map to bits
 * of its 64-bit flags, and how its displacement follows the sprite scale. Setters write bits
 * directly while hasAttribute takes a code, so the two agree only through the mapping. The last
 * test changes the global scale and game version and puts both back at its end.
 */
#include "assettest.h"

#include <client/assets/datformat.h>
#include <client/assets/thingattr.h>
#include <client/assets/thingtype.h>
#include <framework/resources/gameconfig.h>

#include <map>

namespace {

TEST(ThingType, ANewTypeHasTheDefaults)
{
    const ThingType type;
    EXPECT_TRUE(type.isNull());
    EXPECT_EQ(type.getCategory(), ThingInvalidCategory);
    EXPECT_EQ(type.getSize(), Size(-1, -1));
    EXPECT_EQ(type.getLight(), (Light{.intensity = 0, .color = 215}));
    EXPECT_EQ(type.getOpacity(), 1.0f);
    EXPECT_EQ(type.getOpaque(), -1);
    EXPECT_EQ(type.getFlags(), 0u);
    EXPECT_EQ(type.getAnimationPhases(), 0);
    EXPECT_TRUE(type.getSprites().empty());
    EXPECT_EQ(type.getMeanPrice(), 0u);
}

// Codes and bits part from bit 9 on; every code missing here has no bit.
TEST(ThingType, EachAttributeCodeSetsItsOwnBit)
{
    std::map<int, int> bitOfCode;
    for (int code = 0; code <= 8; ++code)
        bitOfCode[code] = code;
    // Bit 9 belongs to code 254, so code 9 moves up to bit 10 and 36 to bit 37. Codes 39 to 43 sit
    // one bit lower, ending at 42, and 37 takes bit 43.
    for (int code = 9; code <= 36; ++code)
        bitOfCode[code] = code + 1;
    for (int code = 39; code <= 43; ++code)
        bitOfCode[code] = code - 1;
    bitOfCode[37] = 43;
    bitOfCode[44] = 45;
    bitOfCode[251] = 44;
    bitOfCode[252] = 48;
    bitOfCode[254] = 9;

    for (int code = 0; code < 256; ++code) {
        SCOPED_TRACE(code);
        const auto found = bitOfCode.find(code);
        const uint64_t expected = found == bitOfCode.end() ? 0 : uint64_t{1} << found->second;
        EXPECT_EQ(ThingType::attrToFlag(static_cast<uint8_t>(code)), expected);
    }
}

TEST(ThingType, AttributeQueriesGoThroughTheCodesBit)
{
    ThingType type;
    type.setFlag(ThingFlagChargeable, true);
    EXPECT_TRUE(type.hasAttribute(ThingAttrChargeable));
    EXPECT_FALSE(type.hasAttribute(ThingAttrWritableOnce));
    // Codes without a bit are never present, whatever the flags hold.
    type.setFlag(ThingFlagNpcSaleData, true);
    for (const uint8_t code : {38, 253, 255})
        EXPECT_FALSE(type.hasAttribute(code)) << int{code};
}

TEST(ThingType, SetPathableWritesTheNotPathableBit)
{
    ThingType type;
    type.setPathable(false);
    EXPECT_TRUE(type.isNotPathable());
    EXPECT_EQ(type.getFlags(), uint64_t{1} << ThingFlagNotPathable);
    type.setPathable(true);
    EXPECT_FALSE(type.isNotPathable());
    EXPECT_EQ(type.getFlags(), 0u);
}

TEST(ThingType, TheDisplacementIsScaledWithTheSprites)
{
    const uint8_t scale = g_gameConfig.getSpriteScale();
    ThingType type;
    DatRecord record;
    record.attr(ThingAttrDisplacement).u16(8).u16(5).group(DatGroup{});
    // Comes before both the writer's layout and the reader's format are asked for, so they agree.
    useGameVersion(860);
    const std::string bytes = DatWriter(currentDatLayout()).item(record).bytes();
    // The record of item 100 starts after the 12-byte header.
    const auto stream = memoryStream(bytes.substr(12));
    type.unserialize(100, ThingCategoryItem, *stream, DatFormat::current());
    EXPECT_EQ(type.getDisplacement(), Point(8, 5));
    // The record is not read again: the stored (8, 5) is multiplied when asked for, giving (24,
    // 15).
    g_gameConfig.setSpriteScale(3);
    EXPECT_EQ(type.getDisplacement(), Point(24, 15));
    EXPECT_EQ(type.getDisplacementY(), 15);
    g_gameConfig.setSpriteScale(scale);
    useGameVersion(0);
}

} // namespace
