// Magic effects, missiles, rising texts and the effect list's sounds as the
// server sends them, in both forms of each message: what reaches the map
// and the sound manager, and where the stream goes on.

#include "servermessagetest.h"

#include <client/map/map.h>
#include <client/map/tile.h>
#include <client/protocol/serversoundtarget.h>
#include <client/things/animatedtext.h>
#include <client/things/effect.h>
#include <client/things/item.h>
#include <client/things/missile.h>
#include <framework/events/eventdispatcher.h>
#include <framework/resources/gameconfig.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace effectmessagestest {
namespace {

using Lines = std::vector<std::string>;

// Effect ids 1 to 7, missile ids 1 and 2.
constexpr uint16_t kEffectTypes = 7;
// Id 3 is thus the first invalid missile, as 8 is the first invalid effect; the rows use both.
constexpr uint16_t kMissileTypes = 2;
// The expected lines spell this position out as 100,100,7, so they change with it.
const Position kCentre = SyntheticGameWorld::kCentre;

// Every call, in order, as a line.
class CountingSounds : public ServerSoundTarget
{
public:
    // Differs from the call with a volume only in the missing ending, so a row also checks which
    // of the two was made.
    void playSoundEffect(uint8_t source, uint16_t effectId, const Position& position) override
    {
        calls.push_back(fmt::format("sound {} from {} at {}", effectId, source, position.toString()));
    }
    // The volume comes first among the arguments but last in the line.
    void playSoundEffectWithVolume(uint8_t volume, uint8_t source, uint16_t effectId, const Position& position) override
    {
        calls.push_back(fmt::format("sound {} from {} at {} with volume {}", effectId, source, position.toString(), volume));
    }

    // Grows until it is cleared; runCases does that just before the message under test.
    Lines calls;
};

// What the map holds after a message, each list sorted.
struct Shown
{
    // "3 at 100,100,7", with " by 2" for a source kind.
    Lines effects;
    // "1 at 100,100,7 flying -1,2" (in squares), with " by 2" likewise.
    Lines missiles;
    // One flag for the whole map: it tells that some item is highlighted, not which one.
    bool lootMarked = false;

    // Compares the lists element by element, so both sides must be in sorted order, the expected
    // rows included.
    bool operator==(const Shown&) const = default;
};

// Kind 0 gives no text, so rows without a source stay as short as "3 at 100,100,7".
std::string bySource(uint8_t kind)
{
    return kind == 0 ? "" : fmt::format(" by {}", kind);
}

// Turns the state of the map into text that a row can state in full, so an effect or missile too
// many fails as surely as a missing one.
Shown shownOnTheMap()
{
    Shown shown;
    for (const TilePtr& tile : g_map.getTiles(-1)) {
        for (const EffectPtr& effect : tile->getEffects())
            shown.effects.push_back(
                fmt::format("{} at {}{}", effect->getId(), tile->getPosition().toString(), bySource(effect->getSourceKind())));
        // Held in a local so that begin and end belong to the same vector. The flag is combined
        // with |=, as a later tile without a mark must not clear it.
        const std::vector<ItemPtr> items = tile->getItems();
        shown.lootMarked |= std::any_of(items.begin(), items.end(), [](const ItemPtr& item) { return item->hasLootHighlight(); });
    }
    // The delta is in pixels. With squares of 32 pixels, 64,32 becomes "2,1"; the division is of
    // integers and drops any part of a square.
    const int square = g_gameConfig.getSpriteSize();
    // Only the floor of the centre is searched, so a row whose missile flies on another floor
    // would show none.
    for (const MissilePtr& missile : g_map.getFloorMissiles(kCentre.z)) {
        shown.missiles.push_back(fmt::format("{} at {} flying {},{}{}", missile->getId(), missile->getPosition().toString(),
            missile->getDelta().x / square, missile->getDelta().y / square, bySource(missile->getSourceKind())));
    }
    // The order in which the map yields its tiles and missiles is thereby of no account. The sort
    // is by text, not by number.
    std::sort(shown.effects.begin(), shown.effects.end());
    std::sort(shown.missiles.begin(), shown.missiles.end());
    return shown;
}

// GoogleTest finds this by argument lookup when a comparison fails, which needs it in the
// namespace of Shown.
void PrintTo(const Shown& shown, std::ostream* out)
{
    const auto join = [](const Lines& lines) { return fmt::format("[{}]", fmt::join(lines, "; ")); };
    *out << "effects " << join(shown.effects) << ", missiles " << join(shown.missiles) << (shown.lootMarked ? ", loot marked" : "");
}

// One message with all it should cause. Rows are filled by position and may stop early: what is
// left out means nothing shown, no sound, no log line, a message read to its end and an untouched
// map before it.
struct Case
{
    const char* name;
    std::function<void(ServerMessageWriter&)> write;
    Shown shown;
    Lines sounds;
    // A part of each log line, in order.
    Lines log;
    // Whether the message ends where it was written, the sentinel after it
    // read next; else the buffer, without a sentinel, ends in the handler.
    bool consumed = true;
    // What the map held before, dispatched first in a buffer of its own.
    std::function<void(ServerMessageWriter&)> before;
};

// Gives each test the small set of effect and missile types and a recorder in place of the sound
// manager, and runs the tables of rows. The map and the sound target are global, so TearDown has
// to put both back.
class EffectMessagesTest : public ServerMessageTest
{
protected:
    void SetUp() override
    {
        ServerMessageTest::SetUp();
        SyntheticGameWorld::loadThingTypes(kEffectTypes, kMissileTypes);
        // SetUp runs for each test but the dispatcher is started once in the process. TearDown
        // therefore only empties it and never shuts it down.
        static std::once_flag textsReady;
        std::call_once(textsReady, [] { g_foregroundMapDispatcher.init(); });
        setServerSoundTarget(&m_sounds);
    }

    void TearDown() override
    {
        // The target points into this fixture, which is destroyed after the test, so it must not
        // stay registered.
        setServerSoundTarget(nullptr);
        g_map.cleanTexts();
        // Runs what is still queued, so that no text work of this test is carried out in the next
        // one.
        g_foregroundMapDispatcher.poll();
        g_map.clean();
        ServerMessageTest::TearDown();
    }

    // Each row on a fresh map of the profile, what it shows checked.
    void runCases(const GameProfile& profile, const std::vector<Case>& rows)
    {
        for (const Case& row : rows) {
            SCOPED_TRACE(row.name);
            // Entered again for each row, so that a row whose buffer ended in an error leaves
            // nothing to the next.
            DispatchHarness& harness = speakInGame(profile);
            SyntheticGameWorld::buildMap();
            ServerMessageWriter writer(profile);
            if (row.before) {
                // The same writer serves both buffers: take hands over the bytes written so far,
                // and the message under test begins empty.
                row.before(writer);
                harness.dispatch(writer.take());
            }
            // Cleared after the preparation, so its sounds are not counted as the row's own.
            m_sounds.calls.clear();
            row.write(writer);
            const std::string message = writer.take();
            // A message meant to fail gets no sentinel, since a cut one could read it as its next
            // byte. The length is then not checked, only the log and what was shown.
            const DispatchOutcome outcome = row.consumed ? harness.dispatchWithSentinel(message) : harness.dispatch(message);
            if (row.consumed) {
                EXPECT_EQ(outcome.consumed, static_cast<int>(message.size()));
            }
            EXPECT_EQ(outcome.events, Lines{});
            // Includes what the preparation put on the map, so a row with one must list whatever
            // of it remains.
            EXPECT_EQ(shownOnTheMap(), row.shown);
            EXPECT_EQ(m_sounds.calls, row.sounds);
            // Asserted because the loop below indexes both lists. A failure leaves runCases at
            // once, skipping the remaining rows and the cleaning at the end, which TearDown then
            // does.
            ASSERT_EQ(outcome.log.size(), row.log.size()) << (outcome.log.empty() ? "" : outcome.log[0]);
            for (size_t i = 0; i < row.log.size(); ++i)
                EXPECT_NE(outcome.log[i].find(row.log[i]), std::string::npos) << outcome.log[i];
            g_map.clean();
        }
    }

    CountingSounds m_sounds;
};

// An effect at the centre in the profile's form of 0x83.
void writeEffect(ServerMessageWriter& writer, uint16_t id)
{
    // From 1203 the effect is a list of one entry with an end mark, before that a single id. The
    // rows can so expect the same result from either form.
    if (writer.profile().protocolVersion >= 1203)
        writer.effectList(kCentre).listedEffect(id).effectListEnd();
    else
        writer.magicEffect(kCentre, id);
}

TEST_F(EffectMessagesTest, bothFormsOfTheMagicEffectShowAValidEffectAndMarkLootForEffect252)
{
    // An invalid id is logged but its row still counts as consumed: the message is read to its end
    // and the stream goes on. Only the cut one ends the buffer.
    const std::vector<Case> rows = {
        {"effect 3", [](ServerMessageWriter& w) { writeEffect(w, 3); }, {{"3 at 100,100,7"}}},
        {"effect 252 marks the loot and makes no effect", [](ServerMessageWriter& w) { writeEffect(w, 252); }, {.lootMarked = true}},
        {"effect 0", [](ServerMessageWriter& w) { writeEffect(w, 0); }, {}, {}, {"invalid effect id 0"}},
        {"effect 8, past the types", [](ServerMessageWriter& w) { writeEffect(w, 8); }, {}, {}, {"invalid effect id 8"}},
        {"cut short after the position", [](ServerMessageWriter& w) { w.u8(0x83).position(kCentre); }, {}, {}, {"parse message exception"},
            false},
    };
    for (const GameProfile& profile : GameProfiles::all()) {
        SCOPED_TRACE(profile.name);
        runCases(profile, rows);
    }
}

TEST_F(EffectMessagesTest, theSingleEffectsIdIsWideWithFeature16AndOneLessUpToVersion750)
{
    // A copy with only the client version changed. The id sent is then one less than the effect
    // meant: 5 shows effect 6, and 251 becomes 252, the loot mark.
    GameProfile version750 = GameProfiles::named("old");
    version750.clientVersion = 750;
    runCases(version750,
        {{"5 is effect 6", [](ServerMessageWriter& w) { w.magicEffect(kCentre, 5); }, {{"6 at 100,100,7"}}},
            {"251 is the loot mark", [](ServerMessageWriter& w) { w.magicEffect(kCentre, 251); }, {.lootMarked = true}}});
    // 0x0103 is 259, whereas its low byte alone is 3, a valid effect. The log line for 259 thus
    // proves that both bytes were read.
    runCases(GameProfiles::named("1098").with(Zmb::GameWideMagicEffectIds),
        {{"a 16-bit id", [](ServerMessageWriter& w) { w.magicEffect(kCentre, 7); }, {{"7 at 100,100,7"}}},
            {"the high byte counts", [](ServerMessageWriter& w) { w.magicEffect(kCentre, 0x0103); }, {}, {}, {"invalid effect id 259"}}});
}

TEST_F(EffectMessagesTest, theEffectListHandlesEachEntryInTurnUntilItsEnd)
{
    const std::vector<Case> rows = {
        {"only the end", [](ServerMessageWriter& w) { w.effectList(kCentre).effectListEnd(); }, {}},
        {"an effect, a missile to the position and a sound",
            [](ServerMessageWriter& w) {
                // The missile's offset gives its start, not its goal: 1,0 from the centre is
                // 101,100, and from there it flies -1,0 back to the centre.
                w.effectList(kCentre).listedEffect(3).listedMissileTo(1, 1, 0).listedSound(1, 300).effectListEnd();
            },
            {{"3 at 100,100,7"}, {"1 at 101,100,7 flying -1,0"}}, {"sound 300 from 1 at 100,100,7"}},
        {"a missile from the position, dx -1 and dy 2",
            [](ServerMessageWriter& w) { w.effectList(kCentre).listedMissileFrom(2, -1, 2).effectListEnd(); },
            {{}, {"2 at 100,100,7 flying -1,2"}}},
        {"a first effect of id 0 is logged and the list goes on",
            [](ServerMessageWriter& w) { w.effectList(kCentre).listedEffect(0).listedEffect(4).effectListEnd(); }, {{"4 at 100,100,7"}}, {},
            {"invalid effect id 0"}},
        {"252 among them", [](ServerMessageWriter& w) { w.effectList(kCentre).listedEffect(252).listedEffect(2).effectListEnd(); },
            {{"2 at 100,100,7"}, {}, true}},
        {"the secondary sound plays with volume 2, whatever its first byte",
            [](ServerMessageWriter& w) { w.effectList(kCentre).listedSecondarySound(9, 3, 1200).listedSound(0, 7).effectListEnd(); }, {},
            {"sound 1200 from 3 at 100,100,7 with volume 2", "sound 7 from 0 at 100,100,7"}},
        {"other kinds take one byte",
            [](ServerMessageWriter& w) {
                // The effect at the end is the proof: if one of the unknown kinds took no byte or
                // two, the entries after it would be misread and effect 5 would not appear.
                w.effectList(kCentre).listedOther(1, 3).listedOther(2, 0).listedOther(200, 7).listedEffect(5).effectListEnd();
            },
            {{"5 at 100,100,7"}}},
        // Read on, the next entry's kind byte would be taken for an opcode.
        {"an invalid missile id ends the buffer; what came before stays",
            [](ServerMessageWriter& w) {
                // Effect 2 was handled before the bad missile and stays, while effect 4 after it
                // is never reached. A bad effect id, by contrast, is only logged and the list goes
                // on.
                w.effectList(kCentre).listedEffect(2).listedMissileFrom(3, 1, 1).listedEffect(4).effectListEnd();
            },
            {{"2 at 100,100,7"}}, {}, {"invalid missile id 3"}, false},
        {"missile 0 likewise", [](ServerMessageWriter& w) { w.effectList(kCentre).listedMissileTo(0, 1, 1).effectListEnd(); }, {}, {},
            {"invalid missile id 0"}, false},
        {"cut short: the entries before stay", [](ServerMessageWriter& w) { w.effectList(kCentre).listedEffect(6).listedSound(1, 2); },
            {{"6 at 100,100,7"}}, {"sound 2 from 1 at 100,100,7"}, {"parse message exception"}, false},
    };
    // Only profiles whose 0x83 is a list; the older form has no entries.
    for (const char* name : {"1281", "1412", "latest"}) {
        SCOPED_TRACE(name);
        runCases(GameProfiles::named(name), rows);
    }
}

TEST_F(EffectMessagesTest, theListsIdsAreWideWithFeature105AndCarryTheirSourceWith133)
{
    const GameProfile profile = GameProfiles::named("latest").with(Zmb::GameWideEffectIds).with(Zmb::GameEffectSource);
    runCases(profile,
        {
            {"sources and wide ids",
                [](ServerMessageWriter& w) {
                    // The last argument of each entry is its source. 0x0101 is 257, but would be
                    // the valid effect 1 if only one byte were read. Its source must still be
                    // taken, or the end of the list would be missed.
                    w.effectList(kCentre).listedEffect(7, 2).listedMissileFrom(2, 0, -3, 3).listedEffect(0x0101, 3).effectListEnd();
                },
                {{"7 at 100,100,7 by 2"}, {"2 at 100,100,7 flying 0,-3 by 3"}}, {}, {"invalid effect id 257"}},
        });
}

// A tile admits no second effect while its first plays, so the two effects
// lie side by side.
TEST_F(EffectMessagesTest, fromVersion1320AnEffectOfTheIdLeavesTheTileAtThePosition)
{
    const Position east(101, 100, 7);
    // Two lists in one buffer, one for each tile. It is the preparation of nearly all rows below.
    const auto withEffects = [east](ServerMessageWriter& w) {
        w.effectList(kCentre).listedEffect(2).effectListEnd().effectList(east).listedEffect(3).effectListEnd();
    };
    // The expected map wherever the removal changes nothing.
    const Shown both = {{"2 at 100,100,7", "3 at 101,100,7"}};
    const std::vector<Case> rows = {
        {"effect 3 leaves its tile", [east](ServerMessageWriter& w) { w.removeMagicEffect(east, 3); }, {{"2 at 100,100,7"}}, {}, {}, true,
            withEffects},
        {"the tile lacks the effect: nothing changes, silently", [](ServerMessageWriter& w) { w.removeMagicEffect(kCentre, 3); }, both, {},
            {}, true, withEffects},
        {"so with a square without its tile",
            [](ServerMessageWriter& w) {
                // The map has no tile here; the message must neither fail nor disturb the other
                // tiles.
                w.removeMagicEffect({90, 90, 7}, 2);
            },
            both, {}, {}, true, withEffects},
        {"id 0 is warned of", [](ServerMessageWriter& w) { w.removeMagicEffect(kCentre, 0); }, both, {},
            {"[ProtocolGame::parseRemoveMagicEffect] - Invalid effectId type 0"}, true, withEffects},
        {"252 takes the loot mark off", [](ServerMessageWriter& w) { w.removeMagicEffect(kCentre, 252); }, {}, {}, {}, true,
            [](ServerMessageWriter& w) { w.effectList(kCentre).listedEffect(252).effectListEnd(); }},
        {"cut short, nothing goes", [](ServerMessageWriter& w) { w.u8(0x84).position(kCentre); }, both, {}, {"parse message exception"},
            false, withEffects},
    };
    for (const char* name : {"1412", "latest"}) {
        SCOPED_TRACE(name);
        runCases(GameProfiles::named(name), rows);
    }
    // Id 7 takes two bytes here, in the list that adds it and in the removal alike; the empty map
    // expected shows that both read the same id.
    runCases(GameProfiles::named("latest").with(Zmb::GameWideEffectIds),
        {{"a wide id", [](ServerMessageWriter& w) { w.removeMagicEffect(kCentre, 7); }, {}, {}, {}, true,
            [](ServerMessageWriter& w) { w.effectList(kCentre).listedEffect(7).effectListEnd(); }}});
}

TEST_F(EffectMessagesTest, beforeVersion1320ATextRisesFromTheSquare)
{
    for (const char* name : {"old", "1098", "1281"}) {
        SCOPED_TRACE(name);
        DispatchHarness& harness = speakInGame(GameProfiles::named(name));
        ServerMessageWriter writer(GameProfiles::named(name));
        const std::string message = writer.animatedText({101, 99, 7}, 180, "-27").take();
        const DispatchOutcome outcome = harness.dispatchWithSentinel(message);
        EXPECT_EQ(outcome.consumed, static_cast<int>(message.size()));
        EXPECT_EQ(outcome.log, Lines{});
        // The text is added through this dispatcher, so the list is read only after a poll.
        g_foregroundMapDispatcher.poll();
        const std::vector<AnimatedTextPtr>& texts = g_map.getTexts().getAnimatedTexts();
        // Exactly one text, asserted before the first is used. It also fails if the previous
        // version's text was not cleared.
        ASSERT_EQ(texts.size(), 1U);
        EXPECT_EQ(texts[0]->getText(), "-27");
        // The message carries the colour as one byte, an index that from8bit turns into the full
        // colour.
        EXPECT_EQ(texts[0]->getColor(), Color::from8bit(180));
        EXPECT_EQ(texts[0]->getPosition(), Position(101, 99, 7));
        // Done within the loop, as TearDown comes only after the last version.
        g_map.cleanTexts();
        g_foregroundMapDispatcher.poll();
    }
}

TEST_F(EffectMessagesTest, aDistanceMissileFliesFromItsStartWithoutFeature95)
{
    const std::vector<Case> rows = {
        {"from the centre to two east, one south",
            [](ServerMessageWriter& w) {
                // The flight is target minus start: 102,101 less 100,100 gives 2,1, and the
                // missile is placed at the start.
                w.distanceMissile(kCentre, {102, 101, 7}, 2);
            },
            {{}, {"2 at 100,100,7 flying 2,1"}}},
        {"towards the centre",
            [](ServerMessageWriter& w) {
                w.distanceMissile({97, 100, 7}, kCentre, 1);
            },
            {{}, {"1 at 97,100,7 flying 3,0"}}},
        {"id 3, past the types",
            [](ServerMessageWriter& w) {
                // Here a bad id is only logged and the sentinel is still reached, unlike in the
                // effect list, where it ends the buffer.
                w.distanceMissile(kCentre, {102, 101, 7}, 3);
            },
            {}, {}, {"invalid missile id 3"}},
        {"cut short after the target", [](ServerMessageWriter& w) { w.u8(0x85).position(kCentre).position(101, 100, 7); }, {}, {},
            {"parse message exception"}, false},
    };
    for (const GameProfile& profile : GameProfiles::all()) {
        SCOPED_TRACE(profile.name);
        runCases(profile, rows);
    }
    // Both bytes count: 0x0102 is 258 and invalid, though its low byte alone would be missile 2.
    runCases(GameProfiles::named("old").with(Zmb::GameWideMissileIds),
        {{"a 16-bit id",
             [](ServerMessageWriter& w) {
                 w.distanceMissile(kCentre, {100, 102, 7}, 2);
             },
             {{}, {"2 at 100,100,7 flying 0,2"}}},
            {"its high byte counts",
                [](ServerMessageWriter& w) {
                    w.distanceMissile(kCentre, {100, 102, 7}, 0x0102);
                },
                {}, {}, {"invalid missile id 258"}}});
}

} // namespace
} // namespace effectmessagestest
