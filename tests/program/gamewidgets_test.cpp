// The game widgets through the real program: a work directory with a tiny
// dat and sprite file and a TrueType font, whose "init.lua" shows a stack
// of 1234 in an item widget and the same sprite in a sprite widget, or an
// effect, a missile and a creature in their widgets, and saves the window's
// picture.

#include <framework/graphics/image/image.h>

#include <support/datwriter.h>
#include <support/filecontents.h>
#include <support/program.h>
#include <support/sprwriter.h>
#include <support/temporarydirectory.h>
#include <support/truetypefont.h>
#include <support/x11peer.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using Rgb = std::tuple<uint8_t, uint8_t, uint8_t>;

constexpr Rgb kSpriteColor{40, 120, 200};
constexpr Rgb kBackground{32, 32, 32};
constexpr Rgb kCountColor{191, 191, 191};

// Each widget is 104 x 104 with a padding of 4: the 32 x 32 sprite three
// times over in its padding rectangle. The program loads the dat and the
// sprite file, runs the widgets' part, saves its picture and exits.
constexpr const char* kSetUpScript = R"(
    local function say(text) io.stdout:write(text, '\n') io.stdout:flush() end
    local workDir = g_resources.getWorkDir()
    if workDir:sub(-1) ~= '/' then workDir = workDir .. '/' end
    g_resources.setWriteDir(workDir .. 'out')
    g_game.setClientVersion(1100)
    g_things.loadDat('/things/widgets')
    g_sprites.loadSpr('/things/widgets')
    local root = g_ui.getRootWidget()
    local function place(widget, x)
        root:addChild(widget)
        widget:setRect({ x = x, y = 20, width = 104, height = 104 })
        widget:setPadding(4)
        widget:setBackgroundColor('#202020')
    end
)";
constexpr const char* kScreenshotScript = R"(
    local seconds = 0
    g_app.onFps = function()
        seconds = seconds + 1
        if seconds == 1 then g_app.doScreenshot('') else g_app.exit() end
    end
)";

std::string initScript(std::string_view widgets)
{
    return std::string(kSetUpScript) + std::string(widgets) + kScreenshotScript;
}

constexpr const char* kItemAndSpriteScript = R"(
    g_fonts.importFontWithSize('/fonts/DejaVuSans.ttf', 14)
    g_gameConfig.loadFonts()
    local item = UIItem.create()
    place(item, 20)
    item:setItemId(100)
    item:setItemCount(1234)
    local sprite = UISprite.create()
    place(sprite, 140)
    sprite:setSpriteId(1)
    say('item ' .. item:getItemId() .. ' count ' .. item:getItemCount() .. ' sprite ' .. tostring(sprite:hasSprite()))
)";

// An effect of sprite 1, a missile of 3 x 3 patterns (one a direction) of
// sprites 2 to 10, and an outfit of 2 x 2 sprites (sprite 11) in a creature
// widget without padding, of creature size 64.
constexpr const char* kEffectMissileAndCreatureScript = R"(
    local effect = UIEffect.create()
    place(effect, 20)
    effect:setEffectId(1)
    local missile = UIMissile.create()
    place(missile, 140)
    missile:setMissileId(1)
    missile:setDirection(1)
    local creature = UICreature.create()
    place(creature, 260)
    creature:setPadding(0)
    creature:setOutfit({ type = 1 })
    creature:setCreatureSize(64)
    say('effect ' .. effect:getEffectId() .. ' missile ' .. missile:getMissileId() .. ' ' .. missile:getDirection() ..
        ' creature ' .. creature:getCreature():getOutfit().type .. ' ' .. creature:getDirection() .. ' ' ..
        creature:getWidth() .. ' x ' .. creature:getHeight())
)";

Rgb missileSpriteColor(int sprite)
{
    return Rgb(10, static_cast<uint8_t>(20 * sprite), 90);
}

constexpr Rgb kOutfitColor{220, 60, 30};

class ProgramGameWidgets : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "the program's window needs an X server (DISPLAY)";
    }

    // Runs the program in the work directory, which should say the line,
    // and reads the picture it saved.
    void runAndReadScreenshot(const TemporaryDirectory& workDirectory, const std::string& line)
    {
        std::filesystem::create_directory(workDirectory.path() / "out");
        const std::string program = zembraExecutable().string();
        const X11ServerLock serverLock;
        const ProgramRun run = runProgram(program, {program}, workDirectory.path());
        ASSERT_EQ(run.exitStatus, 0) << run.output << run.errors;
        EXPECT_NE(run.output.find(line), std::string::npos) << run.output;
        const std::string bytes = readFileContents(workDirectory.path() / "out" / "screenshot.png");
        m_screenshot = Image::loadFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        ASSERT_NE(m_screenshot, nullptr) << run.output << run.errors;
    }

    Rgb colourAt(int x, int y) const
    {
        const uint8_t* rgba =
            m_screenshot->getPixelData() + (static_cast<size_t>(y) * static_cast<size_t>(m_screenshot->getSize().width) + x) * 4;
        return Rgb(rgba[0], rgba[1], rgba[2]);
    }

    ImagePtr m_screenshot;
};

TEST_F(ProgramGameWidgets, AnItemWithItsCountAndASpriteFillTheirPaddingRectangles)
{
    TemporaryDirectory workDirectory;
    workDirectory.writeFile("init.lua", initScript(kItemAndSpriteScript));
    workDirectory.writeFile("config.ini", "[graphics]\nrenderBackend = gl\n");
    workDirectory.writeFile("data/setup.zbml", "game\n  sprite-size: 32\nfont\n  item-count: DejaVuSans_14\n");
    workDirectory.writeFile("fonts/DejaVuSans.ttf", readDejaVuSans());
    // Item 100, stackable (its code 5), of sprite 1.
    workDirectory.writeFile(
        "things/widgets.dat", DatWriter(DatLayout{.clientVersion = 1100}).item(DatRecord().attr(5).group(DatGroup{})).bytes());
    const auto [r, g, b] = kSpriteColor;
    workDirectory.writeFile("things/widgets.spr", SprWriter(false, false).sprite(solidSprite(32, r, g, b)).bytes());
    ASSERT_NO_FATAL_FAILURE(runAndReadScreenshot(workDirectory, "item 100 count 1234 sprite true\n"));

    // The padding rectangles, (24, 24) to (119, 119) and (144, 24) to
    // (239, 119); the item's count covers the bottom right of its own.
    for (const int left : {24, 144}) {
        SCOPED_TRACE(left);
        for (int y = 24; y <= 119; ++y) {
            for (int x = left; x <= left + 95; ++x) {
                if (left == 24 && colourAt(x, y) != kSpriteColor && x >= 72 && y >= 72)
                    continue;
                ASSERT_EQ(colourAt(x, y), kSpriteColor) << x << ", " << y;
            }
        }
        EXPECT_EQ(colourAt(left - 1, 70), kBackground);
        EXPECT_EQ(colourAt(left + 96, 70), kBackground);
        EXPECT_EQ(colourAt(left + 40, 23), kBackground);
    }

    int countPixels = 0;
    for (int y = 0; y < m_screenshot->getSize().height; ++y) {
        for (int x = 0; x < m_screenshot->getSize().width; ++x) {
            if (colourAt(x, y) != kCountColor)
                continue;
            ++countPixels;
            EXPECT_TRUE(x >= 72 && x <= 123 && y >= 72 && y <= 123) << x << ", " << y;
        }
    }
    EXPECT_GT(countPixels, 10);
}

TEST_F(ProgramGameWidgets, AnEffectAMissileFlyingEastAndACreatureFillTheirWidgets)
{
    TemporaryDirectory workDirectory;
    workDirectory.writeFile("init.lua", initScript(kEffectMissileAndCreatureScript));
    workDirectory.writeFile("config.ini", "[graphics]\nrenderBackend = gl\n");
    workDirectory.writeFile("data/setup.zbml", "game\n  sprite-size: 32\n");
    workDirectory.writeFile("things/widgets.dat",
        DatWriter(DatLayout{.clientVersion = 1100})
            .creature(DatRecord().group(
                DatGroup{.width = 2, .height = 2, .exactSize = 64, .patternX = 4, .sprites = std::vector<uint32_t>(16, 11)}))
            .effect(DatRecord().group(DatGroup{}))
            .missile(DatRecord().group(DatGroup{.patternX = 3, .patternY = 3}))
            .bytes());
    SprWriter sprites(false, false);
    const auto [r, g, b] = kSpriteColor;
    sprites.sprite(solidSprite(32, r, g, b));
    for (int sprite = 2; sprite <= 10; ++sprite) {
        const auto [mr, mg, mb] = missileSpriteColor(sprite);
        sprites.sprite(solidSprite(32, mr, mg, mb));
    }
    const auto [cr, cg, cb] = kOutfitColor;
    sprites.sprite(solidSprite(32, cr, cg, cb));
    workDirectory.writeFile("things/widgets.spr", sprites.bytes());
    ASSERT_NO_FATAL_FAILURE(runAndReadScreenshot(workDirectory, "effect 1 missile 1 1 creature 1 2 64 x 64\n"));
    // East is the missile's pattern (2, 1): sprite 2 + 2 + 3.
    for (const auto& [left, colour] : {std::pair{24, kSpriteColor}, {144, missileSpriteColor(7)}}) {
        SCOPED_TRACE(left);
        for (int y = 24; y <= 119; ++y) {
            for (int x = left; x <= left + 95; ++x)
                ASSERT_EQ(colourAt(x, y), colour) << x << ", " << y;
        }
        EXPECT_EQ(colourAt(left - 1, 70), kBackground);
        EXPECT_EQ(colourAt(left + 96, 70), kBackground);
        EXPECT_EQ(colourAt(left + 40, 120), kBackground);
    }
    // The creature widget, (260, 20) to (323, 83), and nothing of the
    // outfit beyond it.
    for (int y = 20; y <= 83; ++y) {
        for (int x = 260; x <= 323; ++x)
            ASSERT_EQ(colourAt(x, y), kOutfitColor) << x << ", " << y;
    }
    for (const auto& [x, y] : {std::pair{259, 50}, {324, 50}, {290, 19}, {290, 84}})
        EXPECT_NE(colourAt(x, y), kOutfitColor) << x << ", " << y;
}

} // namespace
