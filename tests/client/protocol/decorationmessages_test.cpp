// The server's decorations of creatures and of the map view: attached
// effects at the alpha of the creature's kind, shaders, and paperdolls put
// on and taken off, and which form of 0x3D the bytes ahead choose.

#include "servermessagetest.h"

#include <client/map/map.h>
#include <client/map/view/mapview.h>
#include <client/things/attachedeffect.h>
#include <client/things/attachedeffectmanager.h>
#include <client/things/effectalphasource.h>
#include <client/things/localplayer.h>
#include <client/things/monster.h>
#include <client/things/paperdoll.h>
#include <client/things/paperdollmanager.h>
#include <client/things/player.h>
#include <framework/graphics/gl/paintershaderprogram.h>
#include <framework/graphics/gl/shadermanager.h>
#include <support/glcontextfixture.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace decorationmessagestest {
namespace {

using Lines = std::vector<std::string>;

// Sends decoration messages through a dispatch harness and looks at the creatures and map views
// they should have changed. The fixture registers one effect and three paperdolls in the global
// managers and puts a known alpha source in place. speakWithCreatures then starts a session for a
// profile and fills the map with three creatures under these ids. Messages go through
// expectConsumed, which also pins the log, and the tests then read the state back. As the
// managers, the map and the script table are global, what a test registers is cleared in TearDown
// and the rest is reset for each session.
constexpr uint32_t kOwnId = 0x10000001;
constexpr uint32_t kOtherPlayerId = 0x10000002;
constexpr uint32_t kMonsterId = 0x40000001;
// Given to no creature on the map, so a message with this id takes the path of a failed lookup.
constexpr uint32_t kUnknownId = 0x40000099;

// Every source kind its own alpha: own 0.25, another player's 0.5, a
// creature's 0.75.
class KindAlphas : public EffectAlphaSource
{
public:
    // The three fractions are exact in binary and give whole percentages, 25, 50 and 75, which the
    // test compares as integers. A kind other than 2 or 3 falls to the local player's value.
    float getEffectAlpha(uint8_t kind) const override
    {
        switch (kind) {
        case 2: return 0.5f;
        case 3: return 0.75f;
        default: return 0.25f;
        }
    }
};

// Shares the definitions and creatures among the tests. SetUp runs once for a test, while
// speakWithCreatures may run many times within it, once per profile or row, so whatever must start
// fresh for each session belongs there.
class DecorationMessagesTest : public ServerMessageTest
{
protected:
    void SetUp() override
    {
        ServerMessageTest::SetUp();
        // Kept before the replacement is set, so that TearDown can put the same source back.
        m_alphasBefore = &effectAlphaSource();
        setEffectAlphaSource(&m_alphas);
        ASSERT_TRUE(g_attachedEffects.registerByThing(1, "glow", 1, ThingCategoryEffect));
        // Paperdolls 7 and 8 in slot 2, 9 in slot 1, with colours of their own;
        // each tells the scripts when it is taken off.
        for (const auto& [id, slot] : {std::pair<uint16_t, uint8_t>{7, 2}, {8, 2}, {9, 1}}) {
            // Registered with a slot and colours that differ from what the messages send, so a
            // test can tell a kept value from one that was overridden.
            const PaperdollPtr paperdoll = g_paperdolls.registerPaperdoll(id, 1);
            ASSERT_TRUE(paperdoll);
            paperdoll->setSlot(slot);
            paperdoll->setHeadColor(1);
            paperdoll->setBodyColor(2);
            paperdoll->setLegsColor(3);
            paperdoll->setFeetColor(4);
        }
        // The handlers are set on the registered definitions, yet the tests expect them to run for
        // the copies a creature wears. detached is a global table, so text() can read it later.
        run("detached = {}\n"
            "for _, id in ipairs({7, 8, 9}) do\n"
            "    g_paperdolls.getById(id).onDetach = function(self, creature)\n"
            "        detached[#detached + 1] = self:getId() .. ' from ' .. creature:getName()\n"
            "    end\n"
            "end");
    }

    void TearDown() override
    {
        // The creatures leave the map before the definitions they were dressed from are cleared.
        g_map.clean();
        g_paperdolls.clear();
        g_attachedEffects.clear();
        // m_alphas dies with the fixture, so the global source must stop pointing at it here.
        setEffectAlphaSource(m_alphasBefore);
        ServerMessageTest::TearDown();
    }

    // The session speaks the profile; the map knows the local player and
    // the two others.
    DispatchHarness& speakWithCreatures(const GameProfile& profile)
    {
        DispatchHarness& harness = speakInGame(profile);
        // Drops the creatures of the session before; the ids are the same for each profile.
        g_map.clean();
        g_map.init();
        // The local player is the protocol's own object, not a new one, so it is renumbered here
        // while the other two are created.
        m_own = harness.protocol()->getLocalPlayer();
        m_own->setId(kOwnId);
        m_other = Player::create();
        m_other->setId(kOtherPlayerId);
        m_other->setName("Mirel");
        m_monster = Monster::create();
        m_monster->setId(kMonsterId);
        m_monster->setName("rat");
        for (const CreaturePtr& creature : {CreaturePtr(m_own), CreaturePtr(m_other), CreaturePtr(m_monster)})
            g_map.addCreature(creature);
        // Without this, names noted under an earlier profile would stand at the front of the next
        // one's list.
        run("detached = {}");
        return harness;
    }

    // One message with the sentinel after it, read to its end with these
    // parts of its log lines.
    static void expectConsumed(DispatchHarness& harness, const std::string& message, const Lines& log = {})
    {
        // The sentinel is not part of the expected count: a handler that reads too far or stops
        // early gives a number other than the message's size.
        const DispatchOutcome outcome = harness.dispatchWithSentinel(message);
        EXPECT_EQ(outcome.consumed, static_cast<int>(message.size()));
        EXPECT_EQ(outcome.events, Lines{});
        // With the default empty list, a single log line fails the check. The assertion also
        // guards the loop below, which indexes both lists together; the parts must come in the
        // order of the lines.
        ASSERT_EQ(outcome.log.size(), log.size()) << (outcome.log.empty() ? "" : outcome.log[0]);
        for (size_t i = 0; i < log.size(); ++i)
            EXPECT_NE(outcome.log[i].find(log[i]), std::string::npos) << outcome.log[i];
    }

    static Lines paperdollsOf(const Creature& creature)
    {
        // One line for each paperdoll, in the order the creature holds them: id, slot, then head,
        // body, legs and feet, as in "7 in 2: 1 2 3 4".
        Lines worn;
        for (const PaperdollPtr& paperdoll : creature.getPaperdolls()) {
            worn.push_back(fmt::format("{} in {}: {} {} {} {}", paperdoll->getId(), paperdoll->getSlot(), paperdoll->getHeadColor(),
                paperdoll->getBodyColor(), paperdoll->getLegsColor(), paperdoll->getFeetColor()));
        }
        return worn;
    }

    // Installed by address as the global source, so it has to live as long as the fixture uses it.
    KindAlphas m_alphas;
    EffectAlphaSource* m_alphasBefore = nullptr;
    LocalPlayerPtr m_own;
    PlayerPtr m_other;
    MonsterPtr m_monster;
};

TEST_F(DecorationMessagesTest, anAttachedEffectTakesTheAlphaOfItsCreaturesKind)
{
    for (const GameProfile& profile : GameProfiles::all()) {
        SCOPED_TRACE(profile.name);
        DispatchHarness& harness = speakWithCreatures(profile);
        ServerMessageWriter writer(profile);
        for (const uint32_t id : {kOwnId, kOtherPlayerId, kMonsterId})
            expectConsumed(harness, writer.attachedEffect(id, 1).take());
        // Follows from KindAlphas: the local player falls to the default 0.25, the other player is
        // kind 2 and the monster kind 3.
        const std::pair<CreaturePtr, int> expected[] = {{m_own, 25}, {m_other, 50}, {m_monster, 75}};
        for (const auto& [creature, percent] : expected) {
            // Stops the test before index 0 is read from an empty list.
            ASSERT_EQ(creature->getAttachedEffects().size(), 1U) << creature->getId();
            const AttachedEffectPtr& effect = creature->getAttachedEffects()[0];
            EXPECT_EQ(effect->getId(), 1);
            EXPECT_EQ(effect->getOpacityPercent(), percent) << creature->getId();
        }
        // A copy each: the template keeps its own opacity.
        EXPECT_NE(m_own->getAttachedEffects()[0], m_other->getAttachedEffects()[0]);

        // An unknown creature and an unregistered effect change nothing.
        expectConsumed(harness, writer.attachedEffect(kUnknownId, 1).take());
        // The missing effect is logged by its manager, whereas the unknown creature above leaves
        // no line.
        expectConsumed(harness, writer.attachedEffect(kMonsterId, 2).take(), {"AttachedEffectManager::getById(2): not found."});
        EXPECT_EQ(m_monster->getAttachedEffects().size(), 1U);
        // Cut short: nothing is attached.
        const DispatchOutcome cut = harness.dispatch(writer.u8(0x34).u32(kMonsterId).u8(1).take());
        // This message goes without a sentinel, whose byte could otherwise fill the gap and let
        // the read succeed.
        EXPECT_EQ(cut.log.size(), 1U);
        EXPECT_EQ(m_monster->getAttachedEffects().size(), 1U);
    }
}

TEST_F(DecorationMessagesTest, paperdollsAreCopiedOnceAndTakeTheSlotAndColoursTheServerSends)
{
    for (const GameProfile& profile : GameProfiles::all()) {
        SCOPED_TRACE(profile.name);
        DispatchHarness& harness = speakWithCreatures(profile);
        ServerMessageWriter writer(profile);
        // Slot 255 and no colours: the definition as it is, copied.
        expectConsumed(harness, writer.attachPaperdoll(kMonsterId, {.id = 7}).take());
        // A second 7, other colours: dropped.
        expectConsumed(harness, writer.attachPaperdoll(kMonsterId, {.id = 7, .slot = 5, .colour = 9}).take());
        // All four colours first, then the head's.
        expectConsumed(harness, writer.attachPaperdoll(kMonsterId, {.id = 8, .slot = 3, .colour = 5, .head = 7}).take());
        // With no slot and no common colour sent, paperdoll 9 keeps slot 1, head 1 and legs 3 and
        // takes body 6 and feet 8.
        expectConsumed(harness, writer.attachPaperdoll(kMonsterId, {.id = 9, .body = 6, .feet = 8}).take());
        // The first entry shows that the second 7 changed neither slot nor colours. For 8, colour
        // 5 fills all four parts and head 7 then replaces the first, giving 7 5 5 5.
        EXPECT_EQ(paperdollsOf(*m_monster), (Lines{"7 in 2: 1 2 3 4", "8 in 3: 7 5 5 5", "9 in 1: 1 6 3 8"}));
        EXPECT_NE(m_monster->getPaperdollById(7), g_paperdolls.getById(7));

        // The whole reference is read first; the unknown creature is logged.
        expectConsumed(harness, writer.attachPaperdoll(kUnknownId, {.id = 8, .shader = "wave"}).take(),
            {fmt::format("could not get creature with id {}", kUnknownId)});
        // Id 40 was not registered, so the lookup logs and the player stays bare.
        expectConsumed(harness, writer.attachPaperdoll(kOtherPlayerId, {.id = 40}).take(), {"PaperdollManager::getById(40): not found."});
        EXPECT_EQ(paperdollsOf(*m_other), Lines{});
    }
}

TEST_F(DecorationMessagesTest, paperdollsComeOffBySlotOrByIdEachTellingTheScripts)
{
    for (const GameProfile& profile : GameProfiles::all()) {
        SCOPED_TRACE(profile.name);
        DispatchHarness& harness = speakWithCreatures(profile);
        ServerMessageWriter writer(profile);
        // Paperdolls 7 and 8 share slot 2, and 9 from slot 1 is put on between them, so taking off
        // by slot has to pass over one in the middle.
        for (const uint16_t id : {7, 9, 8})
            expectConsumed(harness, writer.attachPaperdoll(kMonsterId, {.id = id}).take());
        ASSERT_EQ(paperdollsOf(*m_monster).size(), 3U);

        // By slot: the low byte of the value, 2.
        expectConsumed(harness, writer.detachPaperdoll(kMonsterId, 1, 0x0102).take());
        // 9 stays on although the high byte of 0x0102 is 1, its own slot, so that byte has no say.
        EXPECT_EQ(paperdollsOf(*m_monster), Lines{"9 in 1: 1 2 3 4"});
        EXPECT_EQ(text("table.concat(detached, ', ')"), "7 from rat, 8 from rat");
        // By id; one the creature lacks changes nothing.
        expectConsumed(harness, writer.detachPaperdoll(kMonsterId, 0, 8).take());
        // The 8 sent just before was already off, so the list of detached names below gains 9 and
        // no second 8.
        expectConsumed(harness, writer.detachPaperdoll(kMonsterId, 0, 9).take());
        EXPECT_EQ(paperdollsOf(*m_monster), Lines{});
        EXPECT_EQ(text("table.concat(detached, ', ')"), "7 from rat, 8 from rat, 9 from rat");
        expectConsumed(
            harness, writer.detachPaperdoll(kUnknownId, 0, 9).take(), {fmt::format("could not get creature with id {}", kUnknownId)});
    }
}

// The reshape form needs 14 bytes ahead and a fifth of 3; the paperdoll
// form is 7 bytes long, so whatever follows it counts.
TEST_F(DecorationMessagesTest, theBytesAheadChooseThePaperdollFormOf0x3D)
{
    // Each row follows the same message with different bytes and gives the opcodes the dispatcher
    // should meet, which shows how much each form took.
    struct Case
    {
        const char* name;
        // The fifth byte after the opcode, behind the four of the creature's id; it doubles as the
        // value that can select the reshape form.
        uint8_t bySlot;
        // What follows the paperdoll form before the sentinel.
        std::string after;
        // Each opcode with its offset. The paperdoll form ends at offset 8, its opcode and seven
        // bytes; 0x0C is the sentinel.
        std::vector<std::pair<int, int>> opcodes;
        // Null means that nothing may be logged.
        const char* log;
    };
    ServerMessageWriter following(GameProfiles::named("latest"));
    // Two letters make this five bytes long, so with the sentinel 7 + 5 + 1 = 13 bytes lie ahead,
    // one short of the 14 the reshape needs.
    const std::string mapShader = following.mapShader("ab").take();
    // Eight bytes long, so 7 + 8 + 1 = 16 lie ahead. Its last byte is the high byte of 9, the 0x00
    // that the third row meets at offset 15.
    const std::string detach = following.detachPaperdoll(kMonsterId, 0, 9).take();
    const Case rows[] = {
        {"13 bytes ahead and a fifth of 3", 3, mapShader, {{0x3D, 0}, {0x37, 8}, {0x0C, 13}}, nullptr},
        {"16 bytes ahead and a fifth of 2", 2, detach, {{0x3D, 0}, {0x3D, 8}, {0x0C, 16}}, nullptr},
        // The reshape takes 14 of them; the last byte of the detach is read as an opcode.
        {"16 bytes ahead and a fifth of 3: the other form", 3, detach, {{0x3D, 0}, {0x00, 15}}, "Unhandled opcode 0x00"},
    };
    const GameProfile& profile = GameProfiles::named("latest");
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        DispatchHarness& harness = speakWithCreatures(profile);
        ServerMessageWriter writer(profile);
        const DispatchOutcome outcome =
            harness.dispatchWithSentinel(writer.detachPaperdoll(kOtherPlayerId, row.bySlot, 1).take() + row.after);
        EXPECT_EQ(outcome.opcodes, row.opcodes);
        if (row.log) {
            ASSERT_EQ(outcome.log.size(), 1U);
            EXPECT_NE(outcome.log[0].find(row.log), std::string::npos) << outcome.log[0];
        } else {
            EXPECT_EQ(outcome.log, Lines{});
        }
    }
}

// Adds a GL context, which shaders need to be compiled. Where none can be made the tests are
// skipped; GoogleTest still runs TearDown then, so it must cope with a SetUp that ended early.
class DecorationShadersTest : public DecorationMessagesTest
{
protected:
    void SetUp() override
    {
        DecorationMessagesTest::SetUp();
        m_graphics.emplace(Size(16, 16));
        if (!m_graphics->context().isValid())
            GTEST_SKIP() << m_graphics->context().error();
        // Made at once: the test runs on the main thread.
        g_shaders.createShader("wave", false);
        g_shaders.createShader("night", false);
        ASSERT_TRUE(g_shaders.getShader("night"));
    }

    void TearDown() override
    {
        // The context goes before the base fixture is torn down, the reverse of the order in
        // SetUp.
        m_graphics.reset();
        DecorationMessagesTest::TearDown();
    }

    std::optional<ScopedGlGraphics> m_graphics;
};

TEST_F(DecorationShadersTest, aCreaturesShaderIsSetByNameAndClearedByAnEmptyOne)
{
    DispatchHarness& harness = speakWithCreatures(GameProfiles::named("1281"));
    ServerMessageWriter writer(GameProfiles::named("1281"));
    const uint8_t wave = g_shaders.getShader("wave")->getShaderId();
    expectConsumed(harness, writer.creatureShader(kMonsterId, "wave").take());
    EXPECT_EQ(m_monster->getShaderId(), wave);
    expectConsumed(harness, writer.creatureShader(kMonsterId, "").take());
    EXPECT_EQ(m_monster->getShaderId(), 0);
    // Set again first, so that the 0 after the unknown name shows a shader being cleared and not
    // one that was absent already.
    expectConsumed(harness, writer.creatureShader(kMonsterId, "wave").take());
    expectConsumed(harness, writer.creatureShader(kMonsterId, "no such shader").take());
    EXPECT_EQ(m_monster->getShaderId(), 0);
    expectConsumed(harness, writer.creatureShader(kUnknownId, "wave").take());
}

TEST_F(DecorationShadersTest, theMapsShaderGoesToItsFirstViewWithoutFades)
{
    DispatchHarness& harness = speakWithCreatures(GameProfiles::named("latest"));
    ServerMessageWriter writer(GameProfiles::named("latest"));
    // No view: read and dropped.
    expectConsumed(harness, writer.mapShader("wave").take());

    // Both views are locals of the test, so they are destroyed before TearDown drops the GL
    // context.
    MapView first;
    MapView second;
    expectConsumed(harness, writer.mapShader("night").take());
    EXPECT_EQ(first.getShader(), g_shaders.getShader("night"));
    // The shader is in place at once, with no transition left running.
    EXPECT_FALSE(first.isSwitchingShader());
    EXPECT_EQ(second.getShader(), nullptr);
    expectConsumed(harness, writer.mapShader("").take());
    EXPECT_EQ(first.getShader(), nullptr);
}

} // namespace
} // namespace decorationmessagestest
