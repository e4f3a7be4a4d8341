/*
 * Exercises a configuration document from single values up to the manager that owns several of
 * them. The first tests change a Config in memory; the next load and save through a virtual file
 * system laid over real directories; the last go through ConfigManager, which keeps one shared
 * Config per file name. Input is placed with writeReal and results are read back with readReal, so
 * the exact bytes on disk are compared and not just what the same code would read again. A file
 * name has to be bound by a load before a save can succeed.
 */
#include "zbmltestutil.h"

#include <framework/resources/configmanager.h>
#include <framework/resources/resourcemanager.h>
#include <framework/resources/zbmlexception.h>

#include <support/logcapture.h>
#include <support/vfsfixture.h>

#include <gtest/gtest.h>

using zbmltest::describeTree;
using Lines = std::vector<std::string>;

namespace {

ZBMLNodePtr makeTree(std::string_view text)
{
    return zbmltest::parse(text);
}

TEST(Config, ValuesReplaceAndRemove)
{
    ConfigPtr config = Config::create();
    config->setValue("a", "1");
    config->setValue("b", "2");
    config->setValue("a", "3");
    EXPECT_EQ(config->getValue("a"), "3");
    EXPECT_EQ(config->getNodeSize("a"), 0);
    EXPECT_EQ(config->getNode("a")->tag(), "a");
    EXPECT_TRUE(config->exists("b"));

    // Setting an empty string removes the key, so a stored empty value and a missing key read
    // alike.
    config->setValue("a", "");
    EXPECT_FALSE(config->exists("a"));
    EXPECT_EQ(config->getValue("a"), "");
    // One pair of enclosing quotes is taken as syntax and dropped: the eight characters given come
    // back as the six of quoted.
    config->setValue("q", "\"quoted\"");
    EXPECT_EQ(config->getValue("q"), "quoted");

    config->clear();
    EXPECT_FALSE(config->exists("b"));
}

TEST(Config, ListsKeepTheirOrder)
{
    ConfigPtr config = Config::create();
    // The repeated x must survive: a list is a sequence, not a set.
    config->setList("l", {"x", "y", "x"});
    EXPECT_EQ(config->getList("l"), (Lines{"x", "y", "x"}));
    EXPECT_EQ(config->getNodeSize("l"), 3);
    // An empty list removes the key, just as an empty value does.
    config->setList("l", {});
    EXPECT_FALSE(config->exists("l"));
    EXPECT_TRUE(config->getList("missing").empty());
}

TEST(Config, NodesAreCopiedAndMerged)
{
    ConfigPtr config = Config::create();
    ZBMLNodePtr window = makeTree("x: 1\ny: 2");
    config->setNode("window", window);
    // The tree is changed after it was handed over. The stored node still reads 1, which shows
    // that setNode took a copy and that callers may go on using their own tree.
    window->at("x")->setValue("changed");
    EXPECT_EQ(config->getNode("window")->at("x")->value(), "1");
    EXPECT_TRUE(config->getNode("window")->isUnique());

    // Merging works tag by tag: x is untouched, y goes from 2 to 3 in its old place, and z is
    // added at the end.
    config->mergeNode("window", makeTree("y: 3\nz: 4"));
    EXPECT_EQ(describeTree(*config->getNode("window")), (Lines{"x: =1", "y: =3", "z: =4"}));

    // Unlike a merge, setNode drops the former children: x, y and z are gone and w alone remains.
    config->setNode("window", makeTree("w: 5"));
    EXPECT_EQ(describeTree(*config->getNode("window")), (Lines{"w: =5"}));
    EXPECT_EQ(config->getNode("nothing"), nullptr);
}

TEST(Config, UnloadedConfigReadsAndWritesNothing)
{
    ConfigPtr config = Config::create();
    EXPECT_FALSE(config->unload()); // no file name
    EXPECT_FALSE(config->save());
}

// Gives the tests real work and write directories behind the virtual file system. Names passed to
// load start at the virtual root, while writeReal and readReal take paths that name the real
// directory first.
class ConfigFileTest : public testing::Test, public VfsFixture
{};

TEST_F(ConfigFileTest, LoadChangeSaveReload)
{
    // As saved by an earlier run: the write directory is searched last, so the
    // file must not also lie in the work directory.
    writeReal("write/settings.zbml", "volume: 40\nname: \"Ada\"\nrecent\n  - a\n  - b\n");
    ConfigPtr config = Config::create();
    ASSERT_TRUE(config->load("/settings.zbml"));
    EXPECT_EQ(config->getFileName(), "/settings.zbml");
    EXPECT_EQ(config->getValue("volume"), "40");
    EXPECT_EQ(config->getValue("name"), "Ada");
    EXPECT_EQ(config->getList("recent"), (Lines{"a", "b"}));

    config->setValue("volume", "75");
    config->setList("recent", {"c"});
    config->setNode("window", makeTree("size: 800 600\nnotes: |\n  two\n  lines"));
    ASSERT_TRUE(config->save());
    // Saving normalises the text: the quotes around Ada go, since the value does not need them,
    // and the bare list tag gains a colon. The changed volume keeps its place at the top, the new
    // window node comes last, and the multi-line value is written as an indented block.
    EXPECT_EQ(readReal("write/settings.zbml"),
        "volume: 75\nname: Ada\nrecent:\n  - c\nwindow:\n  size: 800 600\n  notes: |\n    two\n    lines\n");

    ConfigPtr reloaded = Config::create();
    ASSERT_TRUE(reloaded->load("/settings.zbml"));
    EXPECT_EQ(reloaded->getValue("volume"), "75");
    EXPECT_EQ(reloaded->getValue("name"), "Ada");
    EXPECT_EQ(reloaded->getList("recent"), (Lines{"c"}));
    ASSERT_NE(reloaded->getNode("window"), nullptr);
    // The block form ends its value with a line break, so the text that went in as two lines comes
    // back with a trailing one.
    EXPECT_EQ(reloaded->getNode("window")->valueAt<std::string>("notes", ""), "two\nlines\n");

    // Unloading clears the name as well as the values, which is why the save below has nowhere to
    // write and answers false.
    EXPECT_TRUE(reloaded->unload());
    EXPECT_EQ(reloaded->getFileName(), "");
    EXPECT_FALSE(reloaded->exists("volume"));
    reloaded->setValue("volume", "1"); // ignored: no document
    EXPECT_FALSE(reloaded->save());
}

TEST_F(ConfigFileTest, MissingFileBindsTheNameForALaterSave)
{
    ConfigPtr config = Config::create();
    // The load fails and says so, yet the name stays bound. Thus a first run can fill in values
    // and save them to a file that did not exist.
    EXPECT_FALSE(config->load("/new.zbml"));
    EXPECT_EQ(config->getFileName(), "/new.zbml");
    config->setValue("k", "v");
    ASSERT_TRUE(config->save());
    EXPECT_EQ(readReal("write/new.zbml"), "k: v\n");
}

TEST_F(ConfigFileTest, UnparsableFileKeepsTheDocument)
{
    writeReal("work/broken.zbml", "a: 1\n\tb: 2\n");
    ConfigPtr config = Config::create();
    config->setValue("kept", "yes");
    LogCapture log;
    EXPECT_FALSE(config->load("/broken.zbml"));
    // A failed parse must not leave a half-read or emptied document: the value set before the load
    // is still there.
    EXPECT_EQ(config->getValue("kept"), "yes");
    EXPECT_EQ(log.lines(),
        (Lines{"ERROR: Unable to parse configuration file 'ZBML error in '/broken.zbml' at line 2: "
               "indentation with tabs are not allowed': "}));
}

TEST_F(ConfigFileTest, GetOrCreateNodeStoresACopyAndSaves)
{
    ConfigPtr config = Config::create();
    // Called for its side effect of binding the name; the file does not exist, so the result is of
    // no interest.
    config->load("/cfg.zbml");
    ZBMLNodePtr defaults = makeTree("width: 10");
    // On the first call the node is absent: the caller's own pointer comes back, a copy goes into
    // the document, and the file is written without a separate save.
    EXPECT_EQ(config->getOrCreateNode("panel", defaults), defaults);
    EXPECT_EQ(readReal("write/cfg.zbml"), "panel:\n  width: 10\n");
    // Now the stored node wins and the new default of 99 is ignored. It is a different object from
    // the first default, so later changes to that one do not reach the configuration.
    ZBMLNodePtr stored = config->getOrCreateNode("panel", makeTree("width: 99"));
    EXPECT_NE(stored, defaults);
    EXPECT_EQ(stored->valueAt<int>("width", 0), 10);
    // With neither a stored node nor a default there is nothing to store, and null is the answer.
    EXPECT_EQ(config->getOrCreateNode("other", nullptr), nullptr);
}

TEST_F(ConfigFileTest, ParseFileReadsThroughTheFileSystem)
{
    // The first line defines w and the second refers to it, so b reads 4. The source recorded for
    // b is the file with the line it stands on, here 2.
    writeReal("work/ui/a.zbui", "&w: 4\nb: $w\n");
    ZBMLDocumentPtr document = ZBMLDocument::parseFile("/ui/a.zbui", {});
    EXPECT_EQ(document->source(), "/ui/a.zbui");
    EXPECT_EQ(document->at("b")->value(), "4");
    EXPECT_EQ(document->at("b")->source(), "/ui/a.zbui:2");

    writeReal("work/empty.zbml", "");
    // Caught by hand because the exact message matters; EXPECT_THROW would check the type alone.
    try {
        ZBMLDocument::parseFile("/empty.zbml", {});
        ADD_FAILURE() << "an empty file parsed";
    } catch (const ZBMLException& e) {
        EXPECT_STREQ(e.what(), "ZBML error in '/empty.zbml': cannot read from input stream");
    }
    EXPECT_THROW(ZBMLDocument::parseFile("/missing.zbml", {}), stdext::exception);
}

// Starts and ends a manager around each test. The file system fixture is a base class, so it is
// built before m_configs and destroyed after it; the terminate in TearDown, which saves the
// settings, therefore still finds its directories.
class ConfigManagerTest : public testing::Test, public VfsFixture
{
protected:
    void SetUp() override { m_configs.init(); }
    void TearDown() override { m_configs.terminate(); }

    ConfigManager m_configs;
};

TEST_F(ConfigManagerTest, LoadAnswersOneConfigPerFile)
{
    writeReal("work/a.zbml", "k: 1\n");
    ConfigPtr first = m_configs.load("/a.zbml");
    ASSERT_NE(first, nullptr);
    // The file changes on disk between the two loads. The second load answers the Config already
    // held without reading again, so k is still 1.
    writeReal("work/a.zbml", "k: 2\n");
    EXPECT_EQ(m_configs.load("/a.zbml"), first);
    EXPECT_EQ(first->getValue("k"), "1");
    EXPECT_EQ(m_configs.get("/a.zbml"), first);
    // Configs are found by the exact name they were loaded with; without the leading slash there
    // is no match.
    EXPECT_EQ(m_configs.get("a.zbml"), nullptr);

    EXPECT_EQ(m_configs.load("/missing.zbml"), nullptr);
    // A load that failed must leave nothing registered under its name.
    EXPECT_EQ(m_configs.get("/missing.zbml"), nullptr);

    LogCapture log;
    EXPECT_EQ(m_configs.load(""), nullptr);
    EXPECT_EQ(m_configs.loadSettings(""), nullptr);
    EXPECT_EQ(
        log.lines(), (Lines{"ERROR: Must provide a configuration file to load.", "ERROR: Must provide a configuration file to load."}));

    EXPECT_TRUE(m_configs.unload("/a.zbml"));
    EXPECT_EQ(m_configs.get("/a.zbml"), nullptr);
    EXPECT_FALSE(m_configs.unload("/a.zbml"));
    EXPECT_FALSE(m_configs.unload("/never.zbml"));
}

TEST_F(ConfigManagerTest, CreateWritesAnEmptyDocumentForAMissingFile)
{
    ConfigPtr config = m_configs.create("/fresh.zbml");
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->getFileName(), "/fresh.zbml");
    // The new file is written at once, and an empty document comes out as a single line break.
    EXPECT_EQ(readReal("write/fresh.zbml"), "\n");
    EXPECT_EQ(m_configs.get("/fresh.zbml"), config);
    EXPECT_EQ(m_configs.create("/fresh.zbml"), config);
}

// A file that does not parse (say, cut short by a crash) is kept for the user
// to mend or delete; writing an empty document over it would lose it all.
TEST_F(ConfigManagerTest, CreateLeavesAnUnparsableFileAlone)
{
    const std::string broken = "hotkeys:\n  a: 1\n   b: 2\n";
    writeReal("write/hotkeys.zbml", broken);
    LogCapture log;
    EXPECT_EQ(m_configs.create("/hotkeys.zbml"), nullptr);
    EXPECT_EQ(readReal("write/hotkeys.zbml"), broken);
    EXPECT_EQ(m_configs.get("/hotkeys.zbml"), nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("'/hotkeys.zbml' at line 3: must indent every 2 spaces"), std::string::npos);
}

TEST_F(ConfigManagerTest, SettingsAreSavedAtTheEndAndOthersAreNot)
{
    writeReal("work/other.zbml", "x: 1\n");
    // The answer is null because the file is missing, but the manager still installs a settings
    // Config bound to that name, which the next lines fill.
    ConfigPtr settings = m_configs.loadSettings("/settings.zbml");
    EXPECT_EQ(settings, nullptr); // missing file
    ASSERT_NE(m_configs.getSettings(), nullptr);
    EXPECT_EQ(m_configs.getSettings()->getFileName(), "/settings.zbml");
    m_configs.getSettings()->setValue("volume", "10");

    ConfigPtr other = m_configs.load("/other.zbml");
    other->setValue("x", "2");

    // Ending the manager saves the settings and unloads what it holds. The change to the other
    // file is dropped, and the pointer kept here refers to a Config that has lost its name.
    m_configs.terminate();
    EXPECT_EQ(m_configs.getSettings(), nullptr);
    EXPECT_EQ(readReal("write/settings.zbml"), "volume: 10\n");
    EXPECT_FALSE(existsReal("write/other.zbml"));
    EXPECT_EQ(other->getFileName(), "");

    m_configs.init();
    // The settings file exists this time, so the call answers the settings object itself and not
    // null.
    ASSERT_EQ(m_configs.loadSettings("/settings.zbml"), m_configs.getSettings());
    EXPECT_EQ(m_configs.getSettings()->getValue("volume"), "10");
}

TEST_F(ConfigManagerTest, SaveSettingsWritesAtOnce)
{
    m_configs.loadSettings("/s.zbml");
    m_configs.getSettings()->setValue("a", "b");
    m_configs.saveSettings();
    EXPECT_EQ(readReal("write/s.zbml"), "a: b\n");
}

TEST_F(ConfigManagerTest, PublicConfigIsReadFromTheWorkDirectory)
{
    writeReal("work/config.ini", "[graphics]\nmaxAtlasSize = 4096\nrenderBackend = vulkan\n[font]\nwidget = terminus\n");
    m_configs.loadPublicConfig("config.ini");
    EXPECT_EQ(m_configs.getMaxAtlasSize(), 4096);
    // Values the file leaves out keep their defaults: 0 here, 2048 for the foreground and an empty
    // font name.
    EXPECT_EQ(m_configs.getMapAtlasSize(), 0);
    EXPECT_EQ(m_configs.getForegroundAtlasSize(), 2048);
    EXPECT_EQ(m_configs.getRenderBackend(), "vulkan");
    EXPECT_EQ(m_configs.getWidgetFont(), "terminus");
    EXPECT_EQ(m_configs.getStaticTextFont(), "");
}

TEST_F(ConfigManagerTest, MissingPublicConfigKeepsTheDefaults)
{
    LogCapture log;
    m_configs.loadPublicConfig("config.ini");
    EXPECT_EQ(m_configs.getMaxAtlasSize(), 8192);
    EXPECT_EQ(m_configs.getRenderBackend(), "gl");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.lines()[0].starts_with("ERROR: Failed to parse public config 'config.ini': "));
}

TEST_F(ConfigManagerTest, RenderBackendRewritesTheFileItCameFrom)
{
    writeReal("work/config.ini", "[graphics]\nmaxAtlasSize = 4096\n");
    m_configs.loadPublicConfig("config.ini");
    LogCapture log;
    m_configs.setRenderBackend("vulkan");
    EXPECT_EQ(m_configs.getRenderBackend(), "vulkan");
    // The section lacked the key, so a line for it goes in right under the header and the other
    // lines stay as they were.
    EXPECT_EQ(readReal("work/config.ini"), "[graphics]\nrenderBackend = vulkan\nmaxAtlasSize = 4096\n");
    const std::string path = (root() / "work" / "config.ini").string();
    EXPECT_EQ(log.lines(), (Lines{"[config] render backend set to 'vulkan' (" + path + ") - takes effect after a client restart"}));
}

TEST_F(ConfigManagerTest, UnknownRenderBackendIsRefused)
{
    writeReal("work/config.ini", "[graphics]\n");
    LogCapture log;
    // Backend names are compared with case, so the capital V makes this one unknown; neither the
    // value nor the file changes.
    m_configs.setRenderBackend("Vulkan");
    EXPECT_EQ(m_configs.getRenderBackend(), "gl");
    EXPECT_EQ(readReal("work/config.ini"), "[graphics]\n");
    EXPECT_EQ(log.lines(), (Lines{"WARNING: [config] unknown render backend 'Vulkan' - ignoring"}));
}

TEST_F(ConfigManagerTest, RenderBackendWithoutAFileChangesOnlyTheValue)
{
    LogCapture log;
    // No public config was loaded, so the path falls back to config.ini in the work directory. The
    // file is missing and is not created, but the new value still holds for this run.
    m_configs.setRenderBackend("vulkan");
    EXPECT_EQ(m_configs.getRenderBackend(), "vulkan");
    EXPECT_FALSE(existsReal("work/config.ini"));
    const std::string path = workDir() + "config.ini";
    EXPECT_EQ(log.lines(), (Lines{"WARNING: [config] cannot open " + path + " to write the backend"}));
}

}
