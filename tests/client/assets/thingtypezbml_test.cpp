// Markup overrides of loaded thing types.

#include "assettest.h"

#include <client/assets/thingtype.h>

#include <support/logcapture.h>
#include <support/luafixture.h>
#include <support/vfsfixture.h>

namespace {

class ThingOverridesTest : public AssetTest, public VfsFixture
{
protected:
    void SetUp() override
    {
        AssetTest::SetUp();
        // Item 100 plain, item 101 a full ground (code 30 is byte 31 from
        // version 1000 on).
        readDat(DatWriter(currentDatLayout()).item(DatRecord().group(DatGroup{})).item(DatRecord().attr(31).group(DatGroup{})).bytes());
    }
    // Writes the text as a real file, replacing that of an earlier call, and loads it by its
    // virtual path without the extension. Returns what loadZbml returns. The thing types are not
    // read again, so overrides from several calls add up.
    bool load(const std::string& text)
    {
        writeReal("work/things/overrides.zbml", text);
        return g_things.loadZbml("/things/overrides");
    }
};

TEST_F(ThingOverridesTest, OpacityImageAndTheFullGroundBitInDocumentOrder)
{
    ASSERT_TRUE(item(101)->isFullGround());
    // Properties are applied from top to bottom, so the second opacity, 0.5, replaces 0.8. The
    // unknown key is skipped without failing the load, and a category with no entries is accepted.
    EXPECT_TRUE(load("items\n"
                     "  100\n"
                     "    opacity: 0.8\n"
                     "    image: /images/custom\n"
                     "    full-ground: false\n"
                     "    opacity: 0.5\n"
                     "    unknown: 7\n"
                     "  101\n"
                     "    full-ground: true\n"
                     "creatures\n"));
    EXPECT_FLOAT_EQ(item(100)->getOpacity(), 0.5f);
    EXPECT_EQ(item(100)->getCustomImage(), "/images/custom");
    // "false" sets the bit and "true" clears it.
    EXPECT_TRUE(item(100)->isFullGround());
    EXPECT_FALSE(item(101)->isFullGround());
}

TEST_F(ThingOverridesTest, ErrorsEndTheLoadAndKeepWhatWasApplied)
{
    // Each row has one mistake, and error is the part of the message that tells it apart. Both
    // 5000 and 50 give the same message: one lies past the end of the table, the other below 100,
    // where the items begin.
    const struct
    {
        const char* name;
        const char* text;
        const char* error;
    } cases[] = {
        {"a singular category", "item\n  100\n    opacity: 0.3\n", "not a valid thing category"},
        {"an id that is no number", "items\n  10x\n    opacity: 0.3\n",
            "failed to cast value of type 'class std::basic_string<char,struct std::char_traits<char>,class std::allocator<char> >' to "
            "type 'unsigned short'"},
        {"an id beyond the table", "items\n  5000\n", "thing not found"},
        {"an unused id", "items\n  50\n", "thing not found"},
        {"a value that does not convert", "items\n  100\n    opacity: high\n", "failed to cast node value 'high' to type 'float'"},
        {"a flag that is no bool", "items\n  100\n    full-ground: yes\n", "failed to cast node value 'yes' to type 'bool'"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const LogCapture log;
        EXPECT_FALSE(load(row.text));
        // Has to stop the test here, because back() on an empty vector is undefined behaviour.
        ASSERT_FALSE(log.lines().empty());
        EXPECT_THAT(log.lines().back(), testing::StartsWith("ERROR: Failed to read dat zbml '/things/overrides': "));
        EXPECT_THAT(log.lines().back(), testing::HasSubstr(row.error));
    }
    // The shared null type stays as it was.
    EXPECT_FLOAT_EQ(g_things.getNullThingType()->getOpacity(), 1.0f);

    // Nothing is rolled back: item 100 comes before the bad id and keeps its 0.3 although the load
    // as a whole fails.
    EXPECT_FALSE(load("items\n  100\n    opacity: 0.3\n  5000\n"));
    EXPECT_FLOAT_EQ(item(100)->getOpacity(), 0.3f);
}

// Runs the same overrides through the script interface. It does not derive from AssetTest, so it
// has to start and end g_things and set the game version itself.
class ThingOverridesApiTest : public LuaFixture, public VfsFixture
{
protected:
    ThingOverridesApiTest() : LuaFixture(LuaApi::Client) {}
    void SetUp() override
    {
        LuaFixture::SetUp();
        g_things.init();
        useGameVersion(1100);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the thing types go first and the script environment last.
        g_things.terminate();
        useGameVersion(0);
        LuaFixture::TearDown();
    }
};

TEST_F(ThingOverridesApiTest, ScriptsLoadOverrides)
{
    writeReal("work/things/sample.dat", sampleDat(currentDatLayout()));
    writeReal("work/things/overrides.zbml", "items\n  101\n    full-ground: false\n");
    writeReal("work/things/bad.zbml", "item\n  101\n    full-ground: false\n");
    run("g_things.loadDat('/things/sample')");
    // text gives the script's result as a string, so booleans are compared as words. Item 101
    // starts without the bit, which lets the next check show that the override changed it.
    EXPECT_EQ(text("g_things.getThingType(101, 0):isFullGround()"), "false");
    EXPECT_EQ(text("g_things.loadZbml('/things/overrides')"), "true");
    EXPECT_EQ(text("g_things.getThingType(101, 0):isFullGround()"), "true");
    // Opened only after the successful load, so the captured line can come only from the bad file
    // with its singular category.
    const LogCapture log;
    EXPECT_EQ(text("g_things.loadZbml('/things/bad')"), "false");
    EXPECT_TRUE(log.saw("not a valid thing category"));
}

} // namespace
