/*
 * Drives g_configs and the documents it hands out from Lua chunks, then checks the outcome through
 * script expressions and through the files found under the write directory. Each test loads or
 * creates its own document, changes it and reads it back. Globals set by one chunk stay visible to
 * the later checks of the same test, while locals end with their chunk.
 */
#include "scriptvfstest.h"

namespace {

using ConfigsApiTest = ScriptVfsTest;

// What a script stores in its settings is what it reads after a restart.
TEST_F(ConfigsApiTest, SettingsSavedAndReadBack)
{
    // The first load returns nil, yet getSettings still gives a document that can be filled and
    // saved.
    run("assert(g_configs.loadSettings('/settings.zbml') == nil)\n"
        "local settings = g_configs.getSettings()\n"
        "settings:setValue('volume', '7')\n"
        "settings:setList('friends', {'ann', 'bob'})\n"
        "settings:setNode('window', {width = '800', height = '600'})\n"
        "g_configs.saveSettings()");
    EXPECT_NE(readReal("write/settings.zbml").find("volume: 7"), std::string::npos) << readReal("write/settings.zbml");

    // Stands in for a restart, so the values read below come from the saved file and not from
    // memory.
    g_configs.terminate();
    g_configs.init();
    run("settings = g_configs.loadSettings('/settings.zbml')");
    EXPECT_EQ(text("settings:getFileName()"), "/settings.zbml");
    EXPECT_EQ(text("settings:getValue('volume')"), "7");
    EXPECT_EQ(text("table.concat(settings:getList('friends'), ',')"), "ann,bob");
    EXPECT_EQ(text("settings:getNode('window').width .. 'x' .. settings:getNode('window').height"), "800x600");
    EXPECT_EQ(text("settings:getNodeSize('window')"), "2");
    EXPECT_EQ(text("settings:exists('volume') and not settings:exists('missing')"), "true");
    run("settings:remove('volume')");
    EXPECT_EQ(text("settings:exists('volume')"), "false");
}

TEST_F(ConfigsApiTest, FurtherDocumentsByFileName)
{
    run("other = g_configs.create('/other.zbml')\n"
        "other:mergeNode('ui', {scale = '2'})\n"
        "kept = other:getOrCreateNode('ui', {scale = '9'})\n"
        "made = other:getOrCreateNode('new', {x = '1'})");
    EXPECT_EQ(text("other:getClassName()"), "Config");
    EXPECT_EQ(text("g_configs.get('/other.zbml') == other"), "true");
    // The node 'ui' exists, so its scale stays '2' and the '9' is ignored; 'new' is missing and
    // takes the given x = '1'. Joined, that is "21".
    EXPECT_EQ(text("kept.scale .. made.x"), "21");
    // getOrCreateNode saved the document as it made the key.
    EXPECT_NE(readReal("write/other.zbml").find("new"), std::string::npos);
    EXPECT_EQ(text("g_configs.unload('/other.zbml')"), "true");
    EXPECT_EQ(text("g_configs.get('/other.zbml')"), "nil");
    EXPECT_EQ(text("g_configs.load('/missing.zbml')"), "nil");
}

TEST_F(ConfigsApiTest, WrongArgumentsAreScriptErrorsAndChangeNothing)
{
    run("config = g_configs.create('/c.zbml')");
    // A string is no list, nil is no node and the number 5 is no Config, so each call fails while
    // its arguments are converted.
    for (const char* code : {"config:setList('k', 'a')", "config:setNode('k', nil)", "Config.getValue(5, 'k')"}) {
        SCOPED_TRACE(code);
        EXPECT_NE(errorOf(code).find("attempt to cast a '"), std::string::npos);
    }
    EXPECT_EQ(text("config:exists('k')"), "false");
    // An empty table is a valid list of length 0.
    run("config:setList('k', {})");
    EXPECT_EQ(text("#config:getList('k')"), "0");
}

}
