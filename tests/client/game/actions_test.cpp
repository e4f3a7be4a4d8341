// The player's actions on things and creatures over a small real map: what
// each request sends and tells the scripts, the ids and positions of things
// off the map, and the attack and follow toggles with their sequence
// numbers.

#include "sessionmaptest.h"

#include <gmock/gmock.h>

namespace {

using sessionmaptest::kBoxSquare;
using sessionmaptest::SessionMapTest;
using testing::ElementsAre;
using Calls = std::vector<std::string>;

// Puts the same few things on the map for each session, under Lua names that the calls in the
// tests use directly.
class ActionTest : public SessionMapTest
{
protected:
    // On the box's square, bottom up: the ground, the rat (id 7), the wolf
    // (id 8) and the box; a second box alone on (101, 99, 7) as "target",
    // and "carried", a box on no square.
    void goOnlineWithThings(uint16_t protocolVersion)
    {
        g_game.setProtocolVersion(protocolVersion);
        goOnlineOnMap();
        rat = creature(7, "rat");
        wolf = creature(8, "wolf");
        const ItemPtr box = Item::create(sessionmaptest::Box);
        // Added after the creatures, so it lies on top at stack position 3, with the rat at 1 and
        // the wolf at 2. The expected messages depend on this order.
        g_map.addThing(box, kBoxSquare);
        setGlobal("box", box);
        const ItemPtr target = Item::create(sessionmaptest::Box);
        // No ground is put on this square, which is why the target's stack position reads 0 in the
        // messages.
        g_map.addThing(target, {101, 99, 7});
        setGlobal("target", target);
        setGlobal("carried", Item::create(sessionmaptest::Box));
    }

    CreaturePtr rat;
    CreaturePtr wolf;
};

// Runs each row twice, in a new session each time: once connected, for its messages and script
// events, and once with the connection gone, when the same call must do nothing at all.
TEST_F(ActionTest, EachActionSendsItsMessageAndTellsTheScripts)
{
    const struct Case
    {
        const char* call;
        // Some calls appear at two neighbouring versions because the message changes there: from
        // 961 a look at a creature in the battle list can name it by id, and from 963 attack and
        // follow number their messages differently.
        uint16_t version;
        // A move reads as source, item id, stack position, target and count; the count is held to
        // 1 to 65535, so 0 goes out as 1 and 70000 as 65535. Attack and follow send the creature's
        // id, or 0 to stop, then a sequence number. At 962 that counts messages, 1, 2, 3, 4; from
        // 963 it is the id of the latest target, so stopping an attack on the rat sends "0 7".
        Calls calls;
        // A change of target is told as the new creature, then the old one. Going from attack to
        // follow therefore gives two events: the rat is let go before the wolf is taken.
        Calls heard;
    } cases[] = {
        {"g_game.look(box, false)", 1100, {"sendLook 100,99,7 103 3"}, {}},
        {"g_game.look(rat, true)", 960, {"sendLook 100,99,7 99 1"}, {}},
        {"g_game.look(rat, true)", 961, {"sendLookCreature 7"}, {}},
        {"g_game.look(rat, false)", 961, {"sendLook 100,99,7 99 1"}, {}},
        {"g_game.look(nil, true)", 1100, {}, {}},
        {"g_game.move(box, {x = 101, y = 100, z = 7}, 0)", 1100, {"sendMove 100,99,7 103 3 101,100,7 1"}, {}},
        {"g_game.move(box, {x = 101, y = 100, z = 7}, 70000)", 1100, {"sendMove 100,99,7 103 3 101,100,7 65535"}, {}},
        {"g_game.move(box, {x = 100, y = 99, z = 7}, 5)", 1100, {}, {}},
        {"g_game.move(wolf, {x = 101, y = 100, z = 7}, 1)", 1100, {"sendMove 100,99,7 99 2 101,100,7 1"}, {}},
        {"g_game.moveToParentContainer(box, 2)", 1100, {"sendMove 100,99,7 103 3 100,99,254 2"}, {}},
        {"g_game.moveToParentContainer(box, 0)", 1100, {}, {}},
        {"g_game.rotate(box) g_game.wrap(target)", 1100, {"sendRotateItem 100,99,7 103 3", "sendWrapItem 101,99,7 103 0"}, {}},
        {"g_game.use(box)", 1100, {"sendUseItem 100,99,7 103 3 0"}, {"onUse 100,99,7 103 3 0"}},
        // Off the map: an item by id wherever the player carries it.
        {"g_game.use(carried)", 1100, {"sendUseItem 65535,0,0 103 255 0"}, {"onUse 65535,0,0 103 255 0"}},
        {"g_game.useInventoryItem(103)", 1100, {"sendUseItem 65535,0,0 103 0 0"}, {"onUse 65535,0,0 103 0 0"}},
        {"g_game.useInventoryItem(0) g_game.useInventoryItem(104)", 1100, {}, {}},
        {"g_game.useWith(box, rat)", 1100, {"sendUseOnCreature 100,99,7 103 3 7"}, {"onUseWith 100,99,7 103 rat 3"}},
        {"g_game.useWith(box, target)", 1100, {"sendUseItemWith 100,99,7 103 3 101,99,7 103 0"}, {"onUseWith 100,99,7 103 #103 3"}},
        {"g_game.useWith(nil, rat) g_game.useWith(box, nil)", 1100, {}, {}},
        {"g_game.useInventoryItemWith(103, wolf)", 1100, {"sendUseOnCreature 65535,0,0 103 0 8"}, {"onUseWith 65535,0,0 103 wolf 0"}},
        // Not checked against the item types.
        {"g_game.useInventoryItemWith(5000, target)", 1100, {"sendUseItemWith 65535,0,0 5000 0 101,99,7 103 0"},
            {"onUseWith 65535,0,0 5000 #103 0"}},
        {"g_game.attack(rat) g_game.attack(rat)", 1100, {"sendAttack 7 7", "sendAttack 0 7"},
            {"onAttackingCreatureChange rat nil", "onAttackingCreatureChange nil rat"}},
        {"g_game.follow(wolf) g_game.attack(rat)", 1100, {"sendFollow 8 8", "sendFollow 0 8", "sendAttack 7 7"},
            {"onFollowingCreatureChange wolf nil", "onFollowingCreatureChange nil wolf", "onAttackingCreatureChange rat nil"}},
        {"g_game.attack(rat) g_game.follow(wolf) g_game.cancelAttack()", 962,
            {"sendAttack 7 1", "sendAttack 0 2", "sendFollow 8 3", "sendAttack 0 4"},
            {"onAttackingCreatureChange rat nil", "onAttackingCreatureChange nil rat", "onFollowingCreatureChange wolf nil"}},
        {"g_game.attack(rat) g_game.follow(wolf) g_game.cancelAttack()", 963,
            {"sendAttack 7 7", "sendAttack 0 7", "sendFollow 8 8", "sendAttack 0 8"},
            {"onAttackingCreatureChange rat nil", "onAttackingCreatureChange nil rat", "onFollowingCreatureChange wolf nil"}},
        {"g_game.follow(wolf) g_game.cancelFollow() g_game.attack(player)", 1100, {"sendFollow 8 8", "sendFollow 0 8"},
            {"onFollowingCreatureChange wolf nil", "onFollowingCreatureChange nil wolf"}},
        {"g_game.follow(wolf) g_game.cancelAttackAndFollow()", 1100, {"sendFollow 8 8", "sendCancelAttackAndFollow"},
            {"onFollowingCreatureChange wolf nil", "onFollowingCreatureChange nil wolf", "onCancelAttackAndFollow"}},
    };
    hear({"onUse", "onUseWith", "onAttackingCreatureChange", "onFollowingCreatureChange", "onCancelAttackAndFollow"});
    for (const Case& row : cases) {
        SCOPED_TRACE(fmt::format("{} at {}", row.call, row.version));
        goOnlineWithThings(row.version);
        run(row.call);
        // The whole list is compared, so a message too many fails the row just as a missing one
        // does.
        EXPECT_EQ(protocols.last().calls, row.calls);
        EXPECT_EQ(heard(), row.heard);

        // Nothing of it without a connection.
        g_game.processGameEnd();
        // A second session starts with no target. Otherwise an attack left over from the first run
        // would turn the same call into a cancel.
        goOnlineWithThings(row.version);
        protocols.last().connected = false;
        run(row.call);
        EXPECT_EQ(protocols.last().calls, Calls{});
        // The scripts must not hear of a use or a new target that was never sent.
        EXPECT_EQ(heard(), Calls{});
        g_game.processGameEnd();
    }
}

// Follows the state through one session, each step building on the one before.
TEST_F(ActionTest, AttackAndFollowReadAsTheyAre)
{
    goOnlineWithThings(1100);
    expectReadings({{"g_game.isAttacking()", "false"}, {"g_game.getAttackingCreature()", "nil"}});
    // The second attack on the same creature ends the first, so the pair leaves no target. A third
    // one starts afresh.
    run("g_game.attack(rat) g_game.attack(rat)");
    expectReadings({{"g_game.isAttacking()", "false"}, {"g_game.getAttackingCreature()", "nil"}});
    run("g_game.attack(rat)");
    expectReadings({{"g_game.isAttacking()", "true"}, {"g_game.getAttackingCreature():getId()", "7"}, {"g_game.isFollowing()", "false"}});
    run("g_game.follow(wolf)");
    expectReadings({{"g_game.isAttacking()", "false"}, {"g_game.getFollowingCreature():getName()", "wolf"}});

    // An auto-walk ends with a new target.
    const LocalPlayerPtr player = g_game.getLocalPlayer();
    // The walk has to start for the last check to mean anything, hence the assertion.
    ASSERT_TRUE(player->autoWalk({101, 99, 7}));
    run("g_game.attack(rat)");
    EXPECT_FALSE(player->isAutoWalking());
}

// A creature that leaves the map is let go with the same message and event as a cancel by the
// player.
TEST_F(ActionTest, ATargetThatDisappearsIsNoLongerAttacked)
{
    hear({"onAttackingCreatureChange", "onFollowingCreatureChange"});
    goOnlineWithThings(1100);
    g_game.attack(rat);
    ProtocolRecorder& protocol = protocols.last();
    protocol.calls.clear();
    // Reading the events also empties the list, so the start of the attack does not show up in the
    // check below.
    heard();

    rat->onDisappear();
    // Polled before anything is checked, so that work the disappearance has queued is done by
    // then.
    g_dispatcher.poll();
    EXPECT_TRUE(rat->isRemoved());
    EXPECT_FALSE(g_game.isAttacking());
    EXPECT_THAT(protocol.calls, ElementsAre("sendAttack 0 7"));
    EXPECT_THAT(heard(), ElementsAre("onAttackingCreatureChange nil rat"));

    // The same for a followed creature, in the session that has just lost its attack target.
    g_game.follow(wolf);
    protocol.calls.clear();
    wolf->onDisappear();
    g_dispatcher.poll();
    EXPECT_THAT(protocol.calls, ElementsAre("sendFollow 0 8"));
}

} // namespace
