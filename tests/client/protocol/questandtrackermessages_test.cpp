// The quest log and tracker, the trackers and the party analyzer: their
// layouts at the versions and features where they change, the same
// messages over every profile, the kinds and nestings that cannot be read
// on, and the analyzer's one raise a second on the set clock.

#include "windowmessagetest.h"

#include <framework/core/clock.h>
#include <framework/events/eventdispatcher.h>

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Events = std::vector<std::string>;
using Writer = ServerMessageWriter;
using Killed = Writer::KilledItem;

// In the expected texts these three appear as the ids 102, 103 and 104.
constexpr uint16_t kTrackerPlain = SyntheticGameWorld::kPlainItem;
constexpr uint16_t kTrackerStackable = SyntheticGameWorld::kStackableItem;
constexpr uint16_t kTrackerContainer = SyntheticGameWorld::kContainerItem;

// Adds nothing to its base: it names the suite and is the base of the throttle tests below.
class QuestAndTrackerMessagesTest : public WindowMessageTest
{};

// A plain item of the kill list: its id, count, word and text (2 + 1 + 2 +
// 9); a container: its id and its list's count.
constexpr size_t kKilledPlainSize = 14;
constexpr size_t kKilledContainerSize = 3;

// A text is a length word and its letters: 2 + 5 for "a rat".
constexpr size_t kRatNameSize = 2 + 5;
// The outfit of look type 1 without feature 42: one byte and the colours.
constexpr size_t kRatOutfitSize = 5;
// What scripts see of the default outfit that killList writes. The keys of expected tables stand
// in alphabetical order here and below.
const std::string kRatOutfitShown = "{auxType=0, body=0, category=1, feet=0, head=0, legs=0, type=1}";

// Doubled braces print as single ones, so the items end up inside one table: no items give {} and
// one gives {{count=1, id=102}}.
std::string killTrackerShown(const std::string& items)
{
    return fmt::format(R"(onKillTracker("a rat", {}, {{{}}}))", kRatOutfitShown, items);
}

// The items move into the closure, because a row's writer runs long after the list that made it is
// gone.
std::function<void(Writer&)> killList(std::vector<Killed> items)
{
    return [items = std::move(items)](Writer& w) { w.killTracker("a rat", {}, items); };
}

// A container holding `inside`, nested `levels` deep.
Killed nested(int levels, std::vector<Killed> inside)
{
    // The innermost container. Each pass of the loop wraps one more around it, so nested(1, x) is
    // a single container and nested(3, x) makes two passes. The right side copies outer before the
    // assignment replaces it.
    Killed outer{.id = kTrackerContainer, .contents = std::move(inside)};
    for (int level = 1; level < levels; ++level)
        outer = {.id = kTrackerContainer, .contents = std::vector<Killed>{outer}};
    return outer;
}

// The sizes leave out the opcode: a log of no quests is 2, its count word alone. Each change of
// layout has a row on either side of its version. The quest line grows from 22 bytes at 1199 to 26
// at 1200, a two-byte id for each of its two entries.
std::vector<WindowMessageCase> questCases()
{
    // The two words differ, so that the rows show which one was read: at 1409 only 5 is sent and
    // the other shows as 0, while at 1410 the 7 arrives as well.
    const std::vector<Writer::QuestTrackerEntry> tracked = {{.a = 5, .b = 7, .first = "a", .second = "b", .third = "c"}};
    // Three different texts, because at 1409 the first is not sent: scripts then get an empty text
    // in its place, and "s1" and "s2" must not move up.
    const Writer::QuestTrackerEntry update{.a = 5, .b = 7, .first = "s0", .second = "s1", .third = "s2"};
    // The second entry has an id but no texts. At 1199 both ids show as 0, at 1200 as 9 and 10.
    const std::vector<Writer::QuestLineEntry> line = {{.id = 9, .name = "Find", .description = "the rat"}, {.id = 10}};
    return {
        {"0xF0 at 1098", profileAt(1098),
            [](Writer& w) {
                // Any of the completed values 1 and 2 shows as true, and the one left out as
                // false. The largest id, 65535, must come through unsigned. In all 2 + 13 + 5 + 6
                // = 26 bytes.
                w.questLog({{.id = 1, .name = "Rat Hunt", .completed = 1}, {.id = 65535}, {.id = 7, .name = "x", .completed = 2}});
            },
            2 + (2 + 10 + 1) + (2 + 2 + 1) + (2 + 3 + 1), {R"(onQuestLog({{1, "Rat Hunt", true}, {65535, "", false}, {7, "x", true}}))"}},
        {"0xF0 of no quests", profileAt(1098), [](Writer& w) { w.questLog({}); }, 2, {"onQuestLog({})"}},
        {"0xF1 at 1199: no entry ids", profileAt(1199), [=](Writer& w) { w.questLine(300, line); }, 2 + 1 + (6 + 9) + (2 + 2),
            {R"(onQuestLine(300, {{"Find", "the rat", 0}, {"", "", 0}}))"}},
        {"0xF1 at 1200: the entry ids", profileAt(1200), [=](Writer& w) { w.questLine(300, line); }, 2 + 1 + (2 + 6 + 9) + (2 + 2 + 2),
            {R"(onQuestLine(300, {{"Find", "the rat", 9}, {"", "", 10}}))"}},
        {"0xD0 list at 1409: one word an entry", profileAt(1409), [=](Writer& w) { w.questTrackerList(4, tracked); }, 1 + 1 + 1 + 2 + 9,
            {R"(onQuestTracker(4, {{0, 5, "a", "b", "c"}}))"}},
        {"0xD0 list at 1410: the second word first", profileAt(1410), [=](Writer& w) { w.questTrackerList(4, tracked); }, 1 + 1 + 1 + 4 + 9,
            {R"(onQuestTracker(4, {{7, 5, "a", "b", "c"}}))"}},
        {"0xD0 list of no entries", profileAt(1410), [](Writer& w) { w.questTrackerList(0, {}); }, 3, {"onQuestTracker(0, {})"}},
        {"0xD0 update at 1409: one word, two texts", profileAt(1409), [=](Writer& w) { w.questTrackerUpdate(update); }, 1 + 2 + 8,
            {R"(onUpdateQuestTracker(0, 5, "", "s1", "s2"))"}},
        {"0xD0 update at 1410", profileAt(1410), [=](Writer& w) { w.questTrackerUpdate(update); }, 1 + 4 + 12,
            {R"(onUpdateQuestTracker(7, 5, "s0", "s1", "s2"))"}},
    };
}

// A kill list reaches scripts flat, with a container after everything inside it and with a count
// of 0: a container of a plain item and a stack gives 102, 103, 104. Four containers deep is still
// read, as long as the fourth is not followed by items on a fifth level. An id past the known
// types becomes 0 but keeps its count, here 3.
std::vector<WindowMessageCase> trackerCases()
{
    // The largest values of the four-byte, two-byte and one-byte fields, so that a wrong width or
    // a sign would show. The entry takes 4 + 2 + 2 + 2 + 2 + 1 = 13 bytes. Below 1320 the kind 2
    // is not sent and shows as 0, unless feature 107 brings it in.
    const std::vector<Writer::CyclopediaTrackerEntry> entries = {{1, 4294967295, 3, 4, 65535, 255}};
    const std::string entriesShown = "{{1, 4294967295, 3, 4, 65535, 255}}";
    // Neither has contents, so each is written with a word and a text after its count, 14 bytes,
    // where a container has only its id and its list.
    const Killed plain{.id = kTrackerPlain, .count = 1};
    const Killed stack{.id = kTrackerStackable, .count = 20};
    return {
        {"0xB9 at 1319: no kind", profileAt(1319), [=](Writer& w) { w.cyclopediaTracker(2, entries); }, 1 + 13,
            {"onParseCyclopediaTracker(0, " + entriesShown + ")"}},
        {"0xB9 at 1320: the kind", profileAt(1320), [=](Writer& w) { w.cyclopediaTracker(2, entries); }, 1 + 1 + 13,
            {"onParseCyclopediaTracker(2, " + entriesShown + ")"}},
        {"0xB9 at 1319 with 107: the kind", profileAt(1319, {Zmb::GameCyclopediaTrackerKind}),
            [=](Writer& w) { w.cyclopediaTracker(2, entries); }, 1 + 1 + 13, {"onParseCyclopediaTracker(2, " + entriesShown + ")"}},
        {"0xD1 of no items", profileAt(1098), killList({}), kRatNameSize + kRatOutfitSize + 1, {killTrackerShown("")}},
        {"0xD1: a container follows its contents", profileAt(1098), killList({{.id = kTrackerContainer, .contents = {{plain, stack}}}}),
            kRatNameSize + kRatOutfitSize + 1 + kKilledContainerSize + 2 * kKilledPlainSize,
            {killTrackerShown("{count=1, id=102}, {count=20, id=103}, {count=0, id=104}")}},
        {"0xD1: a container in a container", profileAt(1098),
            killList({plain, {.id = kTrackerContainer, .contents = {{stack, {.id = kTrackerContainer, .contents = {{plain}}}}}}}),
            kRatNameSize + kRatOutfitSize + 1 + kKilledPlainSize + kKilledContainerSize + kKilledPlainSize + kKilledContainerSize +
                kKilledPlainSize,
            {killTrackerShown("{count=1, id=102}, {count=20, id=103}, {count=1, id=102}, {count=0, id=104}, {count=0, id=104}")}},
        {"0xD1: four levels and an empty fifth", profileAt(1098),
            killList({nested(3, {plain, {.id = kTrackerContainer, .contents = std::vector<Killed>{}}})}),
            kRatNameSize + kRatOutfitSize + 1 + 4 * kKilledContainerSize + kKilledPlainSize,
            {killTrackerShown("{count=1, id=102}, {count=0, id=104}, {count=0, id=104}, {count=0, id=104}, {count=0, id=104}")}},
        {"0xD1: an id past the types is an item of id 0", profileAt(1098), killList({{.id = 999, .count = 3}}),
            kRatNameSize + kRatOutfitSize + 1 + kKilledPlainSize, {killTrackerShown("{count=3, id=0}")}},
        {"0xCC of kind 0", profileAt(1098), [](Writer& w) { w.impactTracker(0, 4294967295); }, 5,
            {R"(onImpactTracker(0, 4294967295, 0, ""))"}},
        {"0xCC of kind 1: the element", profileAt(1098), [](Writer& w) { w.impactTracker(1, 70, 4); }, 6,
            {R"(onImpactTracker(1, 70, 4, ""))"}},
        {"0xCC of kind 2: the element and the name", profileAt(1098), [](Writer& w) { w.impactTracker(2, 70, 4, "dragon"); }, 6 + 8,
            {R"(onImpactTracker(2, 70, 4, "dragon"))"}},
        {"0xCC of kind 3", profileAt(1098), [](Writer& w) { w.impactTracker(3, 1); }, 5, {R"(onImpactTracker(3, 1, 0, ""))"}},
    };
}

// A free imbuement slot takes one byte and shows as nil, while an occupied one adds its name,
// icon, duration and state. The party analyzer's names are a part of their own behind a byte that
// is sent even when there are none.
std::vector<WindowMessageCase> imbuementAndPartyCases()
{
    // The largest duration shows as -1, since scripts get it as a signed number. The id=1 they see
    // is not written here: it is the slot's place counted from 0, and this one is second of three.
    const Writer::TrackedImbuement strike{.name = "Strike", .iconId = 9, .duration = 4294967295, .state = 1};
    // The loot is 2 to the 32nd, one more than 32 bits hold, and the supply 2 to the 53rd, up to
    // which a double holds every whole number. Unlike the duration above, the largest member id
    // stays positive.
    const Writer::PartyMember rich{.id = 4294967295, .highlight = 1, .loot = 4294967296, .supply = 9007199254740992, .damage = 3};
    // The healing was not set above and must show as 0, not be left out.
    const std::string richShown = "{damage=3, healing=0, highlight=1, loot=4294967296, memberID=4294967295, supply=9007199254740992}";
    return {
        {"0x5D: three slots, the second occupied", profileAt(1098),
            [=](Writer& w) {
                // The slot count is taken from this list: three places make totalSlots=3, free
                // ones included.
                w.imbuementTracker({{.slot = 4, .item = {.id = kTrackerPlain}, .slots = {std::nullopt, strike, std::nullopt}}});
            },
            1 + 1 + 2 + 1 + 1 + (1 + 8 + 2 + 4 + 1) + 1,
            {R"(onUpdateImbuementTracker({{item={count=0, id=102}, slot=4, slots={nil, {duration=-1, iconId=9, id=1, )"
             R"(name="Strike", state=true}}, totalSlots=3}}))"}},
        {"0x5D: no slots", profileAt(1098), [](Writer& w) { w.imbuementTracker({{.slot = 1, .item = {.id = kTrackerPlain}}}); },
            1 + 1 + 2 + 1, {"onUpdateImbuementTracker({{item={count=0, id=102}, slot=1, slots={}, totalSlots=0}})"}},
        {"0x2B: totals past 32 bits, names", profileAt(1098),
            [=](Writer& w) {
                // A member takes 4 + 1 + 32 bytes: its id, its highlight and four amounts of eight
                // bytes each. The name adds 4 + 5, its id and the text "Ann".
                w.partyAnalyzer({.a = 4294967295, .b = 2, .type = 3, .members = {rich}, .names = {{{4294967295, "Ann"}}}});
            },
            4 + 4 + 1 + 1 + (4 + 1 + 32) + 1 + 1 + (4 + 5),
            {"onPartyAnalyzer(4294967295, 2, 3, {" + richShown + R"(}, {{memberID=4294967295, memberName="Ann"}}))"}},
        {"0x2B without names", profileAt(1098), [](Writer& w) { w.partyAnalyzer({.a = 1, .members = {{.id = 5}}}); },
            4 + 4 + 1 + 1 + (4 + 1 + 32) + 1,
            {"onPartyAnalyzer(1, 0, 0, {{damage=0, healing=0, highlight=0, loot=0, memberID=5, supply=0}}, {})"}},
    };
}

// The same messages in each profile's layout.
std::vector<WindowMessageCase> everyTrackerProfileCases()
{
    // These rows mostly leave the size open and check only what scripts hear, which must be the
    // same in each profile except for the quest tracker's first value.
    std::vector<WindowMessageCase> rows;
    for (const GameProfile& profile : GameProfiles::all()) {
        const std::string name(profile.name);
        // From 1410 an entry carries both words, so its first value is the 7 written below. In
        // older layouts it is 0.
        const bool wideTracker = profile.clientVersion >= 1410;
        rows.push_back({name + ": 0xF0", profile, [](Writer& w) { w.questLog({{.id = 2, .name = "q"}}); }, std::nullopt,
            {R"(onQuestLog({{2, "q", false}}))"}});
        rows.push_back({name + ": 0xD0", profile,
            [](Writer& w) { w.questTrackerList(1, {{.a = 5, .b = 7, .first = "a", .second = "b", .third = "c"}}); }, std::nullopt,
            {fmt::format(R"(onQuestTracker(1, {{{{{}, 5, "a", "b", "c"}}}}))", wideTracker ? 7 : 0)}});
        // The item comes before the container that holds it, in every profile.
        rows.push_back({name + ": 0xD1", profile, killList({{.id = kTrackerContainer, .contents = {{{.id = kTrackerPlain, .count = 1}}}}}),
            std::nullopt, {killTrackerShown("{count=1, id=102}, {count=0, id=104}")}});
        rows.push_back({name + ": 0x5D", profile, [](Writer& w) { w.imbuementTracker({{.slot = 2, .item = {.id = kTrackerPlain}}}); },
            std::nullopt, {"onUpdateImbuementTracker({{item={count=0, id=102}, slot=2, slots={}, totalSlots=0}})"}});
        rows.push_back({name + ": 0x2B", profile,
            [](Writer& w) {
                // A name without a member of that id: the two lists are read apart from each
                // other, so an empty member list does not hold back the names.
                w.partyAnalyzer({.a = 1, .names = {{{5, "Bob"}}}});
            },
            std::nullopt, {R"(onPartyAnalyzer(1, 0, 0, {}, {{memberID=5, memberName="Bob"}}))"}});
        // The one row here with a size, as its layout does not change between profiles: 1 + 4 + 1
        // for the kind, amount and element, then 2 + 1 for the text "x".
        rows.push_back(
            {name + ": 0xCC", profile, [](Writer& w) { w.impactTracker(2, 1, 2, "x"); }, 9, {R"(onImpactTracker(2, 1, 2, "x"))"}});
    }
    return rows;
}

// Shared by the two tests below, so a row added to one of the lists is read whole in one and cut
// short in the other.
std::vector<WindowMessageCase> allCases()
{
    std::vector<WindowMessageCase> rows;
    for (auto cases : {questCases, trackerCases, imbuementAndPartyCases, everyTrackerProfileCases}) {
        // The list that cases() returns lives until the inner loop ends, so its rows can be moved
        // out instead of copied.
        for (WindowMessageCase& row : cases())
            rows.push_back(std::move(row));
    }
    return rows;
}

TEST_F(QuestAndTrackerMessagesTest, eachLayoutReadsItsFieldsAndRaisesItsCallback)
{
    expectRowsRead(allCases());
}

TEST_F(QuestAndTrackerMessagesTest, aMessageCutShortRaisesNothing)
{
    expectRowsCutShortRaiseNothing(allCases());
}

// A message that cannot be read on ends in the handler with the rest of
// the buffer: what follows it is never taken for the next message.
TEST_F(QuestAndTrackerMessagesTest, anUnknownTrackerKindOrAFifthLevelWithItemsEndsTheBuffer)
{
    // The logged text is only a part of the line to look for.
    struct Case
    {
        const char* name;
        std::function<void(Writer&)> write;
        const char* logged;
    };
    // The update after kind 255 is valid on its own, so reading on would raise its callback. The
    // last row puts one item inside four containers, which is the fifth level; the same depth with
    // an empty list is read without complaint among the cases above.
    const Case rows[] = {
        {"quest tracker kind 2", [](Writer& w) { w.questTrackerKind(2); }, "unknown quest tracker kind 2"},
        {"quest tracker kind 255 before a whole update", [](Writer& w) { w.questTrackerKind(255).questTrackerUpdate({.a = 1}); },
            "unknown quest tracker kind 255"},
        {"a fifth level of one item", killList({nested(4, {{.id = kTrackerPlain}})}), "kill tracker items nested 5 deep"},
    };
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        const GameProfile profile = profileAt(1410);
        DispatchHarness& harness = speakWindows(profile);
        Writer server(profile);
        row.write(server);
        const DispatchOutcome outcome = harness.dispatchWithSentinel(server.take());
        // A message read to its end gives its size here, as sendAt expects below. This value
        // stands for one that was not.
        EXPECT_EQ(outcome.consumed, -1);
        EXPECT_EQ(outcome.events, Events{});
        // Asserted, since the first line is read next.
        ASSERT_EQ(outcome.log.size(), 1U);
        EXPECT_NE(outcome.log[0].find(row.logged), std::string::npos) << outcome.log[0];
    }
}

// The analyzer on the set clock, through one protocol: what the scripts
// heard of it after each step, its messages told apart by their first
// value.
class PartyAnalyzerThrottleTest : public QuestAndTrackerMessagesTest
{
protected:
    // In milliseconds, as are the times that the tests pass: setNow(400) sets the clock to
    // 50,000,400,000 microseconds.
    static constexpr ticks_t kStart = 50'000'000;

    // The clock belongs to the whole program, so its time is saved before the first change. It is
    // set before the protocol is made, so that the connection begins at time 0 of the test.
    void SetUp() override
    {
        QuestAndTrackerMessagesTest::SetUp();
        m_savedMicros = g_clock.micros();
        setNow(0);
        m_harness = &speakWindows(profileAt(1098));
    }

    // Puts the clock back before the base lets go of the rest, so that later tests do not run on
    // this one's time.
    void TearDown() override
    {
        g_clock.setCurrentMicros(m_savedMicros);
        QuestAndTrackerMessagesTest::TearDown();
    }

    // Milliseconds from the start.
    static void setNow(ticks_t millis) { g_clock.setCurrentMicros((kStart + millis) * 1000); }

    // Only the first value is set, so the rest reads as zeros and empty lists, as raised expects.
    static std::string analyzerMessage(uint32_t value) { return writer("1098").partyAnalyzer({.a = value}).take(); }

    // The message at the time, read whole whether raised or not; then the
    // events due.
    void sendAt(ticks_t millis, uint32_t value)
    {
        // The message is handled before the dispatcher is polled. When a message arrives just as a
        // kept one falls due, the new one therefore comes first.
        setNow(millis);
        const std::string message = analyzerMessage(value);
        const DispatchOutcome outcome = m_harness->dispatchWithSentinel(message);
        // Holding back the callback must not leave bytes behind, or the next message would start
        // in the wrong place.
        EXPECT_EQ(outcome.consumed, static_cast<int>(message.size())) << "at " << millis;
        EXPECT_EQ(outcome.log, Events{});
        keepHeard(outcome.events);
        pollAt(millis);
    }

    // Sets the time itself, so a test can also call it alone to let time pass without a message.
    // The empty dispatch afterwards only collects what the polled events raised.
    void pollAt(ticks_t millis)
    {
        setNow(millis);
        g_dispatcher.poll();
        keepHeard(m_harness->dispatch({}).events);
    }

    // The doubled braces print as {}, so raised(1) is onPartyAnalyzer(1, 0, 0, {}, {}).
    static std::string raised(uint32_t value) { return fmt::format("onPartyAnalyzer({}, 0, 0, {{}}, {{}})", value); }

    // Not owned. A test that opens another connection must assign it again, or it would go on
    // sending through the old harness.
    DispatchHarness* m_harness = nullptr;
    // The analyzer's raises; the session's pings are not this test's.
    Events m_heard;

private:
    // Appends without clearing, so m_heard holds the raises of the whole test in order, across
    // connections too.
    void keepHeard(const Events& events)
    {
        std::copy_if(events.begin(), events.end(), std::back_inserter(m_heard),
            [](const std::string& event) { return event.starts_with("onPartyAnalyzer"); });
    }

    ticks_t m_savedMicros = 0;
};

// Message 1 is raised at once, then 2 and 3 fall within its second and are kept. Message 4 arrives
// at 1000 before the poll and is raised itself, so 3 is never heard. The late poll at 5000 shows
// that nothing was left waiting.
TEST_F(PartyAnalyzerThrottleTest, aSecondRaisesOnceAndTheNextSecondStartsWithTheLatest)
{
    sendAt(0, 1);
    sendAt(400, 2);
    sendAt(999, 3);
    EXPECT_EQ(m_heard, Events{raised(1)});
    sendAt(1000, 4);
    pollAt(5000);
    EXPECT_EQ(m_heard, (Events{raised(1), raised(4)}));
}

// Here no message comes at the end of the second, so the kept one has to be raised by the
// dispatcher: not yet at 999, but at 1000.
TEST_F(PartyAnalyzerThrottleTest, theLastMessageOfASecondIsRaisedWhenTheSecondEnds)
{
    sendAt(0, 1);
    sendAt(400, 2);
    pollAt(999);
    EXPECT_EQ(m_heard, Events{raised(1)});
    pollAt(1000);
    EXPECT_EQ(m_heard, (Events{raised(1), raised(2)}));
    // The kept raise counts as the second's: the next waits for 2000.
    sendAt(1500, 3);
    // Counted from the first raise, message 3 would be free to go at 1500. Counted from the raise
    // at 1000 it has to wait, and 1999 is the last moment at which it must still be silent.
    pollAt(1999);
    EXPECT_EQ(m_heard, (Events{raised(1), raised(2)}));
    pollAt(2000);
    EXPECT_EQ(m_heard, (Events{raised(1), raised(2), raised(3)}));
}

// The first message of a connection does not wait, whenever it comes.
TEST_F(PartyAnalyzerThrottleTest, eachConnectionRaisesItsFirstMessageAtOnce)
{
    sendAt(0, 1);
    // A new protocol only 10 milliseconds after the old one's raise: the second is counted for
    // each connection, not for the program.
    m_harness = &speakWindows(profileAt(1098));
    sendAt(10, 2);
    EXPECT_EQ(m_heard, (Events{raised(1), raised(2)}));
}

// Message 2 is kept until 1000, but its connection is replaced before that. A raise by then would
// tell scripts of a party from a session that has ended.
TEST_F(PartyAnalyzerThrottleTest, aKeptMessageGoesWithItsConnection)
{
    sendAt(0, 1);
    sendAt(400, 2);
    m_harness = &speakWindows(profileAt(1098));
    // Scripts held the old protocol too.
    g_lua.collectGarbage();
    // Far past the 1000 at which message 2 was due, so a kept event that had outlived its protocol
    // would have run by now.
    pollAt(5000);
    EXPECT_EQ(m_heard, Events{raised(1)});
}

} // namespace
