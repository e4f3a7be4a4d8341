// Classic and CWM sprite files: their headers, the run decoding, the slots
// shared by the reading threads, and the sprite scale.

#include "assettest.h"

#include <client/assets/spritemanager.h>
#include <framework/app/graphicalapplication.h>
#include <framework/graphics/image/image.h>
#include <framework/resources/gameconfig.h>

#include <support/logcapture.h>
#include <support/luafixture.h>
#include <support/sprwriter.h>
#include <support/vfsfixture.h>

#include <thread>

namespace {

using Zmb::GameSpriteAlphaChannel;
using Zmb::GameWideSpriteIds;

const SpritePixels kRed = solidSprite(32, 255, 0, 0);

// The sprites, the app flag, the sprite size and the game version are all global, so TearDown puts
// each back to its default. The size is rewritten only if a test changed it, since that means
// writing a config file and reading it again.
class SpriteFileTest : public testing::Test, public VfsFixture
{
protected:
    void SetUp() override { useGameVersion(860); }
    void TearDown() override
    {
        g_sprites.unload();
        g_sprites.setScaleFactor(1);
        g_app.setLoadingAsyncTexture(false);
        if (g_gameConfig.getBaseSpriteSize() != 32)
            useSpriteSize(32);
        useGameVersion(0);
    }

    // The size has no setter here: it is written to the setup file, and init() reads it from
    // there.
    void useSpriteSize(int size)
    {
        writeReal("work/data/setup.zbml", fmt::format("game\n  sprite-size: {}\n", size));
        g_gameConfig.init();
    }
    // loadSpr gets the name without its extension, so the file present on disk decides which
    // format is read. If both exist, the CWM file is the one taken.
    bool load(const std::string& name, const std::string& extension, const std::string& bytes)
    {
        writeReal("work/sprites/" + name + "." + extension, bytes);
        return g_sprites.loadSpr("/sprites/" + name);
    }
    static ImagePtr sprite(uint32_t id)
    {
        bool busy = false;
        ImagePtr image = g_sprites.getSpriteImage(id, busy);
        EXPECT_FALSE(busy);
        return image;
    }
};

// One record and what it must decode to. The flag alpha has to reach both the writer and the game
// feature, or the two would disagree on the bytes of a pixel.
struct RunCase
{
    const char* name;
    std::function<void(SprWriter&)> write;
    bool alpha = false;
    // Null: no image.
    const SpritePixels* pixels;
    bool transparent = false;
};

const SpritePixels kFourClear = solidSprite(32, 255, 0, 0, 255, 4, 100);
const SpritePixels kFiveClear = solidSprite(32, 255, 0, 0, 255, 5, 100);
// 32 * 32 is 1024 pixels, so clear pixels from 1020 on are the last four. The record can stop
// before them, and the decoder has to supply them itself.
const SpritePixels kFourClearAtTheEnd = solidSprite(32, 255, 0, 0, 255, 4, 1020);
const SpritePixels kAlmostOpaque = solidSprite(32, 10, 20, 30, 254);
const SpritePixels kClear = solidSprite(32, 0, 0, 0, 0, 1024);
// Copies kClear, so it must stay below it: globals of one file are initialised in the order they
// are written. Ten pixels of 4 bytes are then made opaque red.
const SpritePixels kTenRedThenClear = [] {
    SpritePixels pixels = kClear;
    for (size_t n = 0; n < 10 * 4; n += 4)
        pixels[n] = 255, pixels[n + 3] = 255;
    return pixels;
}();

// Three bytes a pixel, the form of run data without the alpha feature.
std::vector<uint8_t> redBytes(int count)
{
    std::vector<uint8_t> bytes;
    for (int n = 0; n < count; ++n)
        bytes.insert(bytes.end(), {255, 0, 0});
    return bytes;
}

TEST_F(SpriteFileTest, RunsDecodeIntoSprites)
{
    // The broken runs show where decoding stops. A clear run of 2000 passes the 1024 pixels, so
    // the red run after it is lost. A run that claims 5 pixels but carries 2 is dropped whole:
    // even the 2 present are not written, and the 10 before it stay. Of 1100 red pixels the first
    // 1024 are kept.
    const RunCase cases[] = {
        {"opaque red", [](SprWriter& w) { w.sprite(kRed); }, false, &kRed},
        {"an empty entry gives no image", [](SprWriter& w) { w.emptyEntry(); }, false, nullptr},
        {"4 clear pixels", [](SprWriter& w) { w.sprite(kFourClear); }, false, &kFourClear},
        {"5 clear pixels", [](SprWriter& w) { w.sprite(kFiveClear); }, false, &kFiveClear, true},
        {"4 clear pixels never written", [](SprWriter& w) { w.sprite(kFourClearAtTheEnd); }, false, &kFourClearAtTheEnd},
        {"alpha 254 with alpha bytes", [](SprWriter& w) { w.sprite(kAlmostOpaque); }, true, &kAlmostOpaque, true},
        {"a clear run past the image ends it", [](SprWriter& w) { w.record(SprWriter::run(2000, {}, 0) + SprWriter::run(0, redBytes(10), 10)); },
            false, &kClear, true},
        {"run data under 4 bytes", [](SprWriter& w) { w.record("\x01\x02\x03"); }, false, &kClear, true},
        {"coloured pixels past the run data are not written",
            [](SprWriter& w) { w.record(SprWriter::run(0, redBytes(10), 10) + SprWriter::run(0, redBytes(2), 5)); }, false,
            &kTenRedThenClear, true},
        {"pixels past the image are dropped", [](SprWriter& w) { w.record(SprWriter::run(0, redBytes(1100), 1100)); }, false, &kRed},
    };
    for (const RunCase& row : cases) {
        SCOPED_TRACE(row.name);
        // Set anew for each row, so the alpha feature of one case does not leak into the next.
        useGameVersion(860, row.alpha ? std::initializer_list<Zmb::GameFeature>{GameSpriteAlphaChannel} : std::initializer_list<Zmb::GameFeature>{});
        SprWriter writer(false, row.alpha);
        row.write(writer);
        ASSERT_TRUE(load("runs", "spr", writer.bytes()));
        const ImagePtr image = sprite(1);
        if (!row.pixels) {
            EXPECT_EQ(image, nullptr);
            continue;
        }
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->getSize(), Size(32, 32));
        EXPECT_EQ(image->getPixels(), *row.pixels);
        EXPECT_EQ(image->hasTransparentPixel(), row.transparent);
    }
}

TEST_F(SpriteFileTest, TheHeaderAndTheOffsetTable)
{
    // The empty entry in the middle still counts: the count is that of the table, 3, and id 3
    // keeps its place.
    writeReal("work/sprites/sample.spr", SprWriter(false, false, 0xCAFE0001).sprite(kRed).emptyEntry().sprite(kFiveClear).bytes());
    ASSERT_TRUE(g_sprites.loadSpr("/sprites/sample"));
    EXPECT_TRUE(g_sprites.isLoaded());
    EXPECT_EQ(g_sprites.getSprSignature(), 0xCAFE0001u);
    EXPECT_EQ(g_sprites.getSpritesCount(), 3);
    EXPECT_NE(sprite(1), nullptr);
    EXPECT_EQ(sprite(2), nullptr);
    EXPECT_EQ(sprite(3)->getPixels(), kFiveClear);
    // Id 0 and ids past the count read nothing, and log nothing.
    const LogCapture log;
    EXPECT_EQ(sprite(0), nullptr);
    EXPECT_EQ(sprite(4), nullptr);
    EXPECT_TRUE(log.lines().empty());

    // With wide ids the count is 32-bit.
    useGameVersion(1100, {GameWideSpriteIds});
    // The writer's first argument must match the feature. If only 16 bits of the count were read,
    // the offset table would start two bytes early and the sprites would come out wrong.
    ASSERT_TRUE(load("wide", "spr", SprWriter(true, false).sprite(kRed).sprite(kRed).bytes()));
    EXPECT_EQ(g_sprites.getSpritesCount(), 2);
    EXPECT_EQ(sprite(2)->getPixels(), kRed);
}

TEST_F(SpriteFileTest, ABrokenRecordIsLoggedAndTheSlotStaysUsable)
{
    // The count claims four sprites; the table holds one, so the entry of 2
    // is the record's first bytes and points far past the end.
    ASSERT_TRUE(load("broken", "spr", SprWriter(false, false).count(4).sprite(kRed).bytes()));
    const LogCapture log;
    EXPECT_EQ(sprite(2), nullptr);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"ERROR: Failed to get sprite id 2: in file '/sprites/broken.spr': seek failed"});
    // The failed read has to give its slot back. If it stayed taken, this call would answer busy
    // and the helper would fail the test.
    EXPECT_NE(sprite(1), nullptr);
}

TEST_F(SpriteFileTest, LoadFailures)
{
    const LogCapture log;
    // A file that does not exist is a quiet false; one that is there but cannot be read is logged.
    // Three bytes do not even fill the 4-byte signature.
    EXPECT_FALSE(g_sprites.loadSpr("/sprites/none"));
    EXPECT_TRUE(log.lines().empty());
    EXPECT_FALSE(load("cut", "spr", std::string("\x01\x02\x03", 3)));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_THAT(log.lines().front(), testing::StartsWith("ERROR: Failed to load sprites from '/sprites/cut.spr': in file '/sprites/cut.spr': read failed"));
    EXPECT_FALSE(g_sprites.isLoaded());
}

TEST_F(SpriteFileTest, UnloadForgetsTheFile)
{
    ASSERT_TRUE(load("sample", "spr", SprWriter(false, false).sprite(kRed).bytes()));
    g_sprites.unload();
    EXPECT_FALSE(g_sprites.isLoaded());
    EXPECT_EQ(g_sprites.getSprSignature(), 0u);
    EXPECT_EQ(g_sprites.getSpritesCount(), 0);
    EXPECT_EQ(sprite(1), nullptr);
}

TEST_F(SpriteFileTest, TheScaleFactorIsClampedAndEnlargesClassicSprites)
{
    ASSERT_TRUE(load("sample", "spr", SprWriter(false, false).sprite(kRed).bytes()));
    // The factor is held between 1 and 4, and the game config must receive the clamped value, not
    // the given one.
    for (const auto& [given, stored] : {std::pair{7, 4}, {0, 1}, {-3, 1}, {3, 3}}) {
        g_sprites.setScaleFactor(given);
        EXPECT_EQ(g_sprites.getScaleFactor(), stored) << given;
        EXPECT_EQ(g_gameConfig.getSpriteScale(), stored) << given;
    }
    // Set after the file was loaded, yet it applies: the enlarging is done when a sprite is asked
    // for. At factor 2 the 32 pixels become 64.
    g_sprites.setScaleFactor(2);
    EXPECT_EQ(g_gameConfig.getSpriteSize(), 64);
    const ImagePtr scaled = sprite(1);
    ASSERT_NE(scaled, nullptr);
    EXPECT_EQ(scaled->getSize(), Size(64, 64));
    EXPECT_EQ(scaled->getPixels(), solidSprite(64, 255, 0, 0));
    EXPECT_FALSE(scaled->hasTransparentPixel());
}

// CWM files are refused at the default sprite size of 32, so these tests need 64 before they load
// anything. The inherited TearDown sets it back.
class CwmFileTest : public SpriteFileTest
{
protected:
    void SetUp() override
    {
        SpriteFileTest::SetUp();
        useSpriteSize(64);
    }
};

const SpritePixels kGreen64 = solidSprite(64, 0, 200, 0);
const SpritePixels kBlue64 = solidSprite(64, 0, 0, 200, 255, 10, 0);

TEST_F(CwmFileTest, TheIndexNamesTheSpritesAndALaterEntryWins)
{
    ASSERT_TRUE(load("index", "cwm",
        CwmWriter(1, 3).entry("12", spritePng(kGreen64, 64)).entry("7", spritePng(kGreen64, 64)).entry("12", spritePng(kBlue64, 64)).bytes()));
    // The count is neither the highest id, 12, nor the number of different ids, 2. So it does not
    // bound the ids as it does in a classic file: 12 is past it and still gives an image.
    EXPECT_EQ(g_sprites.getSpritesCount(), 3);
    EXPECT_EQ(g_sprites.getSprSignature(), 0u);
    EXPECT_EQ(sprite(12)->getPixels(), kBlue64);
    EXPECT_EQ(sprite(7)->getPixels(), kGreen64);
    EXPECT_EQ(sprite(8), nullptr);
    // CWM images are not enlarged.
    g_sprites.setScaleFactor(2);
    EXPECT_EQ(sprite(7)->getSize(), Size(64, 64));
}

TEST_F(CwmFileTest, RefusedFiles)
{
    // Each file breaks one rule: the version, a count of zero although an entry follows, a name
    // that is no number, and an index larger than the file could hold. 0x10000000 is the 268435456
    // of the message.
    const struct
    {
        const char* name;
        std::string bytes;
        const char* error;
    } cases[] = {
        {"v2", CwmWriter(2, 1).entry("1", spritePng(kGreen64, 64)).bytes(), "ERROR: Invalid CWM file version - /sprites/v2.cwm"},
        {"empty", CwmWriter(1, 0).entry("1", spritePng(kGreen64, 64)).bytes(),
            "ERROR: Failed to load sprites from '/sprites/empty.cwm' - no sprites"},
        {"named", CwmWriter(1, 1).entry("x", spritePng(kGreen64, 64)).bytes(),
            "ERROR: Failed to load sprites from '/sprites/named.cwm': sprite name 'x' is not a number"},
        {"claims", CwmWriter(1, 1).entryCount(0x10000000).bytes(),
            "ERROR: Failed to load sprites from '/sprites/claims.cwm': the index of 268435456 entries does not fit the file"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const LogCapture log;
        EXPECT_FALSE(load(row.name, "cwm", row.bytes));
        EXPECT_EQ(log.lines(), std::vector<std::string>{row.error});
        EXPECT_FALSE(g_sprites.isLoaded());
    }
}

TEST_F(CwmFileTest, AnEntryPastTheFileGivesNoImage)
{
    // An entry that points outside the file does not refuse the load; it costs only its own
    // sprite, and sprite 1 remains readable.
    ASSERT_TRUE(load("far", "cwm", CwmWriter(1, 2).entry("1", spritePng(kGreen64, 64)).entryAt("2", 100, 0xFFFFFF00).bytes()));
    EXPECT_EQ(sprite(2), nullptr);
    EXPECT_NE(sprite(1), nullptr);
}

// Uses the plain fixture to keep the sprite size at 32. The classic file beside it is good, so a
// fallback to it would make the load succeed.
TEST_F(SpriteFileTest, WithTheDefaultSpriteSizeTheCwmFileIsRefusedAndTheClassicOneNotTried)
{
    writeReal("work/sprites/both.spr", SprWriter(false, false).sprite(kRed).bytes());
    const LogCapture log;
    EXPECT_FALSE(load("both", "cwm", CwmWriter(1, 1).entry("1", spritePng(kGreen64, 64)).bytes()));
    EXPECT_EQ(log.lines(), std::vector<std::string>{"ERROR: Change your sprite size to 64x64 or larger for CWM support '/sprites/both.cwm'"});
    EXPECT_FALSE(g_sprites.isLoaded());
}

// Reads from several threads at once, on one slot or a slot each, while the
// streams are reopened under them.
TEST_F(SpriteFileTest, ThreadsShareTheSlotsAndAReopenFreesNothingInUse)
{
    SprWriter writer(false, false);
    // Ids start at 1, so n = 0 becomes id 1: odd ids have five clear pixels and even ids are red,
    // which is what the readers compare with.
    for (int n = 0; n < 50; ++n)
        writer.sprite(n % 2 ? kRed : kFiveClear);
    ASSERT_TRUE(load("many", "spr", writer.bytes()));
    for (const bool async : {false, true}) {
        SCOPED_TRACE(async ? "a stream per worker" : "one cached stream");
        g_app.setLoadingAsyncTexture(async);
        // Reopened after the flag is set, so that the streams match the mode under test.
        g_sprites.openSpriteFiles();
        std::atomic<bool> wrong = false;
        std::atomic<int> busyReplies = 0;
        std::atomic<bool> done = false;
        std::vector<std::thread> readers;
        for (int t = 0; t < 3; ++t) {
            readers.emplace_back([&] {
                for (int round = 0; round < 300; ++round) {
                    for (uint32_t id = 1; id <= 50; ++id) {
                        bool busy = false;
                        const ImagePtr image = g_sprites.getSpriteImage(id, busy);
                        // A busy reply is allowed: it is counted and the reader goes on to the
                        // next id. Only a missing or wrong image without busy is an error,
                        // gathered in one flag over 3 * 300 * 50 reads.
                        if (busy)
                            ++busyReplies;
                        else if (!image || image->getPixels() != (id % 2 ? kFiveClear : kRed))
                            wrong = true;
                    }
                }
            });
        }
        std::thread reopener([&] {
            while (!done)
                g_sprites.openSpriteFiles();
        });
        for (std::thread& reader : readers)
            reader.join();
        // Must come after the readers are joined, so that streams are reopened for as long as
        // anyone reads, and before the join below, which would otherwise never return.
        done = true;
        reopener.join();
        EXPECT_FALSE(wrong);
        // With a single stream the three readers must have met at least once. With a stream per
        // worker no collision is required, so nothing is checked.
        if (!async) {
            EXPECT_GT(busyReplies, 0);
        }
    }
}

class SpritesApiTest : public LuaFixture, public VfsFixture
{
protected:
    SpritesApiTest() : LuaFixture(LuaApi::Client) {}
    void TearDown() override
    {
        g_sprites.unload();
        g_sprites.setScaleFactor(1);
        LuaFixture::TearDown();
    }
};

TEST_F(SpritesApiTest, LoadSprRaisesItsCallback)
{
    writeReal("work/things/sample.spr", SprWriter(false, false).sprite(kRed).sprite(kRed).emptyEntry().bytes());
    // The callback is defined before the load that raises it. It receives the name with the
    // extension, although the script passed it without.
    run(R"(
        loaded = {}
        function g_sprites.onLoadSpr(file) loaded[#loaded + 1] = file end
        result = g_sprites.loadSpr('/things/sample')
    )");
    EXPECT_EQ(text("result"), "true");
    EXPECT_EQ(text("table.concat(loaded, ' ')"), "/things/sample.spr");
    EXPECT_EQ(text("g_sprites.getSpritesCount()"), "3");
    EXPECT_EQ(text("g_sprites.isLoaded()"), "true");
    run("g_sprites.setScaleFactor(9)");
    EXPECT_EQ(text("g_sprites.getScaleFactor()"), "4");
    run("g_sprites.unload()");
    EXPECT_EQ(text("tostring(g_sprites.isLoaded()) .. g_sprites.getSpritesCount()"), "false0");
}

} // namespace
