// The minimap file: what a save writes byte by byte, what a load gives back,
// how broken files are refused, and a save that fails half way.

#include <client/map/minimap/minimap.h>
#include <framework/core/position.h>

#include <support/logcapture.h>
#include <support/scopedfilesizelimit.h>
#include <support/vfsfixture.h>
#include <support/zbmmbuilder.h>

#include <gtest/gtest.h>

#include <zlib.h>

#include <random>
#include <string>
#include <vector>

namespace {

using TileBytes = std::vector<uint8_t>;

// The 12288 bytes of the minimap's block of the position.
TileBytes minimapBlockBytes(const Position& position)
{
    // getBlock() creates a missing block, so asking for a position without one yields default
    // tiles instead of failing. Tests that care whether the block exists have to call hasBlock()
    // first.
    const MinimapBlockPtr block = g_minimap.getBlock(position);
    return TileBytes(block->bytes(), block->bytes() + MinimapBlock::kByteSize);
}

TileBytes defaultTileBytes()
{
    // Three bytes per tile and 64 * 64 tiles make the 12288 bytes of a block, all with the values
    // of an unknown tile.
    TileBytes tiles;
    for (size_t tile = 0; tile < MinimapBlock::kTileCount; ++tile)
        tiles.insert(tiles.end(), {0, 255, 10});
    return tiles;
}

class ZbmmFileTest : public testing::Test, public VfsFixture
{
protected:
    void SetUp() override { g_minimap.clean(); }
    void TearDown() override
    {
        g_minimap.clean();
        // One test lowers the limit to 2 on the global minimap; without the reset, later loads of
        // more blocks would be refused.
        g_minimap.setLoadBlockLimit(Minimap::kDefaultLoadBlockLimit);
    }

    bool loadBytes(const std::string& bytes)
    {
        // The real file goes into the work directory, which the load then sees as the root. Each
        // call overwrites the last file.
        writeReal("work/minimap.zbmm", bytes);
        return g_minimap.loadZbmm("/minimap.zbmm");
    }
};

TEST_F(ZbmmFileTest, SavingThenLoadingGivesBackEveryBlockThatHoldsData)
{
    // The first two updates share a block; 0, 0, 0 and 65534, 65534, 15 are the corners of the
    // map. The last one writes the default values, and its block must be saved all the same: what
    // counts is that a tile was written, not that it differs.
    const std::vector<std::pair<Position, MinimapTile>> updates = {
        {{100, 200, 7}, {5, 119, 15}},
        {{101, 200, 7}, {1, 3, 255}},
        {{0, 0, 0}, {1, 1, 1}},
        {{65534, 65534, 15}, {7, 215, 0}},
        {{640, 64, 8}, {0, 255, 10}},
    };
    for (const auto& [position, tile] : updates)
        g_minimap.updateTile(position, tile);
    // A block without data is not saved.
    g_minimap.getBlock({3000, 3000, 7});
    // The copies are taken before the clean, so that whole blocks can be compared afterwards,
    // untouched tiles included.
    std::vector<TileBytes> saved;
    for (const auto& update : updates)
        saved.push_back(minimapBlockBytes(update.first));

    ASSERT_TRUE(g_minimap.saveZbmm("minimap.zbmm"));
    g_minimap.clean();
    ASSERT_TRUE(g_minimap.loadZbmm("/minimap.zbmm"));

    for (size_t n = 0; n < updates.size(); ++n) {
        SCOPED_TRACE(updates[n].first.toString());
        EXPECT_EQ(g_minimap.getTile(updates[n].first), updates[n].second);
        const MinimapBlockPtr block = g_minimap.getBlock(updates[n].first);
        EXPECT_TRUE(block->hasData());
        EXPECT_TRUE(block->mustUpdate());
        EXPECT_EQ(minimapBlockBytes(updates[n].first), saved[n]);
    }
    EXPECT_FALSE(g_minimap.hasBlock({3000, 3000, 7}));
}

TEST_F(ZbmmFileTest, ALoadedBlockReplacesTheTilesOfABlockHandedOut)
{
    const MinimapBlockPtr held = g_minimap.getBlock({64, 128, 7});
    held->setMustUpdate(false);
    const TileBytes tiles = ZbmmBuilder::patternTiles(2);
    ASSERT_TRUE(loadBytes(ZbmmBuilder().block(64, 128, 7, tiles).end().text()));
    // The same pointer: the load writes into the existing block, so whoever holds it sees the new
    // tiles and finds it due for an update.
    EXPECT_EQ(g_minimap.getBlock({64, 128, 7}), held);
    EXPECT_EQ(TileBytes(held->bytes(), held->bytes() + MinimapBlock::kByteSize), tiles);
    EXPECT_TRUE(held->mustUpdate());
    EXPECT_TRUE(held->hasData());
}

// clean() keeps the memory of the blocks it drops for the next load: a block
// the widget still holds must not be among them, and a reused block comes
// back due for an update whatever it was before.
TEST_F(ZbmmFileTest, ALoadAfterCleanReusesOnlyBlocksNobodyHolds)
{
    g_minimap.updateTile({70, 80, 7}, {1, 30, 15});
    g_minimap.updateTile({200, 80, 7}, {1, 31, 15});
    // This pointer keeps the first block in use through the clean. The second is only touched
    // through a temporary below, so nobody holds it and its memory is free for the load.
    const MinimapBlockPtr held = g_minimap.getBlock({70, 80, 7});
    held->setMustUpdate(false);
    g_minimap.getBlock({200, 80, 7})->setMustUpdate(false);
    const TileBytes heldTiles(held->bytes(), held->bytes() + MinimapBlock::kByteSize);
    g_minimap.clean();

    const TileBytes first = ZbmmBuilder::patternTiles(3);
    const TileBytes second = ZbmmBuilder::patternTiles(4);
    // Two blocks are loaded while only one is free for reuse, so a load that took every dropped
    // block would have to overwrite the held one.
    ASSERT_TRUE(loadBytes(ZbmmBuilder().block(64, 64, 7, first).block(640, 64, 7, second).end().text()));
    for (const auto& [position, tiles] : {std::pair{Position(64, 64, 7), first}, std::pair{Position(640, 64, 7), second}}) {
        SCOPED_TRACE(position.toString());
        const MinimapBlockPtr block = g_minimap.getBlock(position);
        // Although the first loaded block covers the same square as the held one, it must be
        // another object.
        EXPECT_NE(block, held);
        EXPECT_EQ(minimapBlockBytes(position), tiles);
        EXPECT_TRUE(block->mustUpdate());
        EXPECT_TRUE(block->hasData());
    }
    // The held block keeps its old tiles and its cleared flag: the load has touched neither.
    EXPECT_EQ(TileBytes(held->bytes(), held->bytes() + MinimapBlock::kByteSize), heldTiles);
    EXPECT_FALSE(held->mustUpdate());
}

TEST_F(ZbmmFileTest, AnEmptyMinimapSavesTheHeaderAndTheEndRecord)
{
    ASSERT_TRUE(g_minimap.saveZbmm("minimap.zbmm"));
    // The lengths are passed in because the text holds zero bytes. The header takes 22 bytes,
    // which is the 0x16 after the magic, and \x08 is the length of "ZBMM 1.0". With the five 0xff
    // bytes of the end record the file has 27 bytes.
    const std::string expected = std::string("ZBMM\x16\x00\x01\x00\x00\x00\x00\x00\x08\x00ZBMM 1.0", 22) + std::string(5, '\xff');
    EXPECT_EQ(readReal("write/minimap.zbmm"), expected);
}

TEST_F(ZbmmFileTest, ABlockIsSavedAsItsTopLeftTileFloorAndTilesCompressedAtLevel3)
{
    g_minimap.updateTile({130, 70, 7}, {5, 119, 15});
    ASSERT_TRUE(g_minimap.saveZbmm("/minimap.zbmm"));

    TileBytes tiles = defaultTileBytes();
    // Tiles are stored row by row: 130, 70 is column 2 of row 6 in its block, so the index is 6 *
    // 64 + 2 = 386 and its three bytes start at 1158.
    const size_t tile = (70 % 64) * 64 + 130 % 64;
    tiles[tile * 3] = 5;
    tiles[tile * 3 + 1] = 119;
    tiles[tile * 3 + 2] = 15;
    const std::string compressed = ZbmmBuilder::compress(tiles);
    const std::string expected = ZbmmBuilder().block(128, 64, 7, tiles).end().text();
    EXPECT_EQ(readReal("write/minimap.zbmm"), expected);
    // The first record follows the 22-byte header: 128 and 64 as 16-bit values with the low byte
    // first, then the floor in one byte.
    EXPECT_EQ(expected.substr(22, 5), std::string("\x80\x00\x40\x00\x07", 5));
}

TEST_F(ZbmmFileTest, ABrokenFileIsRefusedAndKeepsTheBlocksReadBeforeIt)
{
    const TileBytes goodTiles = ZbmmBuilder::patternTiles(1);
    const Position good{64, 128, 7};
    // A function rather than a shared builder, so that each row starts again from the header and
    // one good block.
    const auto withGoodBlock = [&goodTiles] { return ZbmmBuilder().block(64, 128, 7, goodTiles); };
    const std::string whole = withGoodBlock().end().text();
    // One byte too few and one too many, to test both sides of the exact block size of 12288.
    TileBytes shortTiles = goodTiles;
    shortTiles.pop_back();
    TileBytes longTiles = goodTiles;
    longTiles.push_back(0);
    // zlib's upper limit for compressing 12288 bytes, 12288 + 3 + 13 = 12304. A longer record
    // cannot hold a block compressed in one piece, so its length alone is enough to refuse it.
    const size_t bound = compressBound(ZbmmBuilder::kBlockBytes);

    struct Case
    {
        const char* name;
        std::string bytes;
        bool loads;
        // The error's text after "failed to load ZBMM minimap: "; null when none is logged.
        const char* error;
        bool keepsGoodBlock;
    };
    // The rows follow the file from front to back: header, description, records, end. Broken
    // records come after the good block and stand at 0, 0, 7, which lets the loop check both that
    // earlier blocks stay and that nothing is stored for the broken one. Limits come in pairs,
    // such as a description of 8191 bytes that loads and one of 8192 that does not.
    const Case cases[] = {
        {"another magic", ZbmmBuilder({.magic = "XXXX"}).end().text(), false, "invalid ZBMM file", false},
        {"version 2", ZbmmBuilder({.version = 2}).end().text(), false, "ZBMM version not supported", false},
        {"cut inside the header", whole.substr(0, 9), false, "read failed", false},
        {"cut inside the description", whole.substr(0, 18), false, "read failed", false},
        {"data start past the end", ZbmmBuilder({.dataStart = 200}).end().text(), false, "past the end of the file (27 bytes)", false},
        {"description of 8192 bytes", ZbmmBuilder({.description = std::string(8192, 'a')}).end().text(), false, "more than 8191", false},
        {"a description of 8191 bytes", ZbmmBuilder({.description = std::string(8191, 'a')}).block(64, 128, 7, goodTiles).end().text(),
            true, nullptr, true},
        {"length 0", withGoodBlock().record(0, 0, 7, 0, "").end().text(), false, "does not inflate", true},
        {"length above the bound", withGoodBlock().record(0, 0, 7, static_cast<uint16_t>(bound + 1), std::string(bound + 1, 'x')).end().text(),
            false, "more than 12304", true},
        {"length above the bytes left", withGoodBlock().record(0, 0, 7, 100, std::string(10, 'x')).text(), false, "more than the 10 left",
            true},
        {"inflating to 12287 bytes", withGoodBlock().block(0, 0, 7, shortTiles).end().text(), false, "inflates to 12287 bytes, not 12288",
            true},
        {"inflating to 12289 bytes", withGoodBlock().block(0, 0, 7, longTiles).end().text(), false, "does not end within 12288 bytes",
            true},
        {"no end record", withGoodBlock().text(), false, "read failed", true},
        {"a record on floor 16 ends the blocks", withGoodBlock().block(0, 0, 16, goodTiles).block(0, 0, 7, goodTiles).text(), true, nullptr,
            true},
        // Of tiles a few bytes compress to, a small file would make gigabytes of blocks.
        {"more blocks than one load reads", withGoodBlock().block(128, 128, 7, goodTiles).block(0, 0, 7, goodTiles).end().text(), false,
            "/minimap.zbmm: more than 2 blocks; the block at byte ", true},
    };

    // No row but the last holds more than two blocks.
    g_minimap.setLoadBlockLimit(2);
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Without this the good block of an earlier row would still be there and the check on
        // keepsGoodBlock would prove nothing.
        g_minimap.clean();
        const LogCapture log;
        EXPECT_EQ(loadBytes(row.bytes), row.loads);
        if (row.error) {
            // Exactly one line: a failure is reported once, and reading stops there.
            ASSERT_EQ(log.lines().size(), 1u);
            EXPECT_TRUE(log.lines()[0].starts_with("ERROR: failed to load ZBMM minimap: ")) << log.lines()[0];
            EXPECT_NE(log.lines()[0].find(row.error), std::string::npos) << log.lines()[0];
        } else {
            EXPECT_TRUE(log.lines().empty()) << log.text();
        }
        // A failed load is not rolled back. Blocks read before the error stay in the minimap, so
        // false does not mean that nothing has changed.
        EXPECT_EQ(g_minimap.hasBlock(good), row.keepsGoodBlock);
        if (row.keepsGoodBlock) {
            EXPECT_EQ(minimapBlockBytes(good), goodTiles);
        }
        // The block after a broken one, or on the floor that ends them, is not read.
        EXPECT_FALSE(g_minimap.hasBlock({0, 0, 7}));
    }
}

TEST_F(ZbmmFileTest, AMissingFileIsAnErrorLine)
{
    const LogCapture log;
    EXPECT_FALSE(g_minimap.loadZbmm("/none.zbmm"));
    EXPECT_TRUE(log.saw("ERROR: failed to load ZBMM minimap: unable to open file '/none.zbmm'")) << log.text();
}

TEST_F(ZbmmFileTest, ASaveThatFailsHalfWayLeavesTheOldFileAsItWas)
{
    g_minimap.updateTile({100, 200, 7}, {5, 119, 15});
    ASSERT_TRUE(g_minimap.saveZbmm("minimap.zbmm"));
    // The bytes of the first, complete save; the failed one must leave exactly these.
    const std::string old = readReal("write/minimap.zbmm");

    // Tiles that do not compress make a file far above the limit.
    std::mt19937 random(7);
    // 64 blocks of 12288 random bytes come to 786432 bytes, twelve times the limit of 65536 set
    // below, so the save is bound to run into it. The fixed seed gives the same bytes on every
    // run.
    ZbmmBuilder many;
    for (uint16_t n = 0; n < 64; ++n) {
        TileBytes tiles(ZbmmBuilder::kBlockBytes);
        for (uint8_t& byte : tiles)
            byte = static_cast<uint8_t>(random());
        // A step of 64 columns gives each round a block of its own, from x 0 to 4032.
        many.block(static_cast<uint16_t>(n * 64), 0, 7, tiles);
    }
    // Loaded blocks count as holding data, which is why the next save tries to write all of them.
    ASSERT_TRUE(loadBytes(many.end().text()));

    const LogCapture log;
    {
        // The limit covers only the save; it is lifted again before the files are checked.
        const ScopedFileSizeLimit limit(64 * 1024);
        EXPECT_FALSE(g_minimap.saveZbmm("minimap.zbmm"));
    }
    EXPECT_TRUE(log.saw("ERROR: failed to save ZBMM minimap: ")) << log.text();
    EXPECT_EQ(readReal("write/minimap.zbmm"), old);
    // The save writes to a .tmp name beside the target, and a failed one has to clear it away, as
    // the leftover would be a partial file.
    EXPECT_FALSE(existsReal("write/minimap.zbmm.tmp"));
}

TEST_F(ZbmmFileTest, ANameTheFileSystemRefusesRemovesNothingOutsideTheWriteDirectory)
{
    // This is the name a save to "../outside.zbmm" would use for its temporary file. Tidying up
    // after the failure must not delete it, since the save never created it.
    writeReal("outside.zbmm.tmp", "kept");
    const LogCapture log;
    EXPECT_FALSE(g_minimap.saveZbmm("../outside.zbmm"));
    EXPECT_TRUE(log.saw("ERROR: failed to save ZBMM minimap: failed to create file")) << log.text();
    EXPECT_EQ(readReal("outside.zbmm.tmp"), "kept");
    EXPECT_FALSE(existsReal("outside.zbmm"));
}

} // namespace
