/*
 * Checks how g_textures loads images, keeps them and lets them go, using real files in a work
 * directory and a clock moved by hand. getTexture decodes a file and caches the result, except
 * that a name under /downloads/ is looked up among the downloads first; loadTexture decodes a
 * stream and leaves the cache alone. Animations also enter a list of their own, and removeUnused
 * and clearCache work on both. The manager, clock and resources are global, so the first fixture
 * resets them around each of its tests. The last fixture adds a GL context and drives live reload
 * through the main thread dispatcher.
 */
#include <framework/core/clock.h>
#include <framework/events/eventdispatcher.h>
#include <framework/graphics/gl/animatedtexture.h>
#include <framework/graphics/gl/texture.h>
#include <framework/graphics/gl/texturemanager.h>
#include <framework/graphics/particles/texturemanagersource.h>
#include <framework/resources/resourcemanager.h>

#include <support/glcallrecorder.h>
#include <support/glcontextfixture.h>
#include <support/logcapture.h>
#include <support/pngbuilder.h>
#include <support/vfsfixture.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace {

// Gives a 2x1 opaque image whose two pixels share one red value. The bytes come back as a string
// because files, streams and downloads are all fed from strings here.
std::string stillPng(uint8_t red)
{
    const Bytes pixels = {red, 0, 0, 255, red, 0, 0, 255};
    const Bytes file = PngBuilder::rgbaImage(2, 1, pixels);
    return {file.begin(), file.end()};
}

// One row of one RGBA pixel, unfiltered.
Bytes onePixelRow(uint8_t red)
{
    // The leading 0 is the filter type that starts every PNG row; the four bytes after it are the
    // pixel.
    return {0, red, 0, 0, 255};
}

// A 1x1 animation of the given number of frames, 100 ms each.
std::string animatedPng(uint32_t frames, uint32_t plays)
{
    // Frame 0 travels in the ordinary image data and the later ones in frame data chunks, as APNG
    // lays down. The delay 1/10 is the 100 ms. Red is frame * 50, so three frames have red 0, 50
    // and 100; from frame 6 on the byte wraps.
    PngBuilder builder;
    builder.header(1, 1, 8, 6).animationControl(frames, plays);
    builder.frameControl(1, 1, 0, 0, 1, 10, 0, 0).imageData(onePixelRow(0));
    for (uint32_t frame = 1; frame < frames; ++frame)
        builder.frameControl(1, 1, 0, 0, 1, 10, 0, 0).frameData(onePixelRow(static_cast<uint8_t>(frame * 50)));
    const Bytes file = builder.end().bytes();
    return {file.begin(), file.end()};
}

// g_textures over a work directory of the test's own, on a clock the test
// moves itself.
class TextureManagerTest : public testing::Test, public VfsFixture
{
protected:
    void SetUp() override
    {
        // The clock is shared by the whole test program, so its reading is kept for TearDown
        // before it is set to 0.
        m_savedMicros = g_clock.micros();
        g_clock.setCurrentMicros(0);
        g_textures.clearCache();
    }

    void TearDown() override
    {
        // The lookup set by serveDownloads captures this fixture, so it has to be taken out before
        // the fixture is destroyed.
        g_textures.clearCache();
        g_resources.setDownloadLookup(nullptr);
        g_clock.setCurrentMicros(m_savedMicros);
    }

    // The directory work/images on disk is what the tests address as /images.
    void writeImage(std::string_view name, const std::string& contents) { writeReal("work/images/" + std::string(name), contents); }

    // The clock counts microseconds: 1001 ms becomes 1001000.
    static void setClockMillis(int64_t millis) { g_clock.setCurrentMicros(millis * 1000); }

    // Keys are paths below /downloads/, so "pic.png" answers for "/downloads/pic.png". The map is
    // moved into a member because the lookup reads it long after this call returns. A null result
    // means there is no such download.
    void serveDownloads(std::map<std::string, std::string> downloads)
    {
        m_downloads = std::move(downloads);
        g_resources.setDownloadLookup([this](std::string_view path) -> std::shared_ptr<const std::string> {
            const auto found = m_downloads.find(std::string(path));
            return found != m_downloads.end() ? std::make_shared<const std::string>(found->second) : nullptr;
        });
    }

private:
    int64_t m_savedMicros = 0;
    std::map<std::string, std::string> m_downloads;
};

// The key is the name exactly as asked for, so "/images/a" and "/images/a.png" read the same file
// but make two entries with two textures.
TEST_F(TextureManagerTest, texturesAreCachedByTheNameBeforeItsExtension)
{
    writeImage("a.png", stillPng(255));
    const TexturePtr bare = g_textures.getTexture("/images/a");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->getSize(), Size(2, 1));
    EXPECT_TRUE(bare->isAtlasEligible());
    // SetUp left the clock at 0, yet the load time has to be positive.
    EXPECT_GT(bare->getLoadTime(), 0);
    EXPECT_EQ(g_textures.getTexture("/images/a"), bare);

    const TexturePtr withExtension = g_textures.getTexture("/images/a.png");
    ASSERT_TRUE(withExtension);
    EXPECT_NE(withExtension, bare);
    EXPECT_EQ(g_textures.getCachedCount(), 2u);
}

// Smoothing is not part of the key. The one shared texture is switched to whatever the latest
// getTexture or preload asked for, which every holder of it sees.
TEST_F(TextureManagerTest, aCachedTextureTakesTheSmoothingAskedFor)
{
    writeImage("a.png", stillPng(255));
    const TexturePtr texture = g_textures.getTexture("/images/a", false);
    ASSERT_TRUE(texture);
    EXPECT_FALSE(texture->isSmooth());
    EXPECT_EQ(g_textures.getTexture("/images/a", true), texture);
    EXPECT_TRUE(texture->isSmooth());
    g_textures.preload("/images/a", false);
    EXPECT_FALSE(texture->isSmooth());
}

// A failed load leaves no entry behind, so a file that appears later is found by the next call
// under the same name.
TEST_F(TextureManagerTest, aMissingFileIsLoggedAndTriedAgainNextTime)
{
    {
        const LogCapture log;
        EXPECT_FALSE(g_textures.getTexture("/images/late"));
        EXPECT_TRUE(log.saw("Unable to load texture '/images/late': unable to open file '/images/late.png'"));
    }
    EXPECT_EQ(g_textures.getCachedCount(), 0u);
    writeImage("late.png", stillPng(255));
    EXPECT_TRUE(g_textures.getTexture("/images/late"));
}

TEST_F(TextureManagerTest, filesThatDoNotDecodeAreLoggedAndGiveNoTexture)
{
    struct Case
    {
        const char* name;
        std::string contents;
        std::string logged;
    };
    std::string badCrc = stillPng(255);
    // The 8 byte signature, the 4 byte length, the 4 byte type and 13 bytes of header data put the
    // header's checksum at bytes 29 to 32. Flipping one bit of byte 30 breaks the checksum and
    // nothing else.
    badCrc[30] = static_cast<char>(badCrc[30] ^ 0x40);
    // The JPEG row passes its length, 10, because the literal holds a zero byte at index 4 that
    // would otherwise end the string. Cutting the PNG at 12 keeps the signature and one chunk
    // length.
    const std::vector<Case> cases = {
        {"unknown bytes", "plain text, no image", "Unable to load texture '/images/bad': not a PNG, JPEG or GIF image"},
        {"an empty file", "", "Unable to load texture '/images/bad': not a PNG, JPEG or GIF image"},
        {"a PNG with a broken chunk", badCrc, "/images/bad.png"},
        {"a PNG cut after its signature", stillPng(255).substr(0, 12), "/images/bad.png"},
        {"a JPEG cut after its signature", std::string("\xff\xd8\xff\xe0\x00\x10JFIF", 10), "/images/bad.png"},
        {"a GIF without blocks", "GIF89a", "/images/bad.png"},
    };
    // Every row reuses the same file name, which works only because failures are not cached. The
    // log capture is made anew per row, so a message from an earlier row cannot satisfy a later
    // one.
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        writeImage("bad.png", row.contents);
        const LogCapture log;
        EXPECT_FALSE(g_textures.getTexture("/images/bad"));
        EXPECT_TRUE(log.saw(row.logged)) << log.text();
        EXPECT_EQ(g_textures.getCachedCount(), 0u);
    }
}

TEST_F(TextureManagerTest, downloadsAreDecodedOnEachCallAndNeverCached)
{
    serveDownloads({{"pic.png", stillPng(10)}});
    const TexturePtr first = g_textures.getTexture("/downloads/pic.png");
    const TexturePtr second = g_textures.getTexture("/downloads/pic.png");
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);
    EXPECT_FALSE(first->isAtlasEligible());
    EXPECT_EQ(g_textures.getCachedCount(), 0u);
}

TEST_F(TextureManagerTest, withoutSuchDownloadTheFileIsLoadedAndCached)
{
    // An empty map still installs a lookup, one that answers null for every path, so the manager
    // has to fall back to the file. Unlike a download, that file is cached.
    serveDownloads({});
    writeReal("work/downloads/pic.png", stillPng(10));
    const TexturePtr texture = g_textures.getTexture("/downloads/pic.png");
    ASSERT_TRUE(texture);
    EXPECT_EQ(g_textures.getTexture("/downloads/pic.png"), texture);
    EXPECT_EQ(g_textures.getCachedCount(), 1u);
}

TEST_F(TextureManagerTest, animatedFilesBecomeAnimatedTexturesInTheList)
{
    writeImage("anim.png", animatedPng(3, 2));
    const TexturePtr texture = g_textures.getTexture("/images/anim");
    ASSERT_TRUE(texture);
    // The cast below is unchecked, so the test must stop here if the texture is not an animation.
    ASSERT_TRUE(texture->isAnimatedTexture());
    const auto animated = std::static_pointer_cast<AnimatedTexture>(texture);
    ASSERT_EQ(animated->getFrameCount(), 3u);
    EXPECT_EQ(animated->getDuration(0), 100);
    EXPECT_EQ(animated->getLoopCount(), 2u);
    EXPECT_EQ(animated->getSize(), Size(1, 1));
    // The frames may go to the atlas; the animation never does.
    EXPECT_FALSE(animated->isAtlasEligible());
    EXPECT_TRUE(animated->getFrame(1)->isAtlasEligible());
    EXPECT_EQ(g_textures.getAnimatedCount(), 1u);
}

// The file has animation chunks but a single frame, so there is nothing to advance and it stays
// out of the animated list.
TEST_F(TextureManagerTest, anAnimationOfOneFrameIsAStillTexture)
{
    writeImage("single.png", animatedPng(1, 0));
    const TexturePtr texture = g_textures.getTexture("/images/single");
    ASSERT_TRUE(texture);
    EXPECT_FALSE(texture->isAnimatedTexture());
    EXPECT_EQ(g_textures.getAnimatedCount(), 0u);
}

TEST_F(TextureManagerTest, loadTextureDecodesAStreamWithoutCaching)
{
    std::istringstream png(stillPng(1));
    const TexturePtr texture = g_textures.loadTexture(png);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->getSize(), Size(2, 1));
    EXPECT_FALSE(texture->isAtlasEligible());
    std::istringstream text("not an image");
    EXPECT_FALSE(g_textures.loadTexture(text));
    EXPECT_EQ(g_textures.getCachedCount(), 0u);
}

// With T as the timeout, "old", "held" and "anim" are last used at 1000 and "recent" at 1001. At
// 1000 + T nothing is older than T. At 1001 + T "old" has reached T + 1 and goes, while "recent"
// is at exactly T and stays.
TEST_F(TextureManagerTest, removeUnusedDropsWhatOnlyTheCacheHeldFor25Minutes)
{
    writeImage("old.png", stillPng(1));
    writeImage("held.png", stillPng(2));
    writeImage("recent.png", stillPng(3));
    writeImage("anim.png", animatedPng(2, 0));
    setClockMillis(1000);
    // Weak pointers let the test watch a texture without counting as a user of it; a strong one
    // would keep it in the cache, as "held" shows.
    const std::weak_ptr<Texture> old = g_textures.getTexture("/images/old");
    const TexturePtr held = g_textures.getTexture("/images/held");
    const std::weak_ptr<Texture> animation = g_textures.getTexture("/images/anim");
    setClockMillis(1001);
    g_textures.preload("/images/recent", false);

    // Exactly 25 minutes since "old" was used: it stays.
    setClockMillis(1000 + TextureManager::kUnusedTextureTimeout);
    g_textures.removeUnused();
    EXPECT_EQ(g_textures.getCachedCount(), 4u);

    setClockMillis(1001 + TextureManager::kUnusedTextureTimeout);
    g_textures.removeUnused();
    EXPECT_TRUE(old.expired());
    EXPECT_EQ(g_textures.getTexture("/images/held"), held);
    // Held by both the cache and the animated list: neither drops it.
    EXPECT_FALSE(animation.expired());
    EXPECT_EQ(g_textures.getCachedCount(), 3u);
    EXPECT_EQ(g_textures.getAnimatedCount(), 1u);

    g_textures.clearCache();
    EXPECT_EQ(g_textures.getCachedCount(), 0u);
    EXPECT_EQ(g_textures.getAnimatedCount(), 0u);
    EXPECT_TRUE(animation.expired());
    // With the cache emptied, the test's own pointer is the last one left.
    EXPECT_EQ(held.use_count(), 1);
}

// loadTexture does not cache, so the animated list is the sole owner once the returned pointer is
// gone. Loaded at 0 and checked at the timeout plus 1, it is just old enough to be dropped.
TEST_F(TextureManagerTest, anAnimationOnlyTheListHoldsIsDroppedWhenUnused)
{
    std::istringstream file(animatedPng(2, 0));
    std::weak_ptr<Texture> animation = g_textures.loadTexture(file);
    EXPECT_FALSE(animation.expired());
    EXPECT_EQ(g_textures.getAnimatedCount(), 1u);
    setClockMillis(TextureManager::kUnusedTextureTimeout + 1);
    g_textures.removeUnused();
    EXPECT_TRUE(animation.expired());
    EXPECT_EQ(g_textures.getAnimatedCount(), 0u);
}

TEST_F(TextureManagerTest, particlesTakeTheCachedTexturesAndTheirFrames)
{
    writeImage("spark.png", stillPng(9));
    writeImage("anim.png", animatedPng(3, 0));
    TextureManagerSource source;
    const TexturePtr still = source.getTexture("/images/spark");
    ASSERT_TRUE(still);
    EXPECT_EQ(g_textures.getTexture("/images/spark"), still);
    EXPECT_FALSE(source.asAnimatedTexture(still));
    EXPECT_EQ(source.getSize(still), Size(2, 1));

    const AnimatedTexturePtr animated = source.asAnimatedTexture(source.getTexture("/images/anim"));
    ASSERT_TRUE(animated);
    // The clock has not moved from 0, so the animation still shows its first frame.
    EXPECT_EQ(source.getCurrentFrame(animated), animated->getFrame(0));
}

// Live reload uploads into GL textures, so it needs a context.
class TextureLiveReloadTest : public GlContextFixture, public VfsFixture
{
protected:
    void TearDown() override
    {
        // Textures belong to the GL context, so the manager is ended while the context still
        // exists. The test below has already called terminate itself, so a second call must do no
        // harm.
        g_textures.terminate();
        GlContextFixture::TearDown();
    }
};

TEST_F(TextureLiveReloadTest, aFileChangedOnDiskIsUploadedAgainByOneCycleEvent)
{
    writeReal("work/images/live.png", stillPng(255));
    const TexturePtr texture = g_textures.getTexture("/images/live");
    ASSERT_TRUE(texture);
    texture->uploadPending();
    ASSERT_NE(texture->getGlName(), 0u);
    const int64_t loadTime = texture->getLoadTime();

    // Called twice on purpose: a second cycle event would show up below as a second upload.
    g_textures.liveReload();
    g_textures.liveReload();
    // Made after the first upload, so it counts only what live reload does.
    GlCallRecorder calls;
    // One second forward makes the cycle event due when the dispatcher is polled.
    g_clock.setCurrentMicros(g_clock.micros() + 1'000'000);
    g_mainThreadDispatcher.poll();
    EXPECT_EQ(calls.count("texImage2D"), 0u) << "the file did not change";

    const auto path = writeReal("work/images/live.png", stillPng(7));
    // A time one hour ahead makes the file clearly newer than the load, however coarse the file
    // system's timestamps are.
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() + std::chrono::hours(1));
    g_clock.setCurrentMicros(g_clock.micros() + 1'000'000);
    g_mainThreadDispatcher.poll();
    EXPECT_EQ(calls.count("texImage2D"), 1u);
    EXPECT_GE(texture->getLoadTime(), loadTime);

    // Stopped by terminate: the file, still newer, is not read again.
    g_textures.terminate();
    calls.clear();
    g_clock.setCurrentMicros(g_clock.micros() + 1'000'000);
    g_mainThreadDispatcher.poll();
    EXPECT_EQ(calls.count("texImage2D"), 0u);
}

}
