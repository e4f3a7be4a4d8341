// The map widget in a real game session: the program logs in to the scripted
// game server, which describes a map of three coloured grounds around the
// player, and the window's screenshot shows each colour inside the square
// that the widget gives for its tile.

#include <framework/graphics/image/image.h>

#include <support/datwriter.h>
#include <support/filecontents.h>
#include <support/gamelogindecoder.h>
#include <support/gamepeer.h>
#include <support/gameprofiles.h>
#include <support/program.h>
#include <support/servermessagewriter.h>
#include <support/sprwriter.h>
#include <support/temporarydirectory.h>
#include <support/testrsakey.h>
#include <support/x11peer.h>

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace mapscreenshotprogram {
namespace {

// Grounds 100, 101 and 102 draw sprites 1 to 3; the player's look, creature
// 1, draws sprites 4 to 7, one a direction.
constexpr uint16_t kFirstGround = 100;
using Rgb = std::tuple<uint8_t, uint8_t, uint8_t>;
constexpr Rgb kGroundColours[] = {{0xd0, 0x20, 0x20}, {0x20, 0xc0, 0x30}, {0x30, 0x40, 0xe0}};
constexpr Rgb kPlayerColour{0xf0, 0xf0, 0x40};

// The default aware range: 18 x 14 tiles a floor, eight floors above
// ground, the centre the seventh tile of the ninth column.
constexpr int kWindowRows = 14;
constexpr int kWindowTiles = 18 * kWindowRows;
constexpr int kCentreIndex = 8 * kWindowRows + 6;
constexpr int kSurfaceTiles = 8 * kWindowTiles;

std::string groundsDat(uint16_t clientVersion)
{
    const auto ground = [] { return DatRecord().attr(0).u16(150).group(DatGroup{}); };
    return DatWriter(DatLayout{.clientVersion = clientVersion})
        .item(ground())
        .item(ground())
        .item(ground())
        .creature(DatRecord().group(DatGroup{.patternX = 4}))
        .bytes();
}

std::string groundsSpr()
{
    SprWriter sprites(false, false);
    for (const auto& [r, g, b] : kGroundColours)
        sprites.sprite(solidSprite(32, r, g, b));
    const auto& [r, g, b] = kPlayerColour;
    for (int direction = 0; direction < 4; ++direction)
        sprites.sprite(solidSprite(32, r, g, b));
    return sprites.bytes();
}

// At (100, 100, 7), floor 7 read column by column: the player on the first
// ground at the centre, the second ground south of it (the next row), the
// third east of it (the next column); every other tile empty.
void mapDescription(ServerMessageWriter& server, uint32_t playerId)
{
    server.u8(0x64).position(100, 100, 7).emptyTiles(kCentreIndex);
    server.u16(kFirstGround).u16(0x61).u32(0).u32(playerId).u8(0).string("Aldric");
    // Health, direction, outfit (look 1, colours), light, speed, skull,
    // shield, unpassable.
    server.u8(100).u8(2).u8(1).u32(0).u8(0).u8(215).u16(220).u8(0).u8(0).u8(0).tileEnd();
    server.u16(kFirstGround + 1).tileEnd(kWindowRows - 2);
    server.u16(kFirstGround + 2).tileEnd();
    server.emptyTiles(kSurfaceTiles - kCentreIndex - kWindowRows - 1);
}

class ProgramMapScreenshot : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "the program's window needs an X server (DISPLAY)";
    }
};

TEST_F(ProgramMapScreenshot, theDescribedGroundsShowInsideTheirTileSquares)
{
    const GameProfile& profile = GameProfiles::named("1098");
    const TestRsaKey key = generateTestRsaKey(1024);
    ServerMessageWriter server(profile);
    const ServerMessageWriter::LoginAnswer answer;
    server.loginAnswer(answer).enterGame();
    mapDescription(server, answer.playerId);
    GamePeer peer(profile.framing());
    peer.run(GamePeerScript().expectLogin({profile, &key, key.size()}).send(server.takeFirstMessage()));

    const std::vector<int> features(profile.features.begin(), profile.features.end());
    TemporaryDirectory workDirectory;
    workDirectory.writeFile("config.ini", "[graphics]\nrenderBackend = gl\n");
    workDirectory.writeFile("data/setup.zbml", "game\n  sprite-size: 32\n");
    workDirectory.writeFile("things/grounds.dat", groundsDat(profile.clientVersion));
    workDirectory.writeFile("things/grounds.spr", groundsSpr());
    std::filesystem::create_directory(workDirectory.path() / "out");
    // The map follows the player, as a game screen does; the tile squares
    // are printed once the description is in, the screenshot taken at the
    // next second's count of frames.
    workDirectory.writeFile("init.lua",
        fmt::format(R"(
        local function say(text) io.stdout:write(text, '\n') io.stdout:flush() end
        local workDir = g_resources.getWorkDir()
        if workDir:sub(-1) ~= '/' then workDir = workDir .. '/' end
        g_resources.setWriteDir(workDir .. 'out')
        g_game.setProtocolVersion({1})
        g_game.setClientVersion({1})
        g_things.loadDat('/things/grounds')
        g_sprites.loadSpr('/things/grounds')
        for _, feature in ipairs({{{2}}}) do g_game.enableFeature(feature) end
        g_crypt.rsaSetPublicKey('{3}', '{4}')
        local map = UIMap.create()
        map:setId('gameMapPanel')
        g_ui.getRootWidget():addChild(map)
        map:setRect({{ x = 0, y = 0, width = 482, height = 354 }})
        function g_game.onConnectionError(message, code) say('connection error ' .. code) end
        local described = false
        function g_game.onGameStart() map:followCreature(g_game.getLocalPlayer()) end
        function g_game.onMapDescription() described = true end
        local shot = false
        g_app.onFps = function()
            if shot then g_app.exit() return end
            if not described then return end
            for _, p in ipairs({{ {{x = 100, y = 101}}, {{x = 101, y = 100}}, {{x = 100, y = 100}} }}) do
                local r = map:getTileRect({{x = p.x, y = p.y, z = 7}})
                say(string.format('tile %d %d %d %d', r.x, r.y, r.width, r.height))
            end
            g_app.doScreenshot('')
            shot = true
        end
        g_game.loginWorld('wanderer', 'correct horse', 'Morvane', '127.0.0.1', {0}, 'Aldric', '', '', '')
        g_dispatcher.scheduleEvent(function() say('timed out') g_app.exit() end, 10000)
    )",
            peer.port(), profile.clientVersion, fmt::join(features, ", "), key.modulus, key.publicExponent));
    const std::string program = zembraExecutable().string();
    const X11ServerLock serverLock;
    const ProgramRun run = runProgram(program, {program}, workDirectory.path());
    ASSERT_EQ(run.exitStatus, 0) << run.output << run.errors;
    ASSERT_EQ(run.output.find("timed out"), std::string::npos) << run.output << run.errors;

    const std::string bytes = readFileContents(workDirectory.path() / "out" / "screenshot.png");
    const ImagePtr image = Image::loadFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ASSERT_NE(image, nullptr) << run.output;
    const auto colourAt = [&image](int x, int y) {
        const uint8_t* rgba =
            image->getPixelData() + (static_cast<size_t>(y) * static_cast<size_t>(image->getSize().width) + static_cast<size_t>(x)) * 4;
        return Rgb(rgba[0], rgba[1], rgba[2]);
    };
    // Each square shows its ground (or the player) at its centre and next
    // to its lower corners (the player's health bar lies over its top).
    const Rgb expected[] = {kGroundColours[1], kGroundColours[2], kPlayerColour};
    std::istringstream lines(withoutVulkanProbeLines(run.output));
    std::string word;
    int tiles = 0;
    for (const Rgb& colour : expected) {
        int x = 0, y = 0, width = 0, height = 0;
        while (lines >> word && word != "tile") {}
        ASSERT_TRUE(lines >> x >> y >> width >> height) << run.output;
        SCOPED_TRACE(fmt::format("the square at {}, {} ({} x {})", x, y, width, height));
        ASSERT_GT(width, 2);
        EXPECT_EQ(colourAt(x + width / 2, y + height / 2), colour);
        EXPECT_EQ(colourAt(x + 1, y + height - 2), colour);
        EXPECT_EQ(colourAt(x + width - 2, y + height - 2), colour);
        ++tiles;
    }
    EXPECT_EQ(tiles, 3);
    EXPECT_TRUE(peer.login());
}

} // namespace
} // namespace mapscreenshotprogram
