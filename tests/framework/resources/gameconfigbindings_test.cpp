// g_gameConfig as scripts use it: the rows convert by the binder's rules and
// reach the one global configuration.

#include <framework/graphics/text/bitmapfont.h>
#include <framework/lua/luainterface.h>
#include <framework/resources/gameconfig.h>
#include <framework/resources/gamefontsource.h>
#include <framework/resources/luabindings.h>

#include <support/luafixture.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace {

// A font manager that knows a fixed set of fonts by name and has no default
// to fall back to: an unknown name gives no font at all.
class KnownFontsSource final : public GameFontSource
{
public:
    // Reports failure for any TrueType request. The tests here rely on the default texts, which
    // are plain font names and need only getFont.
    std::string loadTTFFont(const std::string&, int, int, const Color&) override { return {}; }
    Font getFont(const std::string& name) override
    {
        const auto found = fonts.find(name);
        return found == fonts.end() ? Font{} : Font{found->second, name};
    }
    void setDefaultWidgetFont(const std::shared_ptr<BitmapFont>&) override {}

    // The map key and the font's own name are the same, so a getter returns the name whether it
    // takes it from the lookup or from the font.
    void know(const std::string& name) { fonts[name] = std::make_shared<BitmapFont>(name); }

    std::map<std::string, std::shared_ptr<BitmapFont>> fonts;
};

// Runs Lua code against the global g_gameConfig, with the font source replaced by m_fonts for the
// length of one test.
class GameConfigBindingsTest : public LuaFixture
{
protected:
    void SetUp() override
    {
        LuaFixture::SetUp();
        registerGameConfigBindings();
        // The pointer has to be fetched before it is replaced, or TearDown would have nothing to
        // put back.
        m_installedSource = g_gameConfig.getFontSource();
        g_gameConfig.setFontSource(&m_fonts);
    }

    // The configuration is the process's one: what a test changed goes back
    // to the start values.
    void TearDown() override
    {
        // The fonts are released and the source is put back while m_fonts still exists. The global
        // outlives the fixture, so leaving &m_fonts installed would give later tests a dangling
        // pointer.
        g_gameConfig.terminate();
        g_gameConfig.setFontSource(m_installedSource);
        g_gameConfig.setSpriteScale(1);
        g_gameConfig.setAnimateNameplateHealth(true);
        g_gameConfig.setAnimateNameplateMana(true);
        g_gameConfig.setShowDeathAnimation(true);
        g_gameConfig.setUiBarAnimationSpeed(100);
        LuaFixture::TearDown();
    }

    // The four names are joined in a single Lua expression, in the order creature, animated,
    // static, widget. Lua refuses to concatenate nil, so a getter has to return a string even when
    // no font is held; four empty names give "|||".
    static std::string fontNames()
    {
        return text("g_gameConfig.getCreatureNameFontName() .. '|' .. g_gameConfig.getAnimatedTextFontName() .. '|' .. "
                    "g_gameConfig.getStaticTextFontName() .. '|' .. g_gameConfig.getWidgetTextFontName()");
    }

    KnownFontsSource m_fonts;
    // Not owned: it is the source found at SetUp, which may be null.
    GameFontSource* m_installedSource = nullptr;
};

TEST_F(GameConfigBindingsTest, theGettersGiveTheStartValuesAsNumbersAndBooleans)
{
    struct Case
    {
        const char* expression;
        const char* expected;
    };
    // The type is written out on each row because a range-for over a braced list must deduce one
    // element type, which bare inner braces do not allow.
    for (const Case& row : {
             Case{"g_gameConfig.getSpriteSize()", "32"},
             Case{"type(g_gameConfig.getSpriteSize())", "number"},
             Case{"g_gameConfig.getShieldBlinkTicks()", "500"},
             Case{"g_gameConfig.isDrawingInformationByWidget()", "false"},
             Case{"g_gameConfig.isAdjustCreatureInformationBasedCropSize()", "false"},
             Case{"g_gameConfig.isUseCropSizeForUIDraw()", "true"},
             Case{"g_gameConfig.isExtendedViewUI()", "false"},
         }) {
        SCOPED_TRACE(row.expression);
        EXPECT_EQ(text(row.expression), row.expected);
    }
    // No metatable is attached to the g_gameConfig that scripts see.
    EXPECT_EQ(text("getmetatable(g_gameConfig)"), "nil");
}

TEST_F(GameConfigBindingsTest, theSpriteSizeFollowsTheSpriteScaleUpTo255)
{
    // The scale is changed from C++ only; the script's getter reads the current state on each
    // call, so 32 x 2 shows up as 64 at once.
    g_gameConfig.setSpriteScale(2);
    EXPECT_EQ(text("g_gameConfig.getSpriteSize()"), "64");
    // 32 x 8 is cut at the byte's top, which is pushed as 255, not -1.
    g_gameConfig.setSpriteScale(8);
    EXPECT_EQ(text("g_gameConfig.getSpriteSize()"), "255");
}

// The argument is judged by Lua's own notion of truth: nil, a missing argument and false switch
// off, while 0 and the string 'no' switch on, unlike what a C++ reader may expect of 0.
TEST_F(GameConfigBindingsTest, theSwitchSettersTakeEveryValueButNilAndFalseAsTrue)
{
    struct Case
    {
        const char* call;
        // Used from C++ to put the switch into the opposite state before the script call. Without
        // that step, a call that stored nothing could pass just because the switch already had the
        // expected value.
        void (GameConfig::*set)(bool);
        bool (GameConfig::*isOn)() const;
        bool expected;
    };
    for (const Case& row : {
             Case{"setAnimateNameplateHealth(false)", &GameConfig::setAnimateNameplateHealth, &GameConfig::isAnimatingNameplateHealth,
                 false},
             Case{"setAnimateNameplateMana(nil)", &GameConfig::setAnimateNameplateMana, &GameConfig::isAnimatingNameplateMana, false},
             Case{"setShowDeathAnimation()", &GameConfig::setShowDeathAnimation, &GameConfig::isShowingDeathAnimation, false},
             Case{"setShowDeathAnimation(0)", &GameConfig::setShowDeathAnimation, &GameConfig::isShowingDeathAnimation, true},
             Case{"setAnimateNameplateMana('no')", &GameConfig::setAnimateNameplateMana, &GameConfig::isAnimatingNameplateMana, true},
         }) {
        SCOPED_TRACE(row.call);
        (g_gameConfig.*row.set)(!row.expected);
        run(std::string("g_gameConfig.") + row.call);
        EXPECT_EQ((g_gameConfig.*row.isOn)(), row.expected);
    }
}

TEST_F(GameConfigBindingsTest, theBarSpeedReadsNumbersAndNumericTextsTruncatedAndKeepsAtLeast1)
{
    struct Case
    {
        const char* argument;
        int expected;
    };
    // Besides plain numbers, the rows cover a numeric string, a fraction cut towards zero (12.9
    // gives 12) and two values below the minimum, 0 and -5, which are both raised to 1.
    for (const Case& row : {Case{"7", 7}, Case{"'250'", 250}, Case{"12.9", 12}, Case{"0", 1}, Case{"-5", 1}}) {
        SCOPED_TRACE(row.argument);
        run(std::string("g_gameConfig.setUiBarAnimationSpeed(") + row.argument + ")");
        EXPECT_EQ(g_gameConfig.getUiBarAnimationSpeed(), row.expected);
    }
}

TEST_F(GameConfigBindingsTest, aSpeedThatIsNoNumberIsALuaErrorAndStoresNothing)
{
    // 40 is neither the start value 100 nor the minimum 1, so finding it again shows that the
    // failed call neither reset nor clamped the speed.
    g_gameConfig.setUiBarAnimationSpeed(40);
    const std::string error = errorOf("g_gameConfig.setUiBarAnimationSpeed({})");
    EXPECT_NE(error.find("C++ call failed: "), std::string::npos) << error;
    // The message has to name the Lua type that was passed.
    EXPECT_NE(error.find("table"), std::string::npos) << error;
    EXPECT_EQ(g_gameConfig.getUiBarAnimationSpeed(), 40);
}

TEST_F(GameConfigBindingsTest, theFontNamesAreThoseOfTheLoadedFontsAndEmptyWithoutOne)
{
    struct Case
    {
        const char* name;
        bool knowsRounded;
        bool knowsAntialised;
        const char* expected;
    };
    for (const Case& row : {
             // With the default texts, the rounded font serves three of the names and the
             // antialised one only the widget. A missing widget font therefore leaves just the
             // part behind the last bar empty.
             Case{"every configured font", true, true,
                 "verdana-11px-rounded|verdana-11px-rounded|verdana-11px-rounded|verdana-11px-antialised"},
             Case{"the widget font missing", true, false, "verdana-11px-rounded|verdana-11px-rounded|verdana-11px-rounded|"},
             Case{"no font at all", false, false, "|||"},
         }) {
        SCOPED_TRACE(row.name);
        // Drops the fonts held since the row before; otherwise the check ahead of loadFonts would
        // still see their names.
        g_gameConfig.terminate();
        m_fonts.fonts.clear();
        if (row.knowsRounded)
            m_fonts.know("verdana-11px-rounded");
        if (row.knowsAntialised)
            m_fonts.know("verdana-11px-antialised");
        // Before loadFonts no font is held: the names are empty, not an error.
        EXPECT_EQ(fontNames(), "|||");
        // A font that cannot be found is no Lua error, even when none of them is known.
        EXPECT_EQ(errorOf("g_gameConfig.loadFonts()"), "");
        EXPECT_EQ(fontNames(), row.expected);
    }
}

} // namespace
