/*
 * Exercises how a GameConfig gets its values: init reads the markup document '/data/setup' and the
 * font entries that a ConfigManager took from config.ini, and loadFonts turns the resulting font
 * texts into fonts through a GameFontSource. The fixture writes real files into the virtual file
 * system, so a test writes its document first, calls init next and reads the getters last. A
 * LogCapture has to be alive before init runs, because failures to read the document show up only
 * as log lines and default values. The font test swaps in a recording source, which must be set
 * before loadFonts is called.
 */
#include <framework/core/color.h>
#include <framework/graphics/text/bitmapfont.h>
#include <framework/resources/configmanager.h>
#include <framework/resources/gameconfig.h>
#include <framework/resources/gamefontsource.h>

#include <support/logcapture.h>
#include <support/vfsfixture.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Font manager stand-in: "loads" every TrueType file but "missing", knows
// the fonts it holds by name, and records what it was asked.
class RecordingFontSource final : public GameFontSource
{
public:
    // One recorded call of loadTTFFont with its arguments as they arrived, so a test can check
    // what a font text was split into.
    struct TrueTypeLoad
    {
        std::string file;
        int size;
        int strokeWidth;
        Color strokeColor;
    };

    // The call is recorded before the outcome is decided, so a failed load shows up in loads too.
    // An empty name reports the failure. A successful load of "Sans" at size 14 registers a font
    // under "Sans_14" and returns that name, which a later getFont can then find.
    std::string loadTTFFont(const std::string& file, int size, int strokeWidth, const Color& strokeColor) override
    {
        loads.push_back({file, size, strokeWidth, strokeColor});
        if (file == "missing")
            return {};
        const std::string name = file + "_" + std::to_string(size);
        fonts[name] = std::make_shared<BitmapFont>(name);
        return name;
    }

    // The name returned with the font is that of the font really given: an unknown name yields the
    // default font together with the default's own name, not the requested one. With no default
    // set, the result is a null font and an empty name.
    Font getFont(const std::string& name) override
    {
        lookups.push_back(name);
        const auto found = fonts.find(name);
        if (found != fonts.end())
            return {found->second, name};
        return {defaultFont, defaultFont ? defaultFont->getName() : std::string()};
    }

    void setDefaultWidgetFont(const std::shared_ptr<BitmapFont>& font) override { widgetDefault = font; }

    std::map<std::string, std::shared_ptr<BitmapFont>> fonts;
    std::shared_ptr<BitmapFont> defaultFont;
    std::shared_ptr<BitmapFont> widgetDefault;
    std::vector<TrueTypeLoad> loads;
    // Names passed to getFont in the order of the calls, including those answered with the default
    // font.
    std::vector<std::string> lookups;
};

// Each test gets its own file system, ConfigManager and GameConfig, so values set by one test do
// not reach the next. Tests that need several configurations side by side create local ones
// instead of using m_config.
class GameConfigTest : public testing::Test, public VfsFixture
{
protected:
    // The log names this file '/data/setup': "work" is the folder behind the virtual root, and the
    // extension is left out of the message.
    void writeSetup(const std::string& text) { writeReal("work/data/setup.zbml", text); }
    // Writing and loading go together, so the entries are in m_configs as soon as this returns.
    // Call it before the init that is given m_configs.
    void writeIni(const std::string& text)
    {
        writeReal("work/config.ini", text);
        m_configs.loadPublicConfig("config.ini");
    }

    ConfigManager m_configs;
    GameConfig m_config;
};

}

TEST_F(GameConfigTest, withoutTheDocumentEveryConstantKeepsItsDefault)
{
    const LogCapture log;
    m_config.init(m_configs);
    ASSERT_EQ(log.lines().size(), 1u);
    // Only the start of the line is compared; the reason for the failure follows the colon and is
    // left open here.
    EXPECT_TRUE(log.lines()[0].starts_with("ERROR: Failed to read config zbml '/data/setup': ")) << log.text();

    // The two sizes agree because the scale is still 1; a larger scale changes getSpriteSize and
    // leaves getBaseSpriteSize alone.
    EXPECT_EQ(m_config.getSpriteSize(), 32);
    EXPECT_EQ(m_config.getBaseSpriteSize(), 32);
    EXPECT_EQ(m_config.getSpriteScale(), 1);
    EXPECT_EQ(m_config.getLastSupportedVersion(), 1511);
    EXPECT_FALSE(m_config.isDrawingTyping());
    EXPECT_EQ(m_config.getTypingIcon(), "/images/game/console/typing");
    EXPECT_EQ(m_config.getViewport(), Size(8, 6));
    EXPECT_EQ(m_config.getMaxZ(), 15);
    EXPECT_EQ(m_config.getSeaFloor(), 7);
    EXPECT_EQ(m_config.getUndergroundFloor(), 2);
    EXPECT_EQ(m_config.getAwareUndergroundFloorRange(), 2);
    EXPECT_FALSE(m_config.isExtendedViewUI());
    EXPECT_EQ(m_config.getMaxElevation(), 24);
    EXPECT_EQ(m_config.getMaxThings(), 12);
    EXPECT_EQ(m_config.getTransparentFloorViewRange(), 2);
    EXPECT_FALSE(m_config.isDrawingInformationByWidget());
    EXPECT_TRUE(m_config.isForcingNewWalkingFormula());
    EXPECT_FALSE(m_config.isAdjustCreatureInformationBasedCropSize());
    EXPECT_TRUE(m_config.isUseCropSizeForUIDraw());
    EXPECT_TRUE(m_config.isAnimatingNameplateHealth());
    EXPECT_TRUE(m_config.isAnimatingNameplateMana());
    EXPECT_EQ(m_config.getUiBarAnimationSpeed(), 100);
    EXPECT_TRUE(m_config.isShowingDeathAnimation());
    EXPECT_EQ(m_config.getShieldBlinkTicks(), 500);
    EXPECT_EQ(m_config.getVolatileSquareDuration(), 1000);
    EXPECT_EQ(m_config.getCreatureDiagonalWalkSpeed(), 3.0);
    EXPECT_EQ(m_config.getPlayerDiagonalWalkSpeed(), 3.0);
    EXPECT_EQ(m_config.getInvisibleTicksPerFrame(), 500);
    EXPECT_EQ(m_config.getItemTicksPerFrame(), 500);
    EXPECT_EQ(m_config.getEffectTicksPerFrame(), 75);
    EXPECT_EQ(m_config.getMissileTicksPerFrame(), 75);
    EXPECT_EQ(m_config.getAnimatedTextDuration(), 1000);
    EXPECT_EQ(m_config.getStaticDurationPerCharacter(), 60);
    EXPECT_EQ(m_config.getMinStaticTextDuration(), 3000);
    EXPECT_EQ(m_config.getCreatureTextFontText(), "verdana-11px-rounded");
    EXPECT_EQ(m_config.getAnimatedTextFontText(), "verdana-11px-rounded");
    EXPECT_EQ(m_config.getStaticTextFontText(), "verdana-11px-rounded");
    EXPECT_EQ(m_config.getWidgetFontText(), "verdana-11px-antialised");
    EXPECT_EQ(m_config.getItemCountFontText(), "verdana-11px-rounded");
    // The configured text for the widget font is already there, but the name belongs to a loaded
    // font, and loadFonts has not run.
    EXPECT_EQ(m_config.getWidgetTextFontName(), "");
}

// Each value in the document differs from the default checked in the test above, so a key that was
// skipped would fail its expectation. The key diagonal-walk-speed occurs twice with different
// numbers, 2.5 under creature and 1.5 under player, which shows that the section decides the
// field.
TEST_F(GameConfigTest, theDocumentSetsEveryKeyOfItsSections)
{
    writeSetup(R"(game
  sprite-size: 64
  last-supported-version: 1100
  draw-typing: true
  typing-icon: /images/typing
  map
    viewport: 10 7
    max-z: 12
    sea-floor: 6
    underground-floor: 3
    aware-underground-floor-range: 1
    extended-view-ui: true
  tile
    max-elevation: 30
    max-things: 10
    transparent-floor-view-range: 3
  creature
    draw-information-by-widget-beta: true
    force-new-walking-formula: false
    adjust-creature-information-based-crop-size: true
    use-crop-size-for-ui-draw: false
    shield-blink-ticks: 250
    volatile-square-duration: 900
    diagonal-walk-speed: 2.5
  player
    diagonal-walk-speed: 1.5
  render
    invisible-ticks-per-frame: 400
    item-ticks-per-frame: 300
    effect-ticks-per-frame: 60
    missile-ticks-per-frame: 50
    animated-text-duration: 800
    static-duration-per-character: 70
    min-static-text-duration: 2000
  unknown-key: 1
font
  creature-text: a
  animated-text: b
  static-text: c
  widget: d
  item-count: e
map
  max-z: 3
)");
    const LogCapture log;
    m_config.init(m_configs);
    // The silent log also covers unknown-key and the outer map section: keys that are not
    // recognised are passed over without a message and do not stop the reading.
    EXPECT_TRUE(log.lines().empty()) << log.text();

    EXPECT_EQ(m_config.getSpriteSize(), 64);
    EXPECT_EQ(m_config.getLastSupportedVersion(), 1100);
    EXPECT_TRUE(m_config.isDrawingTyping());
    EXPECT_EQ(m_config.getTypingIcon(), "/images/typing");
    EXPECT_EQ(m_config.getViewport(), Size(10, 7));
    // A "map" section outside "game" is not read.
    EXPECT_EQ(m_config.getMaxZ(), 12);
    EXPECT_EQ(m_config.getSeaFloor(), 6);
    EXPECT_EQ(m_config.getUndergroundFloor(), 3);
    EXPECT_EQ(m_config.getAwareUndergroundFloorRange(), 1);
    EXPECT_TRUE(m_config.isExtendedViewUI());
    EXPECT_EQ(m_config.getMaxElevation(), 30);
    EXPECT_EQ(m_config.getMaxThings(), 10);
    EXPECT_EQ(m_config.getTransparentFloorViewRange(), 3);
    EXPECT_TRUE(m_config.isDrawingInformationByWidget());
    EXPECT_FALSE(m_config.isForcingNewWalkingFormula());
    EXPECT_TRUE(m_config.isAdjustCreatureInformationBasedCropSize());
    EXPECT_FALSE(m_config.isUseCropSizeForUIDraw());
    EXPECT_EQ(m_config.getShieldBlinkTicks(), 250);
    EXPECT_EQ(m_config.getVolatileSquareDuration(), 900);
    EXPECT_EQ(m_config.getCreatureDiagonalWalkSpeed(), 2.5);
    EXPECT_EQ(m_config.getPlayerDiagonalWalkSpeed(), 1.5);
    EXPECT_EQ(m_config.getInvisibleTicksPerFrame(), 400);
    EXPECT_EQ(m_config.getItemTicksPerFrame(), 300);
    EXPECT_EQ(m_config.getEffectTicksPerFrame(), 60);
    EXPECT_EQ(m_config.getMissileTicksPerFrame(), 50);
    EXPECT_EQ(m_config.getAnimatedTextDuration(), 800);
    EXPECT_EQ(m_config.getStaticDurationPerCharacter(), 70);
    EXPECT_EQ(m_config.getMinStaticTextDuration(), 2000);
    EXPECT_EQ(m_config.getCreatureTextFontText(), "a");
    EXPECT_EQ(m_config.getAnimatedTextFontText(), "b");
    EXPECT_EQ(m_config.getStaticTextFontText(), "c");
    EXPECT_EQ(m_config.getWidgetFontText(), "d");
    EXPECT_EQ(m_config.getItemCountFontText(), "e");
}

// Numbers are checked against the range of the field before they are stored. A plain narrowing
// would turn 300 into 44 and both 256 and 65536 into 0; instead the field keeps its default, and
// so do the keys that come later in the document.
TEST_F(GameConfigTest, aValueThatDoesNotFitItsFieldIsRefusedAndStopsTheReading)
{
    struct Case
    {
        const char* name;
        std::string document;
        const char* error;
    };
    // Each document places sea-floor: 5 behind the bad value. It is valid in itself, so finding
    // the default 7 afterwards proves that the reading stopped at the error.
    const Case cases[] = {
        {"a floor beyond a byte", "game\n  map\n    max-z: 300\n    sea-floor: 5\n", "value 300 of 'max-z' is not within 0..255"},
        {"a negative floor", "game\n  map\n    max-z: -1\n    sea-floor: 5\n", "value -1 of 'max-z' is not within 0..255"},
        {"a sprite size beyond a byte", "game\n  sprite-size: 256\n  map\n    sea-floor: 5\n",
            "value 256 of 'sprite-size' is not within 0..255"},
        {"ticks beyond 16 bits", "game\n  creature\n    shield-blink-ticks: 65536\n  map\n    sea-floor: 5\n",
            "value 65536 of 'shield-blink-ticks' is not within 0..65535"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        writeSetup(row.document);
        // A fresh configuration for each row, so that the defaults expected below cannot be left
        // over from, or spoiled by, the row before.
        GameConfig config;
        const LogCapture log;
        config.init(m_configs);
        ASSERT_EQ(log.lines().size(), 1u) << log.text();
        EXPECT_TRUE(log.lines()[0].starts_with("ERROR: Failed to read config zbml '/data/setup': ")) << log.text();
        EXPECT_TRUE(log.saw(row.error)) << log.text();
        // The four fields are checked for each row: the refused one has to keep its default, and
        // the others were either not mentioned or not reached.
        EXPECT_EQ(config.getMaxZ(), 15);
        EXPECT_EQ(config.getSpriteSize(), 32);
        EXPECT_EQ(config.getShieldBlinkTicks(), 500);
        EXPECT_EQ(config.getSeaFloor(), 7);
    }
}

// Values are stored one by one as they are read, with no rollback. The 300 in front of the bad
// entry stays, while the valid 50 behind it is lost and the default 75 remains. The stop reaches
// beyond the section: the widget font in the later font section keeps its default as well.
TEST_F(GameConfigTest, aValueThatDoesNotConvertKeepsTheDefaultsOfTheKeysAfterIt)
{
    writeSetup("game\n  render\n    item-ticks-per-frame: 300\n    effect-ticks-per-frame: fast\n    missile-ticks-per-frame: 50\n"
               "font\n  widget: d\n");
    const LogCapture log;
    m_config.init(m_configs);
    EXPECT_TRUE(log.saw("Failed to read config zbml '/data/setup': ")) << log.text();
    EXPECT_EQ(m_config.getItemTicksPerFrame(), 300);
    EXPECT_EQ(m_config.getEffectTicksPerFrame(), 75);
    EXPECT_EQ(m_config.getMissileTicksPerFrame(), 75);
    EXPECT_EQ(m_config.getWidgetFontText(), "verdana-11px-antialised");
}

// The effective size is kept within 1..255. A size of 0 in the document comes out as 1, and 64 x 4
// = 256 is cut to 255.
TEST_F(GameConfigTest, theEffectiveSpriteSizeIsTheSizeTimesTheScaleAtMost255)
{
    writeSetup("game\n  sprite-size: 0\n");
    m_config.init(m_configs);
    EXPECT_EQ(m_config.getSpriteSize(), 1);

    writeSetup("game\n  sprite-size: 64\n");
    GameConfig scaled;
    // The scale is set before init on purpose: reading the document must not put it back to 1.
    scaled.setSpriteScale(4);
    scaled.init(m_configs);
    EXPECT_EQ(scaled.getBaseSpriteSize(), 64);
    EXPECT_EQ(scaled.getSpriteSize(), 255);
    // The new scale applies to the base size of 64, giving 128. Multiplying the already cut 255
    // again would lose the configured size.
    scaled.setSpriteScale(2);
    EXPECT_EQ(scaled.getSpriteSize(), 128);
}

// The first half has no setup document, so init fails to read it and must still apply the four
// fonts of config.ini. The second half has both sources, and precedence is decided key by key: an
// ini entry replaces only its own text.
TEST_F(GameConfigTest, theFontsOfConfigIniWinOverTheDocumentsEvenWithoutIt)
{
    writeIni("[font]\nwidget = ini-widget\nstatic-text = ini-static\nanimated-text = ini-animated\ncreature-text = ini-creature\n");
    m_config.init(m_configs);
    EXPECT_EQ(m_config.getWidgetFontText(), "ini-widget");
    EXPECT_EQ(m_config.getStaticTextFontText(), "ini-static");
    EXPECT_EQ(m_config.getAnimatedTextFontText(), "ini-animated");
    EXPECT_EQ(m_config.getCreatureTextFontText(), "ini-creature");

    writeSetup("font\n  widget: doc-widget\n  static-text: doc-static\n  item-count: doc-count\n");
    // A second manager is needed because m_configs still holds the four fonts loaded above. For
    // the same reason the file is written with writeReal, since writeIni would load it into
    // m_configs.
    ConfigManager onlyWidget;
    writeReal("work/config.ini", "[font]\nwidget = ini-widget\n");
    onlyWidget.loadPublicConfig("config.ini");
    GameConfig config;
    config.init(onlyWidget);
    EXPECT_EQ(config.getWidgetFontText(), "ini-widget");
    EXPECT_EQ(config.getStaticTextFontText(), "doc-static");
    // item-count is not among the ini entries used here, so its text comes from the document.
    EXPECT_EQ(config.getItemCountFontText(), "doc-count");
}

// Follows five font texts through loadFonts. A text that describes a TrueType font is loaded first
// and, on success, replaced by the name the source returns; then each text is looked up by name.
TEST_F(GameConfigTest, loadFontsLoadsTrueTypeDescriptionsAndLooksTheFontsUp)
{
    // One text for each outcome: a full description that loads, a size of 0 that is no valid
    // description, a description whose load fails, a name the source knows and a name it does not
    // know.
    writeSetup("font\n  creature-text: Sans|14|1|#ff0000\n  animated-text: Sans|0\n  static-text: missing|12\n  widget: known\n"
               "  item-count: unknown\n");
    m_config.init(m_configs);
    RecordingFontSource source;
    source.fonts["known"] = std::make_shared<BitmapFont>("known");
    source.defaultFont = std::make_shared<BitmapFont>("default");
    m_config.setFontSource(&source);
    m_config.loadFonts();

    // Two loads for five texts: "Sans|0" is not taken as a description, and the last two texts
    // have no size part at all.
    ASSERT_EQ(source.loads.size(), 2u);
    EXPECT_EQ(source.loads[0].file, "Sans");
    EXPECT_EQ(source.loads[0].size, 14);
    EXPECT_EQ(source.loads[0].strokeWidth, 1);
    EXPECT_EQ(source.loads[0].strokeColor, Color(255, 0, 0));
    EXPECT_EQ(source.loads[1].file, "missing");
    EXPECT_EQ(m_config.getCreatureTextFontText(), "Sans_14");
    EXPECT_EQ(m_config.getAnimatedTextFontText(), "Sans|0");
    // A failed load leaves the text as it was, so the whole description is then used as a font
    // name, which the source answers with its default font.
    EXPECT_EQ(m_config.getStaticTextFontText(), "missing|12");
    // The order matters to the comparison: creature, animated, static, widget, item count. The
    // first entry is already the name from the load, not the text of the document.
    EXPECT_EQ(source.lookups, (std::vector<std::string>{"Sans_14", "Sans|0", "missing|12", "known", "unknown"}));

    EXPECT_EQ(m_config.getCreatureTextFont(), source.fonts["Sans_14"]);
    EXPECT_EQ(m_config.getCreatureNameFontName(), "Sans_14");
    // "Sans|0" is unknown to the source, so the name reported is that of the default font it fell
    // back to.
    EXPECT_EQ(m_config.getAnimatedTextFontName(), "default");
    EXPECT_EQ(m_config.getWidgetTextFontName(), "known");
    // loadFonts also hands the widget font to the source as the default for widgets.
    EXPECT_EQ(source.widgetDefault, source.fonts["known"]);

    // The texts hold names now: no font is loaded again.
    m_config.loadFonts();
    // The third entry is the retry of the failed load: "missing|12" was kept and still reads as a
    // description, whereas "Sans_14" no longer does.
    EXPECT_EQ(source.loads.size(), 3u);
    EXPECT_EQ(source.loads[2].file, "missing");

    // Afterwards the configuration holds no fonts and reports empty names, although the source
    // still has the fonts in its map.
    m_config.terminate();
    EXPECT_FALSE(m_config.getCreatureTextFont());
    EXPECT_FALSE(m_config.getWidgetTextFont());
    EXPECT_EQ(m_config.getWidgetTextFontName(), "");
}

// These setters work without init or any file. A bar speed of 0 is raised to 1, the lowest value
// kept, while 250 passes unchanged.
TEST_F(GameConfigTest, theScriptSwitches)
{
    m_config.setUiBarAnimationSpeed(0);
    EXPECT_EQ(m_config.getUiBarAnimationSpeed(), 1);
    m_config.setUiBarAnimationSpeed(250);
    EXPECT_EQ(m_config.getUiBarAnimationSpeed(), 250);
    m_config.setAnimateNameplateHealth(false);
    m_config.setAnimateNameplateMana(false);
    m_config.setShowDeathAnimation(false);
    EXPECT_FALSE(m_config.isAnimatingNameplateHealth());
    EXPECT_FALSE(m_config.isAnimatingNameplateMana());
    EXPECT_FALSE(m_config.isShowingDeathAnimation());
}
