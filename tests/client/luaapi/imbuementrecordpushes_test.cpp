/*
 * Checks the Lua tables of the imbuement and blessing records, with weight on what happens to
 * items that are null, to slots that are not filled and to numbers that could be taken for
 * booleans.
 */
#include "recordtest.h"

#include <client/protocol/blessdata.h>
#include <client/protocol/blessrecordpushes.h>
#include <client/protocol/imbuementdata.h>
#include <client/protocol/imbuementrecordpushes.h>

namespace {

using ImbuementRecordTest = RecordTest;

// The tier goes out twice, as tier and as type, so both keys read 3 although the record has one
// field.
TEST_F(ImbuementRecordTest, ImbuementRepeatsItsTierAsType)
{
    Imbuement imbuement{.id = 14,
        .name = "Powerful Void",
        .description = "mana leech",
        .group = "Void",
        .tier = 3,
        .imageId = 21,
        .duration = 72000,
        .premiumOnly = true,
        .cost = 50000,
        .successRate = 100,
        .protectionCost = 10000};
    // The second source has a null item. Its table then has no item key at all, while the
    // description stays.
    imbuement.sources = {{makeItem(), "rope belt"}, {nullptr, "silencer claws"}};
    EXPECT_EQ(shown(imbuement),
        table({{"id", "14"}, {"name", quoted("Powerful Void")}, {"description", quoted("mana leech")}, {"group", quoted("Void")},
            {"tier", "3"}, {"type", "3"}, {"imageId", "21"}, {"duration", "72000"}, {"premiumOnly", "true"},
            {"sources", R"({[1]={description="rope belt",item=object},[2]={description="silencer claws"}})"}, {"cost", "50000"},
            {"successRate", "100"}, {"protectionCost", "10000"}}));
}

TEST_F(ImbuementRecordTest, TrackerSlotsSitAtTheirIdPlusOne)
{
    ImbuementTrackerItem tracked{.slot = 1, .totalSlots = 3, .item = makeItem()};
    // Slot ids count from 0 and Lua indices from 1, so ids 0 and 2 land at [1] and [3]. Nothing
    // fills [2], so a script should walk the table with pairs: ipairs would stop at the gap.
    tracked.slots[0] = {.id = 0, .name = "Void", .iconId = 5, .duration = 3600, .state = true};
    tracked.slots[2] = {.id = 2, .name = "Vampirism", .iconId = 6, .duration = -1, .state = false};
    EXPECT_EQ(shown(tracked),
        table({{"slot", "1"}, {"totalSlots", "3"}, {"item", "object"},
            {"slots",
                "{[1]={duration=3600,iconId=5,id=0,name=\"Void\",state=true},"
                "[3]={duration=-1,iconId=6,id=2,name=\"Vampirism\",state=false}}"}}));

    // Without an item the key is missing, but slots is still an empty table.
    EXPECT_EQ(shown(ImbuementTrackerItem()), table({{"slot", "0"}, {"totalSlots", "0"}, {"slots", "{}"}}));
}

TEST_F(ImbuementRecordTest, BlessDialog)
{
    BlessDialogData data{.totalBless = 2,
        .premium = 1,
        .promotion = 0,
        .pvpMinXpLoss = 4,
        .pvpMaxXpLoss = 8,
        .pveExpLoss = 10,
        .equipPvpLoss = 5,
        .equipPveLoss = 6,
        .skull = 3,
        .aol = 1};
    // 0x0100 is 256, a value that would be lost in a single byte.
    data.blesses = {{.blessBitwise = 0x0100, .playerBlessCount = 2, .store = 1}};
    data.logs = {{.timestamp = -5, .colorMessage = 1, .historyMessage = "bought"}};
    EXPECT_EQ(shown(data),
        table(
            {{"totalBless", "2"}, {"blesses", "{[1]={blessBitwise=256,playerBlessCount=2,store=1}}"}, {"premium", "1"}, {"promotion", "0"},
                {"pvpMinXpLoss", "4"}, {"pvpMaxXpLoss", "8"}, {"pveExpLoss", "10"}, {"equipPvpLoss", "5"}, {"equipPveLoss", "6"},
                {"skull", "3"}, {"aol", "1"}, {"logs", R"({[1]={colorMessage=1,historyMessage="bought",timestamp=-5}})"}}));
}

} // namespace
