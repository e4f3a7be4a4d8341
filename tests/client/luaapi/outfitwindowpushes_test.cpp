/*
 * Checks the outfit window lists, pushed as eight separate values, and a highscore row, whose
 * fields go by position and not by name.
 */
#include "recordtest.h"

#include <client/luaapi/outfitwindowpushes.h>
#include <client/protocol/highscoredata.h>
#include <client/protocol/outfitwindowdata.h>

namespace {

using OutfitWindowTest = RecordTest;

TEST_F(OutfitWindowTest, ListsAreEightArguments)
{
    OutfitWindowLists lists;
    lists.outfits = {{128, "Citizen", 3, 0, 0xffffffffu}};
    lists.mounts = {{368, "Widow Queen", 1}};
    lists.familiars = {{992, "Skullfrost"}};
    lists.shaders = {{1, "Rainbow"}, {2, "Ghost"}};
    // The second value is the mount creature, nil here yet still counted. Unlike isCurrent in the
    // cyclopedia, 0xffffffff stays 4294967295.
    EXPECT_EQ(shown(lists, 8),
        R"({[1]={[1]=128,[2]="Citizen",[3]=3,[4]=0,[5]=4294967295}} nil )"
        R"({[1]={[1]=368,[2]="Widow Queen",[3]=1}} {[1]={[1]=992,[2]="Skullfrost"}} {} {} {} )"
        R"({[1]={[1]=1,[2]="Rainbow"},[2]={[1]=2,[2]="Ghost"}})");

    lists = {};
    lists.mountCreature = makeItem();
    EXPECT_EQ(shown(lists, 8), "{} object {} {} {} {} {} {}");
}

TEST_F(OutfitWindowTest, AHighscoreBeyond2To53ArrivesAsTheNearestDouble)
{
    const HighscoreEntry entry{4000000000u, "Ann", "Knight", 4, "Antica", 300, 1, (1ull << 53) + 1};
    EXPECT_EQ(shown(entry), R"({[1]=4000000000,[2]="Ann",[3]="Knight",[4]=4,[5]="Antica",[6]=300,[7]=1,[8]=9.007199254741e+15})");
    luavalue_push(entry);
    // show prints 14 digits, too few to tell 2^53 from its neighbours, so field 8 is read
    // directly. 2^53 + 1 has no double and becomes 9007199254740992.
    g_lua.rawGeti(8);
    EXPECT_EQ(g_lua.toNumber(-1), 9007199254740992.0);
    g_lua.pop(2);
}

} // namespace
