/*
 * Checks the global g_things: lookups by id and category, searches by attribute, market names,
 * races, loading a dat file, and terminate. Tests hand it dat bytes in one of two ways: straight
 * through readDat, or as a real file under work/ that loadDat then opens by its virtual path.
 * Items written by the tests get ids from 100 upward, so the first record is item 100 and the
 * second item 101. Where a failure is expected to be reported, a LogCapture opened just before the
 * call collects the lines to compare.
 */
#include "assettest.h"

#include <client/assets/thingattr.h>
#include <client/assets/thingtype.h>
#include <framework/core/exception.h>

#include <support/logcapture.h>
#include <support/thrownerror.h>
#include <support/vfsfixture.h>

namespace {

class ThingTypeManagerTest : public AssetTest, public VfsFixture
{};

TEST_F(ThingTypeManagerTest, LookupsOutsideTheTablesLogAndGiveTheNullType)
{
    // A null logged means the lookup must stay silent. Id 0 is silent in the item category and in
    // ThingInvalidCategory, but category 9 is no value of the enum and logs even for id 0.
    const struct
    {
        uint16_t id;
        ThingCategory category;
        const char* logged;
    } cases[] = {
        {0, ThingCategoryItem, nullptr},
        {1, ThingCategoryItem, "ERROR: invalid thing type client id 1 in category 0"},
        {0, ThingInvalidCategory, nullptr},
        {1, ThingInvalidCategory, "ERROR: invalid thing type client id 1 in category 4"},
        {0, static_cast<ThingCategory>(9), "ERROR: invalid thing type client id 0 in category 9"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << row.id << " in " << int{row.category});
        const LogCapture log;
        EXPECT_EQ(g_things.getThingType(row.id, row.category), g_things.getNullThingType());
        EXPECT_TRUE(g_things.getThingType(row.id, row.category)->isNull());
        const ThingType* plain = g_things.getThingTypePtr(row.id, row.category);
        // The raw pointer lookup falls back to the null type only for item id 0. The other rows
        // get nullptr, unlike getThingType, whose result can be dereferenced in every row.
        if (row.category == ThingCategoryItem && row.id == 0)
            EXPECT_EQ(plain, g_things.getNullThingType().get());
        else
            EXPECT_EQ(plain, nullptr);
        // Each row makes three lookups, two through getThingType and one through getThingTypePtr,
        // and each failing one logs its own line. Another lookup added to the loop changes this
        // count.
        const std::vector<std::string> expected =
            row.logged ? std::vector<std::string>(3, row.logged) : std::vector<std::string>{};
        EXPECT_EQ(log.lines(), expected);
    }
    // Asking for a whole table has no null type to fall back on, so a bad category throws instead
    // of logging.
    EXPECT_EQ(errorOf([] { (void)g_things.getThingTypes(ThingInvalidCategory); }), "invalid thing type category 4");
}

TEST_F(ThingTypeManagerTest, FindByAttributeGoesThroughTheCodesBit)
{
    readDat(sampleDat(currentDatLayout()));
    const ThingTypeList stackables = g_things.findThingTypeByAttr(ThingAttrStackable, ThingCategoryItem);
    ASSERT_EQ(stackables.size(), 1u);
    EXPECT_EQ(stackables.front()->getId(), 101);
    EXPECT_EQ(g_things.findThingTypeByAttr(ThingAttrLight, ThingCategoryItem).front()->getId(), 100);
    // A code that no loaded item carries gives an empty list, not an error.
    EXPECT_TRUE(g_things.findThingTypeByAttr(38, ThingCategoryItem).empty());

    const LogCapture log;
    // A bad category also gives an empty list, but it leaves a log line that names id 0, since no
    // id was asked for.
    EXPECT_TRUE(g_things.findThingTypeByAttr(ThingAttrStackable, ThingInvalidCategory).empty());
    EXPECT_TRUE(log.saw("invalid thing type client id 0 in category 4"));
}

TEST_F(ThingTypeManagerTest, TheCyclopediaNameIsTheMarketName)
{
    useGameVersion(860);
    // The market name is the string inside attribute 33. Item 101 has no such attribute, so its
    // name is empty without any log line, while id 5000 lies outside the table and is logged.
    readDat(DatWriter(currentDatLayout())
                .item(DatRecord().attr(33).u16(1).u16(0).u16(0).str("golden helmet").u16(0).u16(0).group(DatGroup{}))
                .item(DatRecord().group(DatGroup{}))
                .bytes());
    EXPECT_EQ(g_things.getCyclopediaItemName(100), "golden helmet");
    EXPECT_EQ(g_things.getCyclopediaItemName(101), "");
    const LogCapture log;
    EXPECT_EQ(g_things.getCyclopediaItemName(5000), "");
    EXPECT_TRUE(log.saw("invalid thing type client id 5000 in category 0"));
}

TEST_F(ThingTypeManagerTest, RacesAreFoundByIdAndByPartOfTheirName)
{
    g_things.setRaces({{.raceId = 35, .name = "Demon"}, {.raceId = 36, .name = "Demon Skeleton"}, {.raceId = 1, .name = "Rat"}});
    EXPECT_EQ(g_things.getRaceData(36).name, "Demon Skeleton");
    // An unknown race id yields an empty race with id 0 rather than an exception, so callers can
    // tell a miss by the id.
    EXPECT_EQ(g_things.getRaceData(99).raceId, 0u);
    EXPECT_EQ(g_things.getRaceData(99).name, "");

    auto names = [](const std::vector<RaceType>& races) {
        std::vector<std::string> found;
        for (const RaceType& race : races)
            found.push_back(race.name);
        return found;
    };
    // The match is a case-sensitive substring search that keeps the order of setRaces. An empty
    // string is part of every name and so returns all three.
    EXPECT_EQ(names(g_things.getRacesByName("Demon")), (std::vector<std::string>{"Demon", "Demon Skeleton"}));
    EXPECT_TRUE(g_things.getRacesByName("demon").empty());
    EXPECT_EQ(names(g_things.getRacesByName("")).size(), 3u);
}

TEST_F(ThingTypeManagerTest, LoadsADatFileOfTheFileSystem)
{
    writeReal("work/things/sample.dat", sampleDat(currentDatLayout()));
    // The .dat extension may be left off or given; both forms reach the same file.
    EXPECT_TRUE(g_things.loadDat("/things/sample"));
    EXPECT_EQ(item(100)->getGroundSpeed(), 150);
    EXPECT_TRUE(g_things.loadDat("/things/sample.dat"));
}

TEST_F(ThingTypeManagerTest, AFailedLoadIsLoggedAndKeepsTheLoadedTypes)
{
    writeReal("work/things/sample.dat", sampleDat(currentDatLayout()));
    // The first 40 bytes make a file that opens but ends too early, so the failure comes while
    // reading and not while opening.
    writeReal("work/things/cut.dat", sampleDat(currentDatLayout()).substr(0, 40));
    ASSERT_TRUE(g_things.loadDat("/things/sample"));
    const ThingTypePtr loaded = item(100);

    for (const char* file : {"/things/cut", "/things/missing"}) {
        SCOPED_TRACE(file);
        const LogCapture log;
        EXPECT_FALSE(g_things.loadDat(file));
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_THAT(log.lines().front(), testing::StartsWith(fmt::format("ERROR: Failed to read dat '{}': ", file)));
        // Compares pointers, not contents: a failed load must not even replace the type by an
        // equal one.
        EXPECT_EQ(item(100), loaded);
        EXPECT_TRUE(g_things.isDatLoaded());
    }
}

TEST_F(ThingTypeManagerTest, TerminateEmptiesTheTables)
{
    readDat(sampleDat(currentDatLayout()));
    const ThingTypePtr held = item(100);
    g_things.terminate();
    EXPECT_EQ(g_things.getNullThingType(), nullptr);
    // Uses at() because the emptied table has no entry 100; operator[] would be undefined
    // behaviour here.
    EXPECT_THROW(g_things.getThingTypes(ThingCategoryItem).at(100), std::out_of_range);
    // A type held elsewhere lives on.
    EXPECT_EQ(held->getGroundSpeed(), 150);
    g_things.init();
    EXPECT_EQ(g_things.getThingTypes(ThingCategoryCreature).size(), 1u);
}

} // namespace
