/*
 * Pins the built-in start values of the game configuration together with the section and key each
 * is stored under. Settings of different value types are first turned into rows of text, so that
 * they fit into one list, and that list is then compared by position with a literal table. The
 * list of settings and the table therefore have to keep the same length and order: a setting added
 * to one alone fails the size check. A few constants that do not go through rows are compared
 * directly at the end.
 */
#include <framework/resources/gameconfigdefaults.h>

#include <string>
#include <type_traits>
#include <vector>

#include <fmt/format.h>

#include <gtest/gtest.h>

namespace {

// One setting as text. The section and key are views, so the text they point to has to outlive the
// row; the value is an owned string because it is formatted when the row is made.
struct Row
{
    std::string_view section;
    std::string_view key;
    std::string value; // written the way the setting documents write it
};

// Chooses the text form from the value type at compile time: false gives "false", a viewport of 8
// by 6 gives "8 6", and the number 15 gives "15".
template<typename T>
Row rowOf(const SettingDefault<T>& setting)
{
    // The branches have to be "if constexpr": one of them reads width and height, which would not
    // compile for a setting that holds a plain number.
    if constexpr (std::is_same_v<T, std::string_view>)
        return {setting.section, setting.key, std::string(setting.value)};
    else if constexpr (std::is_same_v<T, bool>)
        return {setting.section, setting.key, setting.value ? "true" : "false"};
    else if constexpr (std::is_same_v<T, GameConfigDefaults::ViewportSize>)
        return {setting.section, setting.key, fmt::format("{} {}", setting.value.width, setting.value.height)};
    else
        return {setting.section, setting.key, fmt::format("{}", setting.value)};
}

// Compares row by row in order, not by key, so two swapped settings show up as two failing rows.
void expectRows(const std::vector<Row>& actual, const std::vector<Row>& expected)
{
    // Stops here on a length mismatch, because the loop would index past the end of a shorter
    // list. ASSERT leaves this function but not the test that called it, so the checks after the
    // call still run.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        // Names the expected setting in the failure message, such as "map/max-z", since the three
        // checks alone would not tell which row failed.
        SCOPED_TRACE(std::string(expected[i].section) + "/" + std::string(expected[i].key));
        EXPECT_EQ(actual[i].section, expected[i].section);
        EXPECT_EQ(actual[i].key, expected[i].key);
        EXPECT_EQ(actual[i].value, expected[i].value);
    }
}

} // namespace

TEST(GameConfigDefaults, KeysAndStartValues)
{
    using namespace GameConfigDefaults;
    // Keep this in the order of the table below. The creature and player walk speeds share the key
    // "diagonal-walk-speed" and differ in their section alone.
    const std::vector<Row> actual = {
        rowOf(kSpriteSize),
        rowOf(kLastSupportedVersion),
        rowOf(kDrawTyping),
        rowOf(kTypingIcon),
        rowOf(kViewport),
        rowOf(kMaxZ),
        rowOf(kSeaFloor),
        rowOf(kUndergroundFloor),
        rowOf(kAwareUndergroundFloorRange),
        rowOf(kExtendedViewUI),
        rowOf(kMaxElevation),
        rowOf(kMaxThings),
        rowOf(kTransparentFloorViewRange),
        rowOf(kForceNewWalkingFormula),
        rowOf(kShieldBlinkTicks),
        rowOf(kVolatileSquareDuration),
        rowOf(kAdjustCreatureInformationBasedCropSize),
        rowOf(kUseCropSizeForUIDraw),
        rowOf(kCreatureDiagonalWalkSpeed),
        rowOf(kDrawInformationByWidget),
        rowOf(kPlayerDiagonalWalkSpeed),
        rowOf(kInvisibleTicksPerFrame),
        rowOf(kItemTicksPerFrame),
        rowOf(kEffectTicksPerFrame),
        rowOf(kMissileTicksPerFrame),
        rowOf(kAnimatedTextDuration),
        rowOf(kStaticDurationPerCharacter),
        rowOf(kMinStaticTextDuration),
        rowOf(kWidgetFont),
        rowOf(kStaticTextFont),
        rowOf(kAnimatedTextFont),
        rowOf(kCreatureTextFont),
        rowOf(kItemCountFont),
    };
    expectRows(actual,
        {
            {"game", "sprite-size", "32"},
            {"game", "last-supported-version", "1511"},
            {"game", "draw-typing", "false"},
            {"game", "typing-icon", "/images/game/console/typing"},
            {"map", "viewport", "8 6"},
            {"map", "max-z", "15"},
            {"map", "sea-floor", "7"},
            {"map", "underground-floor", "2"},
            {"map", "aware-underground-floor-range", "2"},
            {"map", "extended-view-ui", "false"},
            {"tile", "max-elevation", "24"},
            {"tile", "max-things", "12"},
            {"tile", "transparent-floor-view-range", "2"},
            {"creature", "force-new-walking-formula", "true"},
            {"creature", "shield-blink-ticks", "500"},
            {"creature", "volatile-square-duration", "1000"},
            {"creature", "adjust-creature-information-based-crop-size", "false"},
            {"creature", "use-crop-size-for-ui-draw", "true"},
            {"creature", "diagonal-walk-speed", "3"},
            {"creature", "draw-information-by-widget-beta", "false"},
            {"player", "diagonal-walk-speed", "3"},
            {"render", "invisible-ticks-per-frame", "500"},
            {"render", "item-ticks-per-frame", "500"},
            {"render", "effect-ticks-per-frame", "75"},
            {"render", "missile-ticks-per-frame", "75"},
            {"render", "animated-text-duration", "1000"},
            {"render", "static-duration-per-character", "60"},
            {"render", "min-static-text-duration", "3000"},
            {"font", "widget", "verdana-11px-antialised"},
            {"font", "static-text", "verdana-11px-rounded"},
            {"font", "animated-text", "verdana-11px-rounded"},
            {"font", "creature-text", "verdana-11px-rounded"},
            {"font", "item-count", "verdana-11px-rounded"},
        });

    // Compared as plain values, without a section or key.
    EXPECT_EQ(kEffectiveSpriteSize, 32);
    EXPECT_EQ(kSpriteScaleFactor, 1);
    EXPECT_TRUE(kAnimateNameplateHealth);
    EXPECT_TRUE(kAnimateNameplateMana);
    EXPECT_EQ(kUiBarAnimationSpeed, 100);
    EXPECT_TRUE(kShowDeathAnimation);
}
