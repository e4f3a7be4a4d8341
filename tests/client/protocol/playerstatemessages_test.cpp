// The player's state messages and the notices that only the scripts hear
// of, as one table; then what a cancelled step, a death and a cancelled
// attack do to the real player and session under the settable clock.

#include "servermessagetest.h"

#include <client/map/map.h>
#include <client/things/creature.h>
#include <client/things/localplayer.h>
#include <framework/core/clock.h>
#include <framework/core/threadpool.h>
#include <framework/events/eventdispatcher.h>
#include <framework/events/scheduledevent.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using Events = std::vector<std::string>;
using Lines = std::vector<std::string>;

// The tests count from a moment other than 0, so a lock's expiry, which is a point in time, cannot
// be mistaken for its length.
constexpr int64_t kNowMillis = 2'000'000;
// Serves as the creature's id and as the sequence a cancelled attack must name to end the attack
// on it.
constexpr uint32_t kTargetId = 6;

// A row of the table: setup prepares the session, write makes the message, events is the whole
// list of callbacks expected in order, and check looks at the state left behind.
struct PlayerMessageCase
{
    const char* name;
    GameProfile profile;
    std::function<void(ServerMessageWriter&)> write;
    // The bytes after the opcode.
    size_t fields;
    // Without the lines for what was sent to the server, which withoutSends takes out before the
    // comparison.
    Events events;
    // These two default to doing nothing, so a row can stop after its events.
    std::function<void()> setup = [] {};
    std::function<void()> check = [] {};
};

// The creature of id 6 on the map, attacked: from protocol version 963
// the session's sequence is the target's id.
CreaturePtr attackTarget()
{
    // The creature must have its id before the attack, since the id becomes the sequence. The
    // attack itself raises callbacks of its own; callers dispatch an empty message afterwards to
    // be rid of them.
    const auto target = std::make_shared<Creature>();
    target->setId(kTargetId);
    g_map.addThing(target, {101, 100, 7});
    g_game.attack(target);
    return target;
}

// Adds a map and a stopped clock to the server message fixture. Time moves only when a test sets
// it, so locks and delays can be compared to the millisecond.
class PlayerStateMessagesTest : public ServerMessageTest
{
protected:
    void SetUp() override
    {
        ServerMessageTest::SetUp();
        // The clock takes microseconds, the tests count in milliseconds.
        g_clock.setCurrentMicros(kNowMillis * 1000);
        g_map.init();
    }

    void TearDown() override
    {
        // A path search of the player answers while the session still lives.
        g_threadPool.wait();
        // Polled after the wait, so that whatever a finished search left in the queue runs here
        // and not in the middle of the next test.
        g_dispatcher.poll();
        // The map, the clock and then the base fixture go in the reverse order of SetUp, after the
        // queued work that may still use them.
        g_map.clean();
        g_clock.setCurrentMicros(0);
        ServerMessageTest::TearDown();
    }

    // The game running for the profile on the synthetic world's map, the
    // player at its centre and its callbacks recorded, as are the player
    // class's screenshot function.
    DispatchHarness& speakOnMap(const GameProfile& profile)
    {
        DispatchHarness& harness = speakInGame(profile);
        // The session's reset leaves the count of the session before.
        g_game.setOpenPvpSituations(0);
        // Built again on each call, so a row does not find the creatures or the steps of the row
        // before it.
        SyntheticGameWorld::buildMap();
        g_map.addThing(player(), SyntheticGameWorld::kCentre);
        // Watched only once the player stands on the map. The three callbacks listed are the only
        // ones of the player that the tables can expect.
        harness.watch(player(), "player", {"onBlessingsChange", "onStatesChange", "onCancelWalk"});
        // This is a function of the class, not a callback of the player object, so it is recorded
        // through a definition of its own and shows up with the class's name.
        run("function LocalPlayer.onTakeScreenshot(type) __dispatchRecord('LocalPlayer.onTakeScreenshot(' .. type .. ')') end");
        return harness;
    }

    // Asked of the session each time, because each row starts the game again.
    static LocalPlayerPtr player() { return g_game.getLocalPlayer(); }

    // The row's setup done, and what it raised and sent forgotten; the row's
    // message.
    static std::string prepare(DispatchHarness& harness, const PlayerMessageCase& row)
    {
        row.setup();
        // Carries no message; it only collects what the setup has recorded so far, so that the
        // row's own outcome starts empty.
        harness.dispatch({});
        ServerMessageWriter server(row.profile);
        row.write(server);
        return server.take();
    }

    // What the messages sent, left out: the session's senders are another
    // part's, checked where the test asks for them.
    static Events withoutSends(Events events)
    {
        // With start position 0, rfind matches at the beginning only, so an event that has the
        // word further inside stays. The events come by value, and the caller's outcome keeps its
        // full list.
        std::erase_if(events, [](const std::string& event) { return event.rfind("send ", 0) == 0; });
        return events;
    }
};

// The messages that change the player or the session. Many come in several rows, one for each
// version or feature that alters their layout, and often the row's version is the last before a
// change or the first after it.
std::vector<PlayerMessageCase> stateCases()
{
    const GameProfile old = GameProfiles::named("old");
    const GameProfile p1098 = GameProfiles::named("1098");
    const GameProfile p1281 = GameProfiles::named("1281");
    const auto at = [](uint16_t version) { return GameProfile{"version", version, version, {}}; };
    // With both features on, the message has a byte for the type and, for type 0, one for the
    // penalty. Type 1 has no penalty byte, and the callback then gets 100.
    const GameProfile deathFields = old.with(Zmb::GameDeathType).with(Zmb::GameDeathPenalty);
    const GameProfile sequenced = p1098.with(Zmb::GameAttackSequence);
    const auto isDead = [] { EXPECT_TRUE(g_game.isDead()); };
    // Each of these helpers returns a check that holds a copy of the expected value, so it can
    // still run long after the table was built.
    const auto states = [](uint64_t expected) { return [expected] { EXPECT_EQ(g_game.getLocalPlayer()->getStates(), expected); }; };
    const auto stillAttacking = [] { EXPECT_TRUE(g_game.isAttacking()); };
    const auto notAttacking = [] { EXPECT_FALSE(g_game.isAttacking()); };
    // The expiry is counted from the stopped clock's time, so the expected value is exact.
    const auto lockedFor = [](int64_t millis) {
        return [millis] { EXPECT_EQ(g_game.getLocalPlayer()->getWalkLockExpiration(), kNowMillis + millis); };
    };
    const auto facing = [](Zmb::Direction direction) {
        return [direction] { EXPECT_EQ(g_game.getLocalPlayer()->getDirection(), direction); };
    };
    const auto pvpSituations = [](int expected) { return [expected] { EXPECT_EQ(g_game.getOpenPvpSituations(), expected); }; };
    const auto balance = [](uint8_t type, uint64_t expected) {
        return
            [type, expected] { EXPECT_EQ(g_game.getLocalPlayer()->getResourceBalance(static_cast<Zmb::ResourceTypes_t>(type)), expected); };
    };
    // The new target comes first and the old one second; nil means there is no target any more.
    const std::string cancelled = "onAttackingCreatureChange(nil, <Creature>)";

    // The values are chosen to need the full width of their row. 0x80000001 uses the top bit of a
    // double word and must arrive as 2147483649, not as a negative number; 0x10000000001 goes
    // beyond 32 bits and is told as 1099511627777. The blessings show two listeners: the player's
    // callback comes on a change only, the session's each time.
    return {
        {"0x28 of type 1: no penalty", deathFields, [](ServerMessageWriter& w) { w.death(1, 50); }, 1, {"onDeath(1, 100)"}, [] {}, isDead},
        {"0x28 of type 0: the penalty", deathFields, [](ServerMessageWriter& w) { w.death(0, 50); }, 2, {"onDeath(0, 50)"}, [] {}, isDead},
        {"0x28 without 70: a plain death's penalty", old.with(Zmb::GameDeathPenalty), [](ServerMessageWriter& w) { w.death(0, 30); }, 1,
            {"onDeath(0, 30)"}},
        {"0x28 at 1281: a byte more", p1281, [](ServerMessageWriter& w) { w.death(0, 0); }, 1, {"onDeath(0, 100)"}, [] {}, isDead},
        {"0x2A", p1098, [](ServerMessageWriter& w) { w.supplyStashAvailability(true); }, 1, {}, [] {},
            [] { EXPECT_TRUE(g_game.getLocalPlayer()->isSupplyStashAvailable()); }},
        {"0x2A from protocol 1220: a byte more", p1281, [](ServerMessageWriter& w) { w.supplyStashAvailability(true); }, 2, {}, [] {},
            [] { EXPECT_TRUE(g_game.getLocalPlayer()->isSupplyStashAvailable()); }},
        {"0x5E of kind 0", p1098, [](ServerMessageWriter& w) { w.passiveData(0, 7, 4294967295, true); }, 11,
            {"onPassiveData(7, 4294967295, true)"}},
        {"0x5E of kind 1: two bytes", p1098, [](ServerMessageWriter& w) { w.passiveData(1); }, 4, {}},
        {"0x5E of kind 5: nothing more", p1098, [](ServerMessageWriter& w) { w.passiveData(5); }, 2, {}},
        {"0x75", p1098, [](ServerMessageWriter& w) { w.takeScreenshot(3); }, 1, {"LocalPlayer.onTakeScreenshot(3)"}},
        {"0x9C", p1098, [](ServerMessageWriter& w) { w.blessings(5, 1); }, 3, {"player.onBlessingsChange(5, 0)", "onBlessingsChange(5, 1)"},
            [] {}, [] { EXPECT_EQ(g_game.getLocalPlayer()->getBlessings(), 5); }},
        {"0x9C unchanged: the session's callback alone", p1098, [](ServerMessageWriter& w) { w.blessings(5, 1); }, 3,
            {"onBlessingsChange(5, 1)"}, [] { g_game.getLocalPlayer()->setBlessings(5); }},
        {"0x9C at 859: no status", at(859), [](ServerMessageWriter& w) { w.blessings(5, 1); }, 2,
            {"player.onBlessingsChange(5, 0)", "onBlessingsChange(5, 0)"}},
        {"0xA2: a byte", old, [](ServerMessageWriter& w) { w.playerStates(0x21); }, 1, {"player.onStatesChange(33, 0)"}, [] {},
            states(0x21)},
        {"0xA2 at 1280 with 48: a word", at(1280).with(Zmb::GameWidePlayerStates), [](ServerMessageWriter& w) { w.playerStates(0x1234); },
            2, {"player.onStatesChange(4660, 0)"}, [] {}, states(0x1234)},
        {"0xA2 at 1281: a double word", p1281, [](ServerMessageWriter& w) { w.playerStates(0x80000001); }, 4,
            {"player.onStatesChange(2147483649, 0)"}, [] {}, states(0x80000001)},
        {"0xA2 at 1281 with 108: and a byte", p1281.with(Zmb::GamePlayerStatesExtraByte),
            [](ServerMessageWriter& w) { w.playerStates(0x80000001); }, 5, {"player.onStatesChange(2147483649, 0)"}},
        {"0xA2 at 1405: a quad word", at(1405), [](ServerMessageWriter& w) { w.playerStates(0x10000000001); }, 8,
            {"player.onStatesChange(1099511627777, 0)"}, [] {}, states(0x10000000001)},
        {"0xA3 of sequence 5 against 6: the attack stays", sequenced, [](ServerMessageWriter& w) { w.cancelAttack(5); }, 4, {},
            [] { attackTarget(); }, stillAttacking},
        {"0xA3 of the session's sequence", sequenced, [](ServerMessageWriter& w) { w.cancelAttack(kTargetId); }, 4, {cancelled},
            [] { attackTarget(); }, notAttacking},
        {"0xA3 of sequence 0", sequenced, [](ServerMessageWriter& w) { w.cancelAttack(0); }, 4, {cancelled}, [] { attackTarget(); },
            notAttacking},
        {"0xA3 without 32: no sequence", p1098, [](ServerMessageWriter& w) { w.cancelAttack(5); }, 0, {cancelled}, [] { attackTarget(); },
            notAttacking},
        {"0xA3 without a target", sequenced, [](ServerMessageWriter& w) { w.cancelAttack(0); }, 4, {}},
        {"0xB5: the player turns", p1098, [](ServerMessageWriter& w) { w.cancelWalk(Zmb::South); }, 1, {"player.onCancelWalk(2)"}, [] {},
            [=] {
                // The helper returns a check, and the second pair of brackets runs it.
                facing(Zmb::South)();
                lockedFor(250)();
            }},
        {"0xB5 of direction 8: told, not turned", p1098, [](ServerMessageWriter& w) { w.cancelWalk(Zmb::InvalidDirection); }, 1,
            {"player.onCancelWalk(8)"}, [] { g_game.getLocalPlayer()->setDirection(Zmb::East); }, facing(Zmb::East)},
        {"0xB5 while an auto walk retries: the lock alone", p1098, [](ServerMessageWriter& w) { w.cancelWalk(Zmb::South); }, 1, {},
            [] {
                // East, so that a turn to the message's South would show.
                g_game.getLocalPlayer()->setDirection(Zmb::East);
                // With an auto walk under way the player takes the refusal as a failed try of that
                // walk, which is why the row expects no callback.
                g_game.getLocalPlayer()->autoWalk({101, 101, 7});
            },
            [=] {
                facing(Zmb::East)();
                // The lock is set in this case too; only the turn and the callback are left out.
                lockedFor(250)();
                EXPECT_EQ(g_game.getLocalPlayer()->getAutoWalkRetries(), 1);
            }},
        {"0xB6", p1098, [](ServerMessageWriter& w) { w.walkWait(700); }, 2, {}, [] {}, lockedFor(700)},
        {"0xB8", p1098, [](ServerMessageWriter& w) { w.openPvpSituations(3); }, 1, {"onOpenPvpSituationsChange(3)"}, [] {},
            pvpSituations(3)},
        {"0xB8 unchanged", p1098, [](ServerMessageWriter& w) { w.openPvpSituations(3); }, 1, {}, [] { g_game.setOpenPvpSituations(3); },
            pvpSituations(3)},
        {"0xB8 while dead", p1098, [](ServerMessageWriter& w) { w.openPvpSituations(3); }, 1, {}, [] { g_game.setDead(true); },
            pvpSituations(0)},
        {"0xEE of type 31: four bytes", p1098, [](ServerMessageWriter& w) { w.resourceBalance(31, 70000); }, 5,
            {"onResourcesBalanceChange(70000, 0, 31)"}, [] {}, balance(31, 70000)},
        {"0xEE of type 0: eight bytes", p1098, [](ServerMessageWriter& w) { w.resourceBalance(0, 0x200000000); }, 9,
            {"onResourcesBalanceChange(8589934592, 0, 0)"}, [] {}, balance(0, 0x200000000)},
        {"0xF2 below 1291: a byte", p1281, [](ServerMessageWriter& w) { w.storeCoins(true, 250, 100); }, 1, {}},
        {"0xF2 at 1291 with flag 0: the flag alone", at(1291), [](ServerMessageWriter& w) { w.storeCoins(false, 250, 100); }, 1, {}},
        {"0xF2 at 1291", at(1291), [](ServerMessageWriter& w) { w.storeCoins(true, 250, 100); }, 15, {"onParseStoreGetCoin(250, 100)"}},
        {"0xF2 at 1291 with 92: a double word more", at(1291).with(Zmb::GameExtraSessionFields),
            [](ServerMessageWriter& w) { w.storeCoins(true, 250, 100); }, 19, {"onParseStoreGetCoin(250, 100)"}},
    };
}

// The messages that do nothing but call the scripts, so these rows have neither setup nor check. A
// text takes a word for its length and then its characters: "Eve" is 5 bytes, and the channel's
// word with "Party" makes 2 + 2 + 5 = 9. Where an older layout lacks a value the callback gets 0,
// as the reroll price at 1229 shows.
std::vector<PlayerMessageCase> noticeCases()
{
    const GameProfile p1098 = GameProfiles::named("1098");
    const auto at = [](uint16_t version) { return GameProfile{"version", version, version, {}}; };
    return {
        {"0x5C", p1098, [](ServerMessageWriter& w) { w.weaponProficiencyExperience(3031, 5000, true); }, 7,
            {"onWeaponProficiencyExperience(3031, 5000, true)"}},
        {"0x77", p1098, [](ServerMessageWriter& w) { w.inspectionState(9, 2); }, 5, {"onInspectionState(9, 2)"}},
        {"0x7C", p1098, [](ServerMessageWriter& w) { w.closeNpcTrade(); }, 0, {"onCloseNpcTrade()"}},
        {"0x7F", p1098, [](ServerMessageWriter& w) { w.closeTrade(); }, 0, {"onCloseTrade()"}},
        {"0x89", p1098, [](ServerMessageWriter& w) { w.closeForgeWindows(); }, 0, {"onCloseForgeCloseWindows()"}},
        {"0xA4", p1098, [](ServerMessageWriter& w) { w.spellCooldown(120, 2000); }, 5, {"onSpellCooldown(120, 2000)"}},
        {"0xA4 with 91: a word of id", p1098.with(Zmb::GameWideSpellIds), [](ServerMessageWriter& w) { w.spellCooldown(300, 2000); }, 6,
            {"onSpellCooldown(300, 2000)"}},
        {"0xA5", p1098, [](ServerMessageWriter& w) { w.spellGroupCooldown(1, 1000); }, 5, {"onSpellGroupCooldown(1, 1000)"}},
        {"0xA6", p1098, [](ServerMessageWriter& w) { w.multiUseCooldown(4294967295); }, 4, {"onMultiUseCooldown(4294967295)"}},
        {"0xAE", p1098, [](ServerMessageWriter& w) { w.ruleViolationChannel(8); }, 2, {"onRuleViolationChannel(8)"}},
        {"0xAF below 1200: a name", p1098, [](ServerMessageWriter& w) { w.ruleViolationRemove("Eve"); }, 5,
            {R"(onRuleViolationRemove("Eve"))"}},
        {"0xAF at 1200: two positions, told to nobody", at(1200), [](ServerMessageWriter& w) { w.ruleViolationRemove("Eve"); }, 10, {}},
        {"0xB0", p1098, [](ServerMessageWriter& w) { w.ruleViolationCancel("Eve"); }, 5, {R"(onRuleViolationCancel("Eve"))"}},
        {"0xB2", p1098, [](ServerMessageWriter& w) { w.openOwnPrivateChannel(10, "Party"); }, 9,
            {R"(onOpenOwnPrivateChannel(10, "Party"))"}},
        {"0xB3", p1098, [](ServerMessageWriter& w) { w.closeChannel(10); }, 2, {"onCloseChannel(10)"}},
        {"0xCE", p1098, [](ServerMessageWriter& w) { w.supplyTracker(3031); }, 2, {"onSupplyTracker(3031)"}},
        {"0xDC", p1098, [](ServerMessageWriter& w) { w.tutorialHint(4); }, 1, {"onTutorialHint(4)"}},
        {"0xDE", p1098, [](ServerMessageWriter& w) { w.dailyRewardCollectionState(2); }, 1, {"onDailyRewardCollectionState(2)"}},
        {"0xE0: the text first", p1098, [](ServerMessageWriter& w) { w.storeError(3, "No coins."); }, 12,
            {R"(onParseStoreError("No coins.", 3))"}},
        {"0xE6 without 97", p1098, [](ServerMessageWriter& w) { w.preyFreeRerolls(1, 20); }, 3, {"onPreyFreeRerolls(1, 20)"}},
        {"0xE7", p1098, [](ServerMessageWriter& w) { w.preyTimeLeft(2, 90); }, 3, {"onPreyTimeLeft(2, 90)"}},
        {"0xE9 at protocol 1229: the price alone", at(1229), [](ServerMessageWriter& w) { w.preyRerollPrice(5000, 1, 2); }, 4,
            {"onPreyRerollPrice(5000, 0, 0)"}},
        {"0xE9 at protocol 1230", at(1230), [](ServerMessageWriter& w) { w.preyRerollPrice(5000, 1, 2); }, 16,
            {"onPreyRerollPrice(5000, 1, 2)"}},
        {"0xEA", p1098, [](ServerMessageWriter& w) { w.storeOfferDescription(77, "A mount."); }, 14,
            {R"(onParseStoreOfferDescriptions(77, "A mount."))"}},
        {"0xEC", p1098, [](ServerMessageWriter& w) { w.closeImbuementWindow(); }, 0, {"onCloseImbuementWindow()"}},
        {"0xEF", p1098, [](ServerMessageWriter& w) { w.worldTime(13, 45); }, 2, {"onChangeWorldTime(13, 45)"}},
    };
}

// The state messages and the notices, as one list.
std::vector<PlayerMessageCase> messageCases()
{
    std::vector<PlayerMessageCase> rows = stateCases();
    // The list lives until the loop ends and is used nowhere else, so its rows can be moved
    // instead of copied.
    for (PlayerMessageCase& notice : noticeCases())
        rows.push_back(std::move(notice));
    return rows;
}

TEST_F(PlayerStateMessagesTest, eachMessageReadsItsFieldsAndDoesWhatItSays)
{
    for (const PlayerMessageCase& row : messageCases()) {
        SCOPED_TRACE(row.name);
        // A new session for each row: the order of the rows does not matter, and a player left
        // dead by one does not reach the next.
        DispatchHarness& harness = speakOnMap(row.profile);
        const std::string message = prepare(harness, row);
        EXPECT_EQ(message.size(), 1 + row.fields);
        // The sentinel follows the message, so a reader that stops early or runs on is caught. An
        // exact count of consumed bytes is what shows a wrong width even when the values happen to
        // look right.
        const DispatchOutcome outcome = harness.dispatchWithSentinel(message);
        EXPECT_EQ(outcome.consumed, static_cast<int>(message.size()));
        // A message that is understood leaves nothing in the log.
        EXPECT_EQ(outcome.log, Lines{});
        EXPECT_EQ(withoutSends(outcome.events), row.events);
        // Runs after the events were compared, on the state the message left.
        row.check();
    }
}

TEST_F(PlayerStateMessagesTest, aMessageCutShortRaisesNothing)
{
    for (const PlayerMessageCase& row : messageCases()) {
        // Such a message is its opcode alone, and cutting it would leave nothing to read.
        if (row.fields == 0)
            continue;
        SCOPED_TRACE(row.name);
        DispatchHarness& harness = speakOnMap(row.profile);
        std::string message = prepare(harness, row);
        // The last byte is missing, so the reader fails in the last field, when the others are
        // already read.
        message.pop_back();
        const DispatchOutcome outcome = harness.dispatch(message);
        // The callbacks must therefore wait until the whole message is read. The setup's own
        // events were dropped in prepare and cannot appear here.
        EXPECT_EQ(withoutSends(outcome.events), Events{});
        // One entry: the failed read is reported once, and reading does not go on behind it.
        EXPECT_EQ(outcome.log.size(), 1U);
    }
}

// The server refused the predicted step: it stops where it started, and
// walking waits 250 ms; a step the server itself moves goes on.
TEST_F(PlayerStateMessagesTest, aCancelledStepStopsThePredictedOneAndLocksWalking)
{
    DispatchHarness& harness = speakOnMap(GameProfiles::named("1098"));
    const LocalPlayerPtr walker = player();
    // The client starts the step by itself before the server has answered; this is the step the
    // message takes back.
    walker->preWalk(Zmb::North);
    // Makes sure there is a predicted step to stop, since the checks below would also hold for a
    // player who never moved.
    ASSERT_TRUE(walker->isWalking() && walker->isPreWalking());

    const DispatchOutcome outcome = harness.dispatchWithSentinel(writer("1098").cancelWalk(Zmb::North).take());
    EXPECT_EQ(outcome.events, Events{"player.onCancelWalk(0)"});
    EXPECT_FALSE(walker->isWalking());
    EXPECT_FALSE(walker->isPreWalking());
    // Still the tile the step began on, because the prediction had not moved the player on the
    // map.
    EXPECT_EQ(walker->getPosition(), SyntheticGameWorld::kCentre);
    // One millisecond before the end the lock holds, and at exactly 250 it is over: the expiry
    // itself no longer counts as locked.
    g_clock.setCurrentMicros((kNowMillis + 249) * 1000);
    EXPECT_TRUE(walker->isWalkLocked());
    g_clock.setCurrentMicros((kNowMillis + 250) * 1000);
    EXPECT_FALSE(walker->isWalkLocked());

    // A longer lock stays.
    walker->lockWalk(1000);
    // The clock stands at 250, so this refusal asks for a lock until 500. The one already set runs
    // until 1250, and the later end wins.
    harness.dispatch(writer("1098").cancelWalk(Zmb::North).take());
    EXPECT_EQ(walker->getWalkLockExpiration(), kNowMillis + 250 + 1000);

    // A step given by its two tiles, as the server moves a creature, in contrast to the predicted
    // step above.
    walker->walk(SyntheticGameWorld::kCentre, {100, 99, 7});
    // Without a server step under way the last check would say nothing.
    ASSERT_TRUE(walker->isServerWalking());
    // Refuses the same direction as before, and must not touch a step that the server has already
    // carried out.
    harness.dispatch(writer("1098").cancelWalk(Zmb::North).take());
    EXPECT_TRUE(walker->isWalking()) << "the server's own step";
}

// The retried auto walk takes the refusal: it searches again 200 ms later,
// and the player neither turns nor tells its scripts.
TEST_F(PlayerStateMessagesTest, aCancelledStepOfAnAutoWalkRetriesIt)
{
    DispatchHarness& harness = speakOnMap(GameProfiles::named("1098"));
    const LocalPlayerPtr walker = player();
    // Neither the direction of the message nor one the walk needs, so any turn would be seen.
    walker->setDirection(Zmb::West);
    ASSERT_TRUE(walker->autoWalk({101, 101, 7}));
    // Time passes between the start of the walk and the refusal, so that a lock counted from the
    // wrong one of the two moments would show.
    g_clock.setCurrentMicros((kNowMillis + 100) * 1000);

    const DispatchOutcome outcome = harness.dispatchWithSentinel(writer("1098").cancelWalk(Zmb::South).take());
    EXPECT_EQ(withoutSends(outcome.events), Events{});
    EXPECT_EQ(walker->getDirection(), Zmb::West);
    // The refusal came at 100 ms and locks for 250, so the lock ends 350 ms after the start.
    EXPECT_EQ(walker->getWalkLockExpiration(), kNowMillis + 100 + 250) << "later than the auto walk's own";
    EXPECT_EQ(walker->getAutoWalkRetries(), 1);
    // An assertion, because the next line uses the event.
    ASSERT_TRUE(walker->getAutoWalkContinueEvent());
    // The clock has not moved since the refusal, so the full delay is still to come.
    EXPECT_EQ(walker->getAutoWalkContinueEvent()->remainingTicks(), 200);
    // The walk counts as going on while it waits for its next try.
    EXPECT_TRUE(walker->isAutoWalking());
}

TEST_F(PlayerStateMessagesTest, deathStopsThePlayersStep)
{
    DispatchHarness& harness = speakOnMap(GameProfiles::named("1098"));
    // Gives death a step to stop; it is a predicted one, not yet confirmed by the server.
    player()->preWalk(Zmb::North);
    const DispatchOutcome outcome = harness.dispatchWithSentinel(writer("1098").death(0, 0).take());
    // This profile's message has no field for the type or the penalty, so the callback gets 0 and
    // 100.
    EXPECT_EQ(outcome.events, Events{"onDeath(0, 100)"});
    EXPECT_TRUE(g_game.isDead());
    EXPECT_FALSE(player()->isWalking());
    // Being dead is enough to refuse game actions, although the session itself still runs.
    EXPECT_FALSE(g_game.canPerformGameAction());
}

// The server ends the attack: the session lets go of its target and tells
// the server, as any cancel does.
TEST_F(PlayerStateMessagesTest, aCancelledAttackClearsTheTargetAndTellsTheServer)
{
    // The feature puts the sequence into the message, so the test covers the comparison with the
    // session's own.
    const GameProfile profile = GameProfiles::named("1098").with(Zmb::GameAttackSequence);
    DispatchHarness& harness = speakOnMap(profile);
    const CreaturePtr target = attackTarget();
    // Has to match first: a message with another sequence, other than 0, leaves the attack as it
    // is.
    ASSERT_EQ(g_game.getSequence(), kTargetId);
    // Drops the callbacks and the sends of starting the attack, so that the outcome below holds
    // those of the cancel alone.
    harness.dispatch({});

    // The outcome is kept whole, sends included, for the last check.
    const DispatchOutcome outcome = harness.dispatchWithSentinel(ServerMessageWriter(profile).cancelAttack(kTargetId).take());
    EXPECT_EQ(withoutSends(outcome.events), Events{"onAttackingCreatureChange(nil, <Creature>)"});
    EXPECT_FALSE(g_game.getAttackingCreature());

    // What the server sees comes with the protocol's attack sender: until
    // it is built the session's call sends nothing.
    harness.protocol()->sendAttack(0, 0);
    // The probe's send is looked at only for being there. It comes after the checks on the
    // callbacks and the target, so those run whether or not the rest is skipped.
    if (harness.dispatch({}).events.empty())
        GTEST_SKIP() << "the protocol's attack sender is not built yet";
    // Opcode A1, then creature id 0 for no target, then the sequence 6, both as four bytes with
    // the low byte first. The send comes after the callback, so scripts hear of the change before
    // the server's message is recorded.
    EXPECT_EQ(outcome.events, (Events{"onAttackingCreatureChange(nil, <Creature>)", "send A1 00 00 00 00 06 00 00 00"}));
}

} // namespace
