/*
 * Checks the settings that readIni takes from ini text, and the rewriting of the renderBackend
 * entry, first as a pure text function and then on a real file. Reading starts from the defaults
 * and changes only what it can use, so bad values and bad lines leave the rest intact. The file
 * version reports its outcome as an IniRewrite value and has to leave the old file as it was when
 * it fails.
 */
#include "zbmltestutil.h"

#include <support/logcapture.h>

#include <framework/resources/graphicssettings.h>

#include <support/temporarydirectory.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

TEST(GraphicsSettings, DefaultsBeforeAnyFile)
{
    const GraphicsSettings settings;
    EXPECT_EQ(settings.maxAtlasSize, 8192);
    EXPECT_EQ(settings.mapAtlasSize, 0);
    EXPECT_EQ(settings.foregroundAtlasSize, 2048);
    EXPECT_EQ(settings.renderBackend, "gl");
    EXPECT_EQ(settings.widgetFont, "");
    EXPECT_EQ(settings.staticTextFont, "");
    EXPECT_EQ(settings.animatedTextFont, "");
    EXPECT_EQ(settings.creatureTextFont, "");
}

// One ini text and the three sizes expected after reading it; the text also serves as the trace
// label.
struct SizeCase
{
    const char* ini;
    uint16_t maxAtlas;
    uint16_t mapAtlas;
    uint16_t foregroundAtlas;
};

TEST(GraphicsSettings, ReadsAtlasSizes)
{
    // The sizes follow different rules. A maxAtlasSize of 1024 is raised to 2048, while a
    // foregroundAtlasSize of 512 is taken as it is, and a mapAtlasSize of 0 is a valid value.
    // Words, negative numbers and numbers beyond 16 bits keep the default, as does a key in
    // another section.
    const SizeCase cases[] = {
        {"", 8192, 0, 2048},
        {"[graphics]\nmaxAtlasSize = 1024", 2048, 0, 2048},
        {"[graphics]\nmaxAtlasSize = 4096\nmapAtlasSize = 0\nforegroundAtlasSize = 1024", 4096, 0, 1024},
        {"[graphics]\nmapAtlasSize = 16384\nforegroundAtlasSize = 512", 8192, 16384, 512},
        {"[graphics]\nmaxAtlasSize = huge\nmapAtlasSize = none", 8192, 0, 2048},
        {"[other]\nmaxAtlasSize = 4096", 8192, 0, 2048},
        {"[graphics]\nmaxAtlasSize = 70000\nmapAtlasSize = -1", 8192, 0, 2048},
    };
    for (const SizeCase& row : cases) {
        SCOPED_TRACE(row.ini);
        GraphicsSettings settings;
        // True even for the rows with unusable values: these do not make the reading as a whole
        // fail.
        EXPECT_TRUE(settings.readIni(row.ini));
        EXPECT_EQ(settings.maxAtlasSize, row.maxAtlas);
        EXPECT_EQ(settings.mapAtlasSize, row.mapAtlas);
        EXPECT_EQ(settings.foregroundAtlasSize, row.foregroundAtlas);
    }
}

TEST(GraphicsSettings, OutOfRangeSizesAreRefusedWithAWarning)
{
    LogCapture log;
    GraphicsSettings settings;
    // 65536 is one more than a uint16_t can hold and would wrap to 0 if it were simply narrowed.
    settings.readIni("[graphics]\nmaxAtlasSize = 65536");
    EXPECT_EQ(settings.maxAtlasSize, 8192);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"WARNING: [config] maxAtlasSize = 65536 is out of range; keeping 8192"});
}

// Font texts are stored as written; "DejaVuSans.ttf:14" is not split here.
TEST(GraphicsSettings, ReadsBackendAndFonts)
{
    GraphicsSettings settings;
    EXPECT_TRUE(settings.readIni("; written by hand\n[graphics]\nrenderBackend = vulkan\n\n[font]\nwidget = verdana-11px\n"
                                 "static-text = DejaVuSans.ttf:14\nanimated-text = a\ncreature-text = c\n"));
    EXPECT_EQ(settings.renderBackend, "vulkan");
    EXPECT_EQ(settings.widgetFont, "verdana-11px");
    EXPECT_EQ(settings.staticTextFont, "DejaVuSans.ttf:14");
    EXPECT_EQ(settings.animatedTextFont, "a");
    EXPECT_EQ(settings.creatureTextFont, "c");
}

// The malformed line sits between two good entries, so both the one before and the one after it
// must survive.
TEST(GraphicsSettings, KeepsWhatCanBeReadAroundABadLine)
{
    GraphicsSettings settings;
    EXPECT_TRUE(settings.readIni("[graphics]\nmaxAtlasSize = 4096\nthis line is no entry\nrenderBackend = vulkan"));
    EXPECT_EQ(settings.maxAtlasSize, 4096);
    EXPECT_EQ(settings.renderBackend, "vulkan");
}

// An input text and backend with the exact text expected back, line breaks included.
struct RewriteCase
{
    const char* name;
    const char* before;
    const char* backend;
    const char* after;
};

TEST(GraphicsSettings, RewritesTheBackendLine)
{
    // Existing renderBackend lines are replaced where they stand, whatever their section, and lose
    // their indentation and trailing comment. Only when there is none is a line added, directly
    // below the last [graphics] header, or at the end with a new header if that is missing too.
    // The result ends in a line break even where the input did not.
    const RewriteCase cases[] = {
        {"added below the header", "[graphics]\nmaxAtlasSize = 4096\n", "vulkan",
            "[graphics]\nrenderBackend = vulkan\nmaxAtlasSize = 4096\n"},
        {"replaced in place", "[graphics]\nrenderBackend = gl\nmaxAtlasSize = 4096", "vulkan",
            "[graphics]\nrenderBackend = vulkan\nmaxAtlasSize = 4096\n"},
        {"indented line with a comment", "[graphics]\n  renderBackend=gl ; old\n", "vulkan", "[graphics]\nrenderBackend = vulkan\n"},
        {"no graphics section", "[font]\nwidget = x\n", "vulkan", "[font]\nwidget = x\n[graphics]\nrenderBackend = vulkan\n"},
        {"empty file", "", "gl", "[graphics]\nrenderBackend = gl\n"},
        {"below the last header", "[graphics]\na = 1\n[graphics]\nb = 2\n", "gl",
            "[graphics]\na = 1\n[graphics]\nrenderBackend = gl\nb = 2\n"},
        {"every such line in any section", "[font]\nrenderBackend = x\n[graphics]\nrenderBackend = y\n", "gl",
            "[font]\nrenderBackend = gl\n[graphics]\nrenderBackend = gl\n"},
        {"other lines keep their blanks", "  [graphics]\n\tkey = 1\n", "gl", "  [graphics]\nrenderBackend = gl\n\tkey = 1\n"},
    };
    for (const RewriteCase& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(withRenderBackend(row.before, row.backend), row.after);
    }
}

// Gives each test its own folder, so the file and anything written beside it can be checked
// without interference.
class IniFileTest : public ::testing::Test
{
protected:
    std::filesystem::path path() const { return m_directory / "config.ini"; }

    void write(const std::string& text) const { m_directory.writeFile("config.ini", text); }

    // Opened in binary mode so that the comparison sees the bytes as stored, without translated
    // line ends.
    std::string read() const
    {
        std::ifstream in(path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    TemporaryDirectory m_directory;
};

TEST_F(IniFileTest, RewriteReplacesTheFileWhole)
{
    write("[graphics]\nmaxAtlasSize = 4096\n");
    // Sets owner-only access beforehand, so a replacement file created with ordinary default
    // permissions would be noticed below.
    std::filesystem::permissions(path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(rewriteRenderBackend(path(), "vulkan"), IniRewrite::Written);
    EXPECT_EQ(read(), "[graphics]\nrenderBackend = vulkan\nmaxAtlasSize = 4096\n");
    EXPECT_EQ(std::filesystem::status(path()).permissions(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // Nothing is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_directory.path()), {}), 1);
}

TEST_F(IniFileTest, MissingFileIsNotCreated)
{
    // The rewrite only changes a file that exists; it reports the failure to open instead of
    // creating one with a lone [graphics] section.
    EXPECT_EQ(rewriteRenderBackend(path(), "vulkan"), IniRewrite::CannotOpen);
    EXPECT_FALSE(std::filesystem::exists(path()));
}

TEST_F(IniFileTest, FailedWriteKeepsTheOldFile)
{
    write("[graphics]\nrenderBackend = gl\n");
    // A folder where the temporary file would go: no one can write there.
    std::filesystem::create_directory(m_directory / "config.ini.tmp");
    // The failure has to come up before the original is touched, which is why its content is
    // compared afterwards.
    EXPECT_EQ(rewriteRenderBackend(path(), "vulkan"), IniRewrite::CannotWrite);
    EXPECT_EQ(read(), "[graphics]\nrenderBackend = gl\n");
}

}
