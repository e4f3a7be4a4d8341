// Sprite sheets: decoding on first use, cutting sprites, their errors and
// the load states shared by the threads that ask.

#include <client/assets/spriteappearances.h>
#include <framework/graphics/image/image.h>

#include <support/logcapture.h>
#include <support/luafixture.h>
#include <support/sheetwriter.h>
#include <support/vfsfixture.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <barrier>
#include <thread>

namespace {

// The pixels of sprite `offset` of a sheet of the type, cut from the pixels
// the reader makes of the canvas.
std::vector<uint8_t> expectedSprite(const SheetPixels& decoded, int spriteType, int offset)
{
    // A sheet is a square of kSheetSide pixels whose cells run left to right, then down. With
    // 64x64 cells and a side of 384 there are 6 columns, so offset 5 starts at (320, 0), offset 6
    // at (0, 64) and offset 35 at (320, 320).
    const Size size = SpriteSheet::spriteSizeOf(spriteType);
    const int columns = kSheetSide / size.width;
    const int left = offset % columns * size.width;
    const int top = offset / columns * size.height;
    std::vector<uint8_t> pixels;
    for (int y = top; y < top + size.height; ++y) {
        // A pixel takes 4 bytes, hence the factor on both the start and the length. Each turn of
        // the loop skips a whole sheet row, not a cell row.
        const auto row = decoded.begin() + (static_cast<std::ptrdiff_t>(y) * kSheetSide + left) * 4;
        pixels.insert(pixels.end(), row, row + size.width * 4);
    }
    return pixels;
}

// g_spriteAppearances is global and outlives a test, so sheets and path are cleared on both sides;
// a sheet left behind could answer for ids the next test uses.
class SpriteSheetTest : public testing::Test, public VfsFixture
{
protected:
    void SetUp() override
    {
        g_spriteAppearances.unload();
        g_spriteAppearances.setPath("/sheets/");
    }
    void TearDown() override
    {
        g_spriteAppearances.unload();
        g_spriteAppearances.setPath({});
    }

    // The file must be in place before the first sprite is asked for, because registering a sheet
    // does not decode it. The returned pointer is the registered object itself, so a test can
    // follow its load state.
    SpriteSheetPtr addSheet(int first, int last, int type, const std::string& file, const std::string& bytes)
    {
        writeReal("work/sheets/" + file, bytes);
        auto sheet = std::make_shared<SpriteSheet>(first, last, type, file);
        g_spriteAppearances.addSpriteSheet(sheet);
        return sheet;
    }
    // A null image has two meanings that busy tells apart: true asks the caller to come back,
    // false means there is nothing to wait for. Tests that pass no busyOut use one thread, so
    // there a busy reply is a failure.
    static ImagePtr sprite(int id, bool* busyOut = nullptr)
    {
        bool busy = false;
        ImagePtr image = g_spriteAppearances.getSpriteImage(id, busy);
        if (busyOut)
            *busyOut = busy;
        else
            EXPECT_FALSE(busy) << id;
        return image;
    }
};

TEST_F(SpriteSheetTest, SpritesAreCutRowByRowFromTheDecodedSheet)
{
    const SheetPixels canvas = sheetCanvas(3);
    const SheetPixels decoded = withMagentaCleared(canvas);
    // The range claims 41 ids for 36 cells, so 1036 is still found in this sheet and has to be
    // refused by the cut, not by the lookup.
    addSheet(1000, 1040, 3, "type3.sheet", sheetFile(canvas));

    // The ids sit on the edges of the grid: 1000 is the first cell, 1005 ends the first row, 1006
    // opens the second and 1035 is the last cell.
    for (const int id : {1000, 1005, 1006, 1035}) {
        SCOPED_TRACE(id);
        const ImagePtr image = sprite(id);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->getSize(), Size(64, 64));
        EXPECT_EQ(image->getPixels(), expectedSprite(decoded, 3, id - 1000));
    }
    // The flip: the first BMP row is the sheet's last, so the canvas's top
    // row comes back on top; the magenta pixel is cleared whatever its alpha.
    const ImagePtr first = sprite(1000);
    EXPECT_EQ(std::vector<uint8_t>(first->getPixels().begin(), first->getPixels().begin() + 4), (std::vector<uint8_t>{1, 2, 3, 255}));
    // Pixel (5, 6) of the first cell has 6 * 64 + 5 = 389 pixels before it, so its bytes start at
    // 1556.
    const size_t magenta = (6 * 64 + 5) * 4;
    EXPECT_EQ(std::vector<uint8_t>(first->getPixels().begin() + magenta, first->getPixels().begin() + magenta + 4),
        (std::vector<uint8_t>{0, 0, 0, 0}));

    // Without the catalog's clamp, 1036 lies past the 36 cells.
    const LogCapture log;
    EXPECT_EQ(sprite(1036), nullptr);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"ERROR: Sprite id 1036 is out of bounds for sheet type3.sheet (offset 36, max 36)"});
}

TEST_F(SpriteSheetTest, ATypeOutsideTheTableIsCutAs32By32)
{
    const SheetPixels canvas = sheetCanvas(40);
    // 384 / 32 gives 12 columns and 12 rows, so 144 cells, while the range runs to 200. Id 144 is
    // offset 143, at column 11 and row 11; id 145 is in the range but has no cell.
    addSheet(1, 200, 40, "odd.sheet", sheetFile(canvas));
    EXPECT_EQ(g_spriteAppearances.getSheets().front()->getCapacity(), 144);
    const ImagePtr last = sprite(144);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->getSize(), Size(32, 32));
    EXPECT_EQ(last->getPixels(), expectedSprite(withMagentaCleared(canvas), 40, 143));
    const LogCapture log;
    EXPECT_EQ(sprite(145), nullptr);
    EXPECT_TRUE(log.saw("(offset 144, max 144)"));
}

TEST_F(SpriteSheetTest, MoreThanFourClearPixelsMarkASpriteTransparent)
{
    SheetPixels canvas = sheetCanvas(0);
    // Cell 1 gets 4 clear pixels, cell 2 gets 5, cell 3 one alpha of 254.
    for (int n = 0; n < 9; ++n) {
        // n is also the column inside the cell: cell 1 is cleared at columns 0 to 3, cell 2 at 4
        // to 8, both on sheet row 10. The + 3 below picks the alpha byte.
        const int cell = n < 4 ? 1 : 2;
        canvas[(static_cast<size_t>(10) * kSheetSide + static_cast<size_t>(cell) * 32 + static_cast<size_t>(n)) * 4 + 3] = 0;
    }
    canvas[(static_cast<size_t>(10) * kSheetSide + 3 * 32) * 4 + 3] = 254;
    addSheet(1, 144, 0, "clear.sheet", sheetFile(canvas));
    // Ids start at 1 and cells at 0, so id 2 shows cell 1.
    EXPECT_FALSE(sprite(2)->hasTransparentPixel());
    EXPECT_TRUE(sprite(3)->hasTransparentPixel());
    EXPECT_FALSE(sprite(4)->hasTransparentPixel());
    // The magenta pixel of cell 0 is one clear pixel only.
    EXPECT_FALSE(sprite(1)->hasTransparentPixel());
}

TEST_F(SpriteSheetTest, IdsOutsideEverySheetGiveNothing)
{
    addSheet(10, 45, 3, "a.sheet", sheetFile(sheetCanvas(3)));
    // 9 and 46 touch the range 10 to 45 from either side.
    for (const int id : {0, 9, 46, -1}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(sprite(id), nullptr);
    }
    // An id that no sheet covers must not cost a decode.
    EXPECT_EQ(g_spriteAppearances.getSheets().front()->getLoadState(), SpriteSheet::NotLoaded);
}

// One altered sheet file: the options say how it differs from a good one, and error is the end of
// the log line, after the file name.
struct BrokenSheetCase
{
    const char* name;
    SheetFileOptions options;
    const char* error;
};

TEST_F(SpriteSheetTest, BrokenStreamsAreLoggedAndTriedAgain)
{
    const BrokenSheetCase cases[] = {
        {"pixel offset 123", {.offsetField = 123}, "sprite sheet image offset out of bounds"},
        {"more than one BMP", {.pixelOffset = 123}, "LZMA decompression failed"},
        {"cut before the end marker", {.cutStreamBy = 20}, "LZMA decompression failed"},
        {"ends early but cleanly", {.bmpBytes = 4000}, "sprite sheet image data ends early (4000 bytes)"},
        {"ends before the offset field", {.bmpBytes = 8}, "sprite sheet image data ends early (8 bytes)"},
    };
    const std::string good = sheetFile(sheetCanvas(3));
    for (const BrokenSheetCase& row : cases) {
        SCOPED_TRACE(row.name);
        // Ids 1 and 100 are used again in each case, so the sheets of the case before have to go
        // first.
        g_spriteAppearances.unload();
        // A good sheet decoded first on this thread leaves its bytes in the
        // decoder's buffer: a short one must not hand them out.
        addSheet(1, 36, 3, "good.sheet", good);
        ASSERT_NE(sprite(1), nullptr);
        const SpriteSheetPtr broken = addSheet(100, 135, 3, "broken.sheet", sheetFile(sheetCanvas(3), row.options));
        // The second attempt must log the same line again. That shows the sheet went back to
        // NotLoaded and was really decoded anew; a sheet in the Failed state would stay silent.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const LogCapture log;
            EXPECT_EQ(sprite(100), nullptr);
            EXPECT_EQ(log.lines(), std::vector<std::string>{fmt::format("ERROR: Failed to load single sprite sheet 'broken.sheet': {}", row.error)});
            EXPECT_EQ(broken->getLoadState(), SpriteSheet::NotLoaded);
        }
    }
    // 122 is the header's own size: accepted.
    g_spriteAppearances.unload();
    addSheet(1, 36, 3, "at122.sheet", sheetFile(sheetCanvas(3), {.pixelOffset = 122}));
    EXPECT_NE(sprite(1), nullptr);
}

TEST_F(SpriteSheetTest, AMissingFileFailsOnceAndIsNotTriedAgain)
{
    // Built by hand because addSheet would write the file.
    auto sheet = std::make_shared<SpriteSheet>(1, 36, 3, "missing.sheet");
    g_spriteAppearances.addSpriteSheet(sheet);
    const LogCapture log;
    bool busy = true;
    EXPECT_EQ(sprite(1, &busy), nullptr);
    EXPECT_FALSE(busy);
    EXPECT_EQ(sheet->getLoadState(), SpriteSheet::Failed);
    // Written later, it is not read before the next catalog load.
    writeReal("work/sheets/missing.sheet", sheetFile(sheetCanvas(3)));
    EXPECT_EQ(sprite(1, &busy), nullptr);
    EXPECT_FALSE(busy);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(SpriteSheetTest, OneThreadDecodesWhileTheOtherIsToldToAskAgain)
{
    const std::string bytes = sheetFile(sheetCanvas(3));
    bool sawBusy = false;
    // Whether the threads collide is a matter of timing: one may finish before the other asks. Up
    // to five rounds are played, each with a fresh undecoded sheet, until a busy reply is seen.
    for (int round = 0; round < 5 && !sawBusy; ++round) {
        g_spriteAppearances.unload();
        addSheet(1, 36, 3, "shared.sheet", bytes);
        std::barrier start(2);
        std::atomic<int> busyReplies = 0;
        std::atomic<int> images = 0;
        auto ask = [&](int id) {
            // Both threads wait here, so neither gets a head start on the decoding.
            start.arrive_and_wait();
            for (;;) {
                bool busy = false;
                if (g_spriteAppearances.getSpriteImage(id, busy)) {
                    ++images;
                    return;
                }
                // Null without busy is final, so the thread gives up and images stays below 2,
                // which fails the round instead of looping forever.
                if (!busy)
                    return;
                ++busyReplies;
                std::this_thread::yield();
            }
        };
        std::thread first(ask, 1);
        std::thread second(ask, 36);
        first.join();
        second.join();
        EXPECT_EQ(images, 2);
        sawBusy = busyReplies > 0;
    }
    EXPECT_TRUE(sawBusy);
}

// Drives the same global through its Lua functions. Its sheets are dropped before the Lua fixture
// is torn down.
class SpriteSheetApiTest : public LuaFixture, public VfsFixture
{
protected:
    SpriteSheetApiTest() : LuaFixture(LuaApi::Client) {}
    ImagePtr pngOf(std::string_view file) const
    {
        const std::string bytes = readReal(file);
        return Image::loadFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    void TearDown() override
    {
        g_spriteAppearances.unload();
        g_spriteAppearances.setPath({});
        LuaFixture::TearDown();
    }
};

TEST_F(SpriteSheetApiTest, ScriptsSaveASheetOrASpriteAsPng)
{
    const SheetPixels canvas = sheetCanvas(3);
    writeReal("work/sheets/type3.sheet", sheetFile(canvas));
    g_spriteAppearances.setPath("/sheets/");
    g_spriteAppearances.addSpriteSheet(std::make_shared<SpriteSheet>(1000, 1035, 3, "type3.sheet"));

    run("g_spriteAppearances.saveSheetToFileBySprite(1000, 'sheet.png')");
    const ImagePtr sheet = pngOf("write/sheet.png");
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->getSize(), Size(384, 384));
    EXPECT_EQ(sheet->getPixels(), withMagentaCleared(canvas));

    run("g_spriteAppearances.saveSpriteToFile(1005, 'sprite.png')");
    const ImagePtr sprite = pngOf("write/sprite.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getPixels(), expectedSprite(withMagentaCleared(canvas), 3, 5));

    // Neither id belongs to a sheet, so both calls must return without raising an error in the
    // script or creating a file.
    run("g_spriteAppearances.saveSheetToFileBySprite(0, 'none.png') g_spriteAppearances.saveSpriteToFile(5000, 'none.png')");
    EXPECT_FALSE(existsReal("write/none.png"));
}

} // namespace
