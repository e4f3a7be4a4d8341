// Items, outfits and creatures as server messages carry them, read over
// the versions and features that shape them.

#include "servermessagetest.h"

#include <client/assets/thingtypemanager.h>
#include <client/game/game.h>
#include <client/map/map.h>
#include <client/map/tile.h>
#include <client/protocol/creaturereader.h>
#include <client/protocol/itemreader.h>
#include <client/protocol/mapdescriptionmessages.h>
#include <client/protocol/outfitreader.h>
#include <client/protocol/thingreader.h>
#include <client/things/attachedeffect.h>
#include <client/things/attachedeffectmanager.h>
#include <client/things/item.h>
#include <client/things/localplayer.h>
#include <client/things/paperdoll.h>
#include <client/things/paperdollmanager.h>
#include <framework/core/color.h>
#include <framework/core/logger.h>
#include <framework/net/inputmessage.h>
#include <support/logcapture.h>
#include <support/syntheticcreatures.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using ThingReadersTest = ServerMessageTest;

// Makes a message whose reading starts at the first of the given bytes. The read position is put
// at the header position after the buffer is filled, and the tests rely on it when they compare
// getReadSize() with the number of bytes they wrote.
InputMessage messageOf(const std::string& bytes)
{
    InputMessage message;
    message.setBuffer(bytes);
    message.setReadPos(message.getHeaderPos());
    return message;
}

// One item to write and read back. The row is run over all profiles, so its expectations must hold
// in each of them, apart from oldFields, which is compared for the old profile alone.
struct ItemCase
{
    const char* name;
    // Switched on over each profile.
    std::vector<Zmb::GameFeature> features;
    // Given to the writer, and its id is compared with the id of the item read. Fields such as
    // classified and container describe the type to the writer, so they must agree with the
    // synthetic type behind the id.
    ServerMessageWriter::ItemFields item;
    // What follows the id in the old profile.
    std::string oldFields;
    // May be null when the row has no more to check than the id and the number of bytes read.
    std::function<void(const Item&)> check;
};

// Each row over every profile, the item written by the server message
// writer; its bytes in the old profile are pinned here too, so that the
// writer is no copy of a reader's mistake.
TEST_F(ThingReadersTest, anItemReadsExactlyThePartsItsFeaturesAndTypeCallFor)
{
    using Fields = ServerMessageWriter::ItemFields;
    const uint16_t plain = SyntheticGameWorld::kPlainItem;
    const uint16_t container = SyntheticGameWorld::kContainerItem;
    // Strings with a zero byte in them are built with an explicit length, because a plain literal
    // would end at the first zero. The length must be kept in step with the bytes: a flag, a
    // four-byte number and a closing byte make 6.
    const ItemCase rows[] = {
        {"the id alone", {}, {.id = plain}, "", nullptr},
        {"feature 41: a mark byte before 1281", {Zmb::GameThingMarks}, {.id = plain}, std::string(1, '\0'), nullptr},
        {"a stackable type's count, 8-bit", {}, {.id = SyntheticGameWorld::kStackableItem, .count = 7}, "\x07",
            [](const Item& item) { EXPECT_EQ(item.getCount(), 7); }},
        {"feature 104: 16-bit", {Zmb::GameWideCounts}, {.id = SyntheticGameWorld::kStackableItem, .count = 300}, std::string("\x2C\x01", 2),
            [](const Item& item) { EXPECT_EQ(item.getCount(), 300); }},
        {"feature 131: a tier for every item", {Zmb::GameTierOfEveryItem}, {.id = plain, .tier = 5}, "\x05",
            [](const Item& item) { EXPECT_EQ(item.getTier(), 5); }},
        {"feature 86: a tier for a classified item, read once", {Zmb::GameThingUpgradeClassification},
            {.id = SyntheticGameWorld::kClassifiedItem, .classified = true, .tier = 3}, "\x03",
            [](const Item& item) { EXPECT_EQ(item.getTier(), 3); }},
        {"feature 86: none for an unclassified one", {Zmb::GameThingUpgradeClassification}, {.id = plain}, "", nullptr},
        {"feature 129, flag 0", {Zmb::GameServerItemClock}, {.id = plain}, std::string(1, '\0'), nullptr},
        {"feature 129, flag 1: a paused clock", {Zmb::GameServerItemClock}, {.id = plain, .clock = Fields::Clock{60, true}},
            std::string("\x01\x3C\x00\x00\x00\x01", 6),
            [](const Item& item) {
                // The flag 1 is followed by 3C 00 00 00, which is 60, and then by the paused byte
                // 1. A paused clock must keep its time, not run, and be marked as stopped by the
                // server.
                EXPECT_EQ(item.getDurationTime(), 60U);
                EXPECT_FALSE(item.isDurationRunning());
                EXPECT_TRUE(item.isClockStoppedByServer());
            }},
        {"feature 139, flag 1: the charges", {Zmb::GameItemChargesFlag}, {.id = plain, .charges = Fields::Charges{7, 9}},
            std::string("\x01\x07\x00\x00\x00\x09", 6),
            [](const Item& item) {
                // After the flag come the charges as four bytes, 7, and a single byte for the
                // maximum, 9. As the maximum is above the charges, it is taken as sent.
                EXPECT_EQ(item.getCharges(), 7U);
                EXPECT_EQ(item.getMaxCharges(), 9U);
            }},
        {"feature 106: loot type 4 shows the loot highlight", {Zmb::GameContainerLootValues},
            {.id = container, .container = true, .lootType = 4}, "\x04", [](const Item& item) { EXPECT_TRUE(item.hasLootHighlight()); }},
        {"feature 106: loot type 11, two values before 1332 and three from it", {Zmb::GameContainerLootValues},
            {.id = container, .container = true, .lootType = 11}, "\x0B" + std::string(8, '\0'),
            [](const Item& item) { EXPECT_FALSE(item.hasLootHighlight()); }},
        {"features 83 and 84: a byte each, a word after one not 0", {Zmb::GameContainerLootTypes, Zmb::GameContainerLootSecondField},
            {.id = container, .container = true, .lootType = 1}, std::string("\x01\x00\x00\x00\x00\x01\x00\x00\x00\x00", 10), nullptr},
        {"feature 101: the shader's name", {Zmb::GameItemShaders}, {.id = plain}, std::string("\x00\x00", 2), nullptr},
        {"feature 117: the tooltip", {Zmb::GameItemTooltips}, {.id = plain, .tooltip = "hi"}, std::string("\x02\x00hi", 4),
            [](const Item& item) { EXPECT_EQ(item.getTooltip(), "hi"); }},
    };
    // Profiles and rows are crossed, so a part that depends on the version as well as on a feature
    // is read in each combination. Both names go into the trace, since a row's name alone would
    // not tell which profile failed.
    for (const GameProfile& base : GameProfiles::all()) {
        for (const ItemCase& row : rows) {
            SCOPED_TRACE(std::string(base.name) + ": " + row.name);
            GameProfile profile = base;
            for (const Zmb::GameFeature feature : row.features)
                profile = profile.with(feature);
            // getItem is given nothing but the message, so the profile must be in force before the
            // read. The object lives for one round of the loop, and the next row sets its own
            // profile.
            const ScopedGameProfile speaking(profile);
            // The writer gets the same profile as an argument, so both sides work from one set of
            // features and one version.
            const std::string written = ServerMessageWriter(profile).item(row.item).take();
            // The first two bytes are the item id, which the pinned text leaves out. For the
            // stackable row with count 7, what remains after substr(2) is the single byte 07.
            if (base.name == "old") {
                EXPECT_EQ(written.substr(2), row.oldFields);
            }
            // A byte after the item shows that it stops where it must.
            InputMessage message = messageOf(written + "\xEE");
            const ItemPtr item = ItemReader::getItem(message);
            ASSERT_TRUE(item);
            EXPECT_EQ(item->getId(), row.item.id);
            // Checks both directions: a part left unread makes the size too small, and a part read
            // without being sent takes the EE byte and makes it too large by one.
            EXPECT_EQ(message.getReadSize(), static_cast<int>(written.size()));
            if (row.check)
                row.check(*item);
        }
    }
}

// E7 03 is 0x03E7, or 999, an id the synthetic world has no item for. The reader must throw
// instead of handing back a null item, and the message must name the id.
TEST_F(ThingReadersTest, anIdThatNamesNoItemThrows)
{
    const ScopedGameProfile speaking(GameProfiles::named("old"));
    InputMessage message = messageOf(std::string("\xE7\x03", 2));
    try {
        ItemReader::getItem(message);
        // Reached when getItem returned normally. FAIL reports the missing exception and leaves
        // the test, so that case cannot pass unnoticed.
        FAIL() << "no exception";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "ProtocolGame::getItem: unable to create item with invalid id 999");
    }
}

// The three reads build on each other and must stay in this order: the second needs the highest
// charges that the first left in the session for the same item id.
TEST_F(ThingReadersTest, chargesWithoutAMaximumTakeTheSessionsHighestForTheItem)
{
    const ScopedGameProfile speaking(GameProfiles::named("old"));
    // A new session knows no maxima.
    g_game.resetGameStates();
    const ItemPtr first = Item::create(SyntheticGameWorld::kPlainItem);
    // Four bytes of charges, 5, and a last byte of 1. That byte is below the charges, and the
    // maximum comes out as 5, which is the value the session then knows.
    InputMessage message = messageOf(std::string("\x05\x00\x00\x00\x01", 5));
    ItemReader::readItemCharges(message, first);
    EXPECT_EQ(first->getMaxCharges(), 5U);
    EXPECT_TRUE(first->hasDisplayCharges());

    const ItemPtr second = Item::create(SyntheticGameWorld::kPlainItem);
    // The charges are 3 and the last byte is 0, so the message gives no maximum. The 5 from the
    // first item is used, although this is another Item object: the memory goes by item id.
    message = messageOf(std::string("\x03\x00\x00\x00\x00", 5));
    ItemReader::readItemCharges(message, second);
    EXPECT_EQ(second->getCharges(), 3U);
    EXPECT_EQ(second->getMaxCharges(), 5U);

    // No charges at all: the maximum becomes 0 in spite of the last byte 4 and the remembered 5,
    // and nothing is left to display. The item is the one that had 3 of 5 before, so old values
    // must be overwritten.
    message = messageOf(std::string("\x00\x00\x00\x00\x04", 5));
    ItemReader::readItemCharges(message, second);
    EXPECT_EQ(second->getMaxCharges(), 0U);
    EXPECT_FALSE(second->hasDisplayCharges());
}

TEST_F(ThingReadersTest, outfitsOfItemsEffectsAndUnknownLooks)
{
    // The feature makes the look type two bytes wide. The byte strings below depend on it: with a
    // one-byte look type the fields after it would shift.
    const ScopedGameProfile speaking(GameProfiles::named("old").with(Zmb::GameLooktypeU16));
    // Look type 0 is followed by an item id in two bytes. With that id 0 as well, the outfit
    // stands for an effect and takes the fixed auxiliary type.
    InputMessage effect = messageOf(std::string("\x00\x00\x00\x00", 4));
    const Outfit asEffect = OutfitReader::getOutfit(effect, true);
    EXPECT_EQ(asEffect.getCategory(), ThingCategoryEffect);
    EXPECT_EQ(asEffect.getAuxType(), OutfitReader::kEffectOutfitAuxType);

    // Look type 0 again, now with the id 0x0066, or 102, which is the plain item. The id itself
    // ends up as the auxiliary type.
    InputMessage item = messageOf(std::string("\x00\x00\x66\x00", 4));
    EXPECT_EQ(OutfitReader::getOutfit(item, true).getAuxType(), SyntheticGameWorld::kPlainItem);

    // Made after the two valid outfits were read, so the single line expected below belongs to the
    // unknown look.
    const LogCapture log;
    // Look type 9 is followed by four colour bytes. They must be consumed although the look is
    // refused, which the read size of 6 proves; otherwise the next field of a message would start
    // in the colours. The outfit falls back to creature look 0.
    InputMessage unknown = messageOf(std::string("\x09\x00\x01\x02\x03\x04", 6));
    const Outfit creature = OutfitReader::getOutfit(unknown, true);
    EXPECT_EQ(creature.getCategory(), ThingCategoryCreature);
    EXPECT_EQ(creature.getLookType(), 0);
    EXPECT_EQ(unknown.getReadSize(), 6);
    ASSERT_EQ(log.lines().size(), 1U);
    EXPECT_NE(log.lines()[0].find("invalid outfit looktype 9"), std::string::npos);
}

// A reference takes six bytes in both forms. If the first word is FF FF, the other four are a
// creature id; otherwise they are y, z and the stack position. A failed lookup must give null and
// still use up all six.
TEST_F(ThingReadersTest, aMapReferenceToNothingIsLoggedAndReadToItsEnd)
{
    const ScopedGameProfile speaking(GameProfiles::named("old"));
    SyntheticGameWorld::buildMap();
    struct Case
    {
        std::string bytes;
        const char* logged;
    };
    // The first row asks for creature 7, the second for position 1,2,3 where the map has nothing,
    // the third for a tile that exists but is too short.
    const Case rows[] = {
        {std::string("\xFF\xFF\x07\x00\x00\x00", 6), "ProtocolGame::getMappedThing: no creature with id 7"},
        {std::string("\x01\x00\x02\x00\x03\x00", 6), "no thing at pos:1,2,3, stackpos:0"},
        // The centre holds one ground: stack position 1 is past it.
        {std::string("\x64\x00\x64\x00\x07\x01", 6), "no thing at pos:100,100,7, stackpos:1"},
    };
    for (const Case& row : rows) {
        SCOPED_TRACE(row.logged);
        // A new capture for each row keeps the count at one line. A capture shared by the rows
        // would add up their lines.
        const LogCapture log;
        InputMessage message = messageOf(row.bytes);
        EXPECT_FALSE(ThingReader::getMappedThing(message));
        EXPECT_TRUE(message.eof());
        ASSERT_EQ(log.lines().size(), 1U);
        EXPECT_NE(log.lines()[0].find(row.logged), std::string::npos) << log.lines()[0];
    }
    // The same tile as in the last row with stack position 0, which does exist. This shows that
    // the failures above come from the references and not from the way the bytes are laid out.
    InputMessage ground = messageOf(std::string("\x64\x00\x64\x00\x07\x00", 6));
    const ThingPtr found = ThingReader::getMappedThing(ground);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->getId(), SyntheticGameWorld::kGround);
    g_map.clean();
}

// 0x61 in the old profile: ids, name, then the common part.
// Before client version 910 the id tells the kind.
std::string newCreature(uint32_t removeId, uint32_t id, const std::string& name)
{
    // The type word 0x61 is not among these bytes. Callers pass CreatureReader::kNewCreature
    // instead, so reading starts directly at the first id.
    ServerMessageWriter writer(GameProfiles::named("old"));
    // With an empty name this head is 4 + 4 + 2 = 10 bytes long: two ids and the string's length
    // word. Tests that need just the common part cut it off with substr(10), so a change to the
    // head must be carried over to them.
    writer.u32(removeId).u32(id).string(name);
    // Health, direction, outfit (look 1 and colours), light, speed, skull,
    // shield, the unpassable byte.
    writer.u8(100).u8(2).u8(1).u8(0).u8(0).u8(0).u8(0).u8(3).u8(215).u16(220).u8(0).u8(0).u8(0);
    return writer.take();
}

// Each message is read through to a creature that is compared by pointer, because a second object
// with the same id would pass a comparison of fields.
TEST_F(ThingReadersTest, newCreaturesAreMadeOnceAndTheLocalPlayerNever)
{
    DispatchHarness& harness = speak("old");
    g_map.init();
    const LocalPlayerPtr player = harness.protocol()->getLocalPlayer();
    ASSERT_TRUE(player);
    // The id must be set before the read, as it is what ties the message to the player. The reader
    // then returns this same object, marks it as known and enters it in the map.
    player->setId(0x10000001);

    InputMessage own = messageOf(newCreature(0, 0x10000001, "Aldric"));
    EXPECT_EQ(CreatureReader::getCreature(*harness.protocol(), own, CreatureReader::kNewCreature), player);
    EXPECT_TRUE(player->isKnown());
    EXPECT_EQ(g_map.getCreatureById(0x10000001), player);

    // The id 0x40000001 is what makes the creature a monster in this profile, since the bytes
    // carry no kind.
    InputMessage monster = messageOf(newCreature(0, 0x40000001, "rat"));
    const CreaturePtr rat = CreatureReader::getCreature(*harness.protocol(), monster, CreatureReader::kNewCreature);
    ASSERT_TRUE(rat);
    EXPECT_TRUE(rat->isMonster());
    EXPECT_EQ(rat->getSpeed(), 220);
    EXPECT_TRUE(monster.eof());
    // Here the id to remove is the creature's own id. Even so the reader must return the rat it
    // has, not drop it and build another.
    InputMessage again = messageOf(newCreature(0x40000001, 0x40000001, "rat"));
    EXPECT_EQ(CreatureReader::getCreature(*harness.protocol(), again, CreatureReader::kNewCreature), rat);

    // A known creature the map lacks is logged and read to its end.
    const std::string known = std::string("\x05\x00\x00\x00", 4) + newCreature(0, 0, "").substr(4 + 4 + 2);
    // The known form starts with a single id, here 5, followed by the common part taken from a new
    // creature with its 10-byte head cut off. The null result must not stop the fields from being
    // read, as eof() shows.
    InputMessage missing = messageOf(known);
    const LogCapture log;
    EXPECT_FALSE(CreatureReader::getCreature(*harness.protocol(), missing, CreatureReader::kKnownCreature));
    EXPECT_TRUE(missing.eof());
    ASSERT_EQ(log.lines().size(), 1U);
    EXPECT_NE(log.lines()[0].find("server said that a creature is known, but it's not"), std::string::npos);
    g_map.clean();
}

// With features 22 and 103: the name in capitals, and the server's
// attached effects in place of those it sent before; the one a script
// attached for good stays.
TEST_F(ThingReadersTest, aKnownCreatureTakesTheServersEffectsAndATurn)
{
    const GameProfile profile = GameProfiles::named("old").with(Zmb::GameFormatCreatureName).with(Zmb::GameCreatureAttachedEffects);
    DispatchHarness& harness = speak(profile);
    g_map.init();
    // The messages name effects by id alone, so ids 1 to 3 have to be registered before the first
    // creature is read.
    for (uint16_t id = 1; id <= 3; ++id)
        ASSERT_TRUE(g_attachedEffects.registerByThing(id, "glow", 1, ThingCategoryEffect));
    // Appends the effect list, a count byte and then a word for each id, behind the common part.
    // The creature bytes must therefore end exactly where that list begins.
    const auto withEffects = [](std::string creature, std::initializer_list<uint16_t> ids) {
        ServerMessageWriter writer(GameProfiles::named("old"));
        writer.u8(static_cast<uint8_t>(ids.size()));
        for (const uint16_t id : ids)
            writer.u16(id);
        return creature + writer.take();
    };
    // The name has two spaces in a row. The capitals are put in word by word, and the expected
    // "Old  Rat" shows that the spacing is kept as sent.
    InputMessage first = messageOf(withEffects(newCreature(0, 0x40000002, "old  rat"), {1}));
    const CreaturePtr rat = CreatureReader::getCreature(*harness.protocol(), first, CreatureReader::kNewCreature);
    ASSERT_TRUE(rat);
    EXPECT_TRUE(first.eof());
    EXPECT_EQ(rat->getName(), "Old  Rat");
    // Effect 2 is attached by a direct call and not by a message, which is how it counts as a
    // script's own.
    const AttachedEffectPtr scripts = g_attachedEffects.getById(2);
    rat->attachEffect(scripts);

    // Effect 1 came from the server and is missing from the new list, so it must go; 3 is new.
    // Effect 2 is in the list and already on the creature through the script, and must not appear
    // twice: the expected ids are 2 and 3, once each.
    InputMessage again = messageOf(withEffects(std::string("\x02\x00\x00\x40", 4) + newCreature(0, 0, "").substr(10), {3, 2}));
    EXPECT_EQ(CreatureReader::getCreature(*harness.protocol(), again, CreatureReader::kKnownCreature), rat);
    EXPECT_TRUE(again.eof());
    std::vector<uint16_t> held;
    for (const AttachedEffectPtr& effect : rat->getAttachedEffects())
        held.push_back(effect->getId());
    // The creature keeps its effects in an order of its own.
    std::sort(held.begin(), held.end());
    EXPECT_EQ(held, (std::vector<uint16_t>{2, 3}));

    // 0x63: the id, the direction and the unpassable byte (from 953; old
    // is 860).
    InputMessage turn = messageOf(std::string("\x02\x00\x00\x40\x01", 5));
    EXPECT_EQ(CreatureReader::getCreature(*harness.protocol(), turn, CreatureReader::kCreatureTurn), rat);
    EXPECT_TRUE(turn.eof());
    EXPECT_EQ(rat->getDirection(), Zmb::East);
    g_attachedEffects.clear();
    g_map.clean();
}

// One creature in the new form. Unlike an item row, it brings its own profile, and its check is
// called without a test for null, so each row has to supply one.
struct CreatureCase
{
    const char* name;
    GameProfile profile;
    // Handed to the writer, which decides from the profile which of these fields go into the
    // message. A row may set fields that its version does not carry, as the first one does with
    // the kind.
    ServerMessageWriter::CreatureFields fields;
    std::function<void(const Creature&)> check;
};

// The new form as the writer gives it for each profile, read back: every
// field the version and the features carry, and not a byte more.
TEST_F(ThingReadersTest, aNewCreatureReadsTheFieldsOfItsVersionAndFeatures)
{
    using Fields = ServerMessageWriter::CreatureFields;
    const GameProfile old = GameProfiles::named("old");
    const GameProfile v1098 = GameProfiles::named("1098");
    const GameProfile v1281 = GameProfiles::named("1281");
    const GameProfile v1412 = GameProfiles::named("1412");
    const GameProfile latest = GameProfiles::named("latest");
    // Works on a copy and returns it, so the plain profiles above stay usable for the rows that
    // need them without these features.
    const auto everyFeature = [](const GameProfile& profile) {
        GameProfile all = profile;
        for (const Zmb::GameFeature feature : {Zmb::GameThingMarks, Zmb::GameCreatureIcons, Zmb::GameCreatureEmblems, Zmb::GamePaperdolls,
                 Zmb::GameCreatureShaders, Zmb::GameCreatureAttachedEffects, Zmb::GameLooktypeU16, Zmb::GameOutfitAddons, Zmb::GameMounts,
                 Zmb::GameWingsAurasEffectsShader})
            all = all.with(feature);
        return all;
    };
    // Speed 300 and the icon's count of 300 do not fit into a byte, so a field read too narrow
    // shows up. In the paperdoll's colours the first place is for all four parts and the second
    // for the head, so just the head gets colour 9.
    const Fields decorated{.id = 0x10000005,
        .kind = 0,
        .name = "Knight",
        .health = 60,
        .direction = 1,
        .outfit = {.lookType = 1, .head = 3, .addons = 1, .mount = 0},
        .lightIntensity = 4,
        .lightColour = 30,
        .speed = 300,
        .icons = {{1, 2, 300}},
        .skull = 2,
        .shield = 3,
        .emblem = 1,
        .vocation = 4,
        .icon = 5,
        .mark = 7,
        .unpassable = false,
        .paperdolls = {{.id = 1, .colours = {0, 9, 0, 0, 0}}},
        .attachedEffects = {1}};
    // Holds what the decorated rows share. Icons and the vocation are left out because the old
    // profile does not give them back; the rows for later versions add those checks themselves.
    const auto decoratedCheck = [](const Creature& creature) {
        EXPECT_TRUE(creature.isPlayer());
        EXPECT_EQ(creature.getName(), "Knight");
        EXPECT_EQ(creature.getHealthPercent(), 60);
        EXPECT_EQ(creature.getDirection(), Zmb::East);
        EXPECT_EQ(creature.getOutfit().getHead(), 3);
        EXPECT_EQ(creature.getSpeed(), 300);
        EXPECT_EQ(creature.getSkull(), 2);
        EXPECT_EQ(creature.getShield(), 3);
        EXPECT_EQ(creature.getEmblem(), 1);
        EXPECT_EQ(creature.getIcon(), 5);
        EXPECT_TRUE(creature.isPassable());
        EXPECT_TRUE(creature.isStaticSquareVisible());
        // The mark 7 is an 8-bit colour and turns into a square that stays visible in that colour.
        EXPECT_EQ(creature.getStaticSquareColor(), Color::from8bit(7));
        // Stops this check if the list has another size, because the next line reads element 0.
        ASSERT_EQ(creature.getPaperdolls().size(), 1U);
        EXPECT_EQ(creature.getPaperdolls()[0]->getHeadColor(), 9);
        EXPECT_EQ(creature.getAttachedEffects().size(), 1U);
    };
    // The first two rows send the same id, 0x40000005, and the same kind 2. The old profile
    // ignores the kind and makes a monster from the id, while 1098 reads the kind byte and makes
    // an NPC.
    const CreatureCase rows[] = {
        {"old: the plain fields, the kind from the id", old, {.id = 0x40000005, .kind = 2, .health = 70, .speed = 180},
            [](const Creature& creature) {
                EXPECT_TRUE(creature.isMonster());
                EXPECT_EQ(creature.getHealthPercent(), 70);
                EXPECT_EQ(creature.getSpeed(), 180);
                // The old version has no unpassable byte, and a creature then counts as not
                // passable.
                EXPECT_FALSE(creature.isPassable());
                EXPECT_TRUE(creature.getIcons().empty());
            }},
        {"1098: the kind byte", v1098, {.id = 0x40000005, .kind = 2}, [](const Creature& creature) { EXPECT_TRUE(creature.isNpc()); }},
        {"old with every feature", everyFeature(old), decorated, decoratedCheck},
        {"1281 with every feature: icons and the vocation", everyFeature(v1281), decorated,
            [&](const Creature& creature) {
                decoratedCheck(creature);
                EXPECT_EQ(creature.getIcons(), (std::vector<Creature::Icon>{{1, 2, 300}}));
                EXPECT_EQ(creature.getVocation(), 4);
            }},
        {"latest with every feature", everyFeature(latest), decorated,
            [&](const Creature& creature) {
                decoratedCheck(creature);
                EXPECT_EQ(creature.getVocation(), 4);
            }},
        {"1412 with marks: the player's own summon", v1412.with(Zmb::GameThingMarks),
            {.id = 0x40000006, .kind = 3, .master = SyntheticCreatures::kPlayerId},
            [](const Creature& creature) {
                // The row sends kind 3 with the local player as master, and the type stays 3. The
                // next row sends kind 3 with master 99, and the type becomes 4: the reader
                // compares the master with the player's id.
                EXPECT_EQ(creature.getType(), 3);
                EXPECT_EQ(creature.getMasterId(), SyntheticCreatures::kPlayerId);
            }},
        {"latest with marks: another's summon", latest.with(Zmb::GameThingMarks), {.id = 0x40000006, .kind = 3, .master = 99},
            [](const Creature& creature) {
                EXPECT_EQ(creature.getType(), 4);
                EXPECT_EQ(creature.getMasterId(), 99U);
            }},
        // Without feature 41 the kind of the common part counts as 0.
        {"1281 without marks: the master in the head, a vocation after", v1281, {.id = 0x40000006, .kind = 3, .master = 99, .vocation = 6},
            [](const Creature& creature) {
                EXPECT_EQ(creature.getMasterId(), 99U);
                EXPECT_EQ(creature.getVocation(), 6);
            }},
    };
    for (const CreatureCase& row : rows) {
        SCOPED_TRACE(row.name);
        DispatchHarness& harness = speak(row.profile);
        g_map.init();
        // Must come before the read: the two summon rows differ in whether the master is this id.
        harness.protocol()->getLocalPlayer()->setId(SyntheticCreatures::kPlayerId);
        // The decorated creature refers to effect 1 and paperdoll 1. Both need a definition, or
        // the reader would have nothing to attach and the checks on the list sizes would fail.
        ASSERT_TRUE(g_attachedEffects.registerByThing(1, "glow", 1, ThingCategoryEffect));
        ASSERT_TRUE(g_paperdolls.registerPaperdoll(1, 1));
        ServerMessageWriter writer(row.profile);
        // No kind is passed to getCreature here, so the reader takes the form from the message's
        // own start. The extra EE must be the one byte left over.
        InputMessage message = messageOf(writer.newCreature(row.fields).take() + "\xEE");
        const CreaturePtr creature = CreatureReader::getCreature(*harness.protocol(), message);
        ASSERT_TRUE(creature);
        EXPECT_EQ(message.getUnreadSize(), 1);
        EXPECT_EQ(g_map.getCreatureById(row.fields.id), creature);
        row.check(*creature);
        // The managers and the map are shared by the whole program. They are emptied in each round
        // because the next one registers the same ids and may use the same creature id.
        g_attachedEffects.clear();
        g_paperdolls.clear();
        g_map.clean();
    }
}

// Sends the three forms in the order a session would: the new form makes the creature, and the
// other two must return that same object. The kind of form comes from the message, as none is
// passed.
TEST_F(ThingReadersTest, theKnownAndShortFormsUpdateAKnownCreature)
{
    for (const GameProfile& profile : GameProfiles::all()) {
        SCOPED_TRACE(profile.name);
        DispatchHarness& harness = speak(profile);
        g_map.init();
        ServerMessageWriter writer(profile);
        InputMessage first = messageOf(writer.newCreature({.id = 0x40000007}).take());
        const CreaturePtr rat = CreatureReader::getCreature(*harness.protocol(), first);
        ASSERT_TRUE(rat);

        // Health 30 and speed 400 must land on the existing rat. 400 needs more than a byte, and
        // eof() shows that nothing of the form is left over in any profile.
        InputMessage known = messageOf(writer.knownCreature({.id = 0x40000007, .health = 30, .speed = 400}).take());
        EXPECT_EQ(CreatureReader::getCreature(*harness.protocol(), known), rat);
        EXPECT_TRUE(known.eof());
        EXPECT_EQ(rat->getHealthPercent(), 30);
        EXPECT_EQ(rat->getSpeed(), 400);

        // Direction 3 is west. The last argument says the creature can be walked through, but it
        // has an effect only in versions that send it, which is why the check below depends on the
        // version.
        InputMessage turn = messageOf(writer.creatureTurn(0x40000007, 3, false).take());
        EXPECT_EQ(CreatureReader::getCreature(*harness.protocol(), turn), rat);
        EXPECT_TRUE(turn.eof());
        EXPECT_EQ(rat->getDirection(), Zmb::West);
        // The unpassable byte comes from client version 953.
        EXPECT_EQ(rat->isPassable(), profile.clientVersion >= 953);
        g_map.clean();
    }
}

// Every field is read before anything changes: a form cut short (here
// from 1281, where the icon list leads the common part) changes, makes and
// registers nothing.
TEST_F(ThingReadersTest, aCreatureCutShortChangesNothing)
{
    const GameProfile profile = GameProfiles::named("1281");
    DispatchHarness& harness = speak(profile);
    g_map.init();
    ServerMessageWriter writer(profile);
    InputMessage first = messageOf(writer.newCreature({.id = 0x40000007}).take());
    const CreaturePtr rat = CreatureReader::getCreature(*harness.protocol(), first);
    ASSERT_TRUE(rat);
    // Watching starts after the rat is complete, so that its own creation adds no events to the
    // list that must stay empty.
    harness.watch(rat, "rat", {"onIconsChange", "onHealthPercentChange", "onChangeName"});
    // Records the making of any monster in the same event list. It covers a creature that the
    // reader builds and then gives up, which no watch on the rat would show.
    run("Monster.onCreate = function() __dispatch.record('Monster.onCreate') end");

    // Drops the last byte, so the reader meets the end of the message at its final field and
    // throws. By then it has read the icons, the health and the name, and a reader that applied
    // them on the way would have changed the rat.
    const auto cut = [](std::string bytes) {
        bytes.pop_back();
        return messageOf(bytes);
    };
    InputMessage known = cut(writer.knownCreature({.id = 0x40000007, .health = 5, .icons = {{1, 2, 3}}}).take());
    EXPECT_THROW(CreatureReader::getCreature(*harness.protocol(), known), std::exception);
    // The new form replacing the rat, and one for a new creature.
    InputMessage replacing = cut(writer.newCreature({.id = 0x40000007, .removeId = 0x40000007, .name = "Bat"}).take());
    // The removal id is the rat's own here and belongs to another creature in the next case. Both
    // must leave the rat registered, so removal too has to wait until the whole form is read.
    EXPECT_THROW(CreatureReader::getCreature(*harness.protocol(), replacing), std::exception);
    InputMessage fresh = cut(writer.newCreature({.id = 0x40000008, .removeId = 0x40000007}).take());
    EXPECT_THROW(CreatureReader::getCreature(*harness.protocol(), fresh), std::exception);

    // Covers the three failed reads at once: no change was announced and no monster was created.
    // The checks after it look at the state itself, in case something changed without an event.
    EXPECT_EQ(harness.dispatch("").events, std::vector<std::string>{});
    EXPECT_TRUE(rat->getIcons().empty());
    EXPECT_EQ(rat->getName(), "rat");
    EXPECT_EQ(g_map.getCreatureById(0x40000007), rat);
    EXPECT_FALSE(g_map.getCreatureById(0x40000008));
    // Takes the handler out again, since it would go on recording for later tests that share the
    // Lua state.
    run("Monster.onCreate = nil");
    g_map.clean();
}

// The list carries no creature id of its own; addCreatureIcon gets the id as an argument. The same
// bytes can thus be read once for a creature on the map and once for an id without one.
TEST_F(ThingReadersTest, anIconListGoesToTheCreatureOfItsId)
{
    DispatchHarness& harness = speak("latest");
    SyntheticGameWorld::buildMap();
    const SyntheticCreatures::Creatures creatures = SyntheticCreatures::place(harness.protocol()->getLocalPlayer());
    harness.watch(creatures.rat, "rat", {"onIconsChange"});
    // The result is dropped on purpose: events that are pending from placing the creatures must
    // not show up in the comparison below.
    harness.dispatch("");
    // 65535 is the largest count a word can hold and 0 the smallest, so both ends of the range are
    // read back.
    const ServerMessageWriter::CreatureIcon icons[] = {{7, 1, 65535}, {2, 0, 0}};
    ServerMessageWriter writer(GameProfiles::named("latest"));
    const std::string list = writer.creatureIcons({std::begin(icons), std::end(icons)}).take();

    InputMessage known = messageOf(list);
    CreatureReader::addCreatureIcon(known, SyntheticCreatures::kRatId);
    EXPECT_TRUE(known.eof());
    EXPECT_EQ(creatures.rat->getIcons(), (std::vector<Creature::Icon>{{7, 1, 65535}, {2, 0, 0}}));
    // One event comes for each icon, in the order of the list, with its three values as arguments.
    EXPECT_EQ(harness.dispatch("").events, (std::vector<std::string>{"rat.onIconsChange(7, 1, 65535)", "rat.onIconsChange(2, 0, 0)"}));

    // No creature has the id 7. The icons are dropped, but the list is still read to its end so
    // that whatever follows it in a message stays aligned.
    InputMessage unknown = messageOf(list);
    CreatureReader::addCreatureIcon(unknown, 7);
    EXPECT_TRUE(unknown.eof());
    SyntheticCreatures::stop(creatures);
    g_map.clean();
}

TEST_F(ThingReadersTest, aPaperdollIsACopyOfItsDefinitionWithTheColoursSent)
{
    const ScopedGameProfile speaking(GameProfiles::named("latest"));
    const PaperdollPtr definition = g_paperdolls.registerPaperdoll(4, 1);
    ASSERT_TRUE(definition);
    // Colour 20 is the definition's own. It serves two checks: a message without colours must take
    // it over, and a message with colours must not change it here.
    definition->setColor(20);
    ServerMessageWriter writer(GameProfiles::named("latest"));

    // The all-four colour first, then the ones of their own.
    InputMessage coloured = messageOf(writer.paperdoll({.id = 4, .slot = 2, .colours = {11, 0, 12, 0, 13}}).take() + "\xEE");
    const PaperdollPtr copy = CreatureReader::readPaperdoll(coloured);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, definition);
    EXPECT_EQ(copy->getId(), 4);
    EXPECT_EQ(coloured.getUnreadSize(), 1);
    EXPECT_EQ(copy->getHeadColor(), 11);
    EXPECT_EQ(copy->getBodyColor(), 12);
    EXPECT_EQ(copy->getLegsColor(), 11);
    EXPECT_EQ(copy->getFeetColor(), 13);
    // The definition is shared by all creatures that use this id, so colouring one copy must leave
    // it at 20.
    EXPECT_EQ(definition->getBodyColor(), 20);

    InputMessage plain = messageOf(writer.paperdoll({.id = 4}).take());
    const PaperdollPtr unchanged = CreatureReader::readPaperdoll(plain);
    ASSERT_TRUE(unchanged);
    EXPECT_EQ(unchanged->getHeadColor(), 20);

    // An id none is registered under still reads to its end.
    const LogCapture log;
    // Both the colours and the shader name are filled in, so the reader has the longest form to
    // get through although it returns null.
    InputMessage unknown = messageOf(writer.paperdoll({.id = 5, .colours = {1, 2, 3, 4, 5}, .shader = "outline"}).take());
    EXPECT_FALSE(CreatureReader::readPaperdoll(unknown));
    EXPECT_TRUE(unknown.eof());
    g_paperdolls.clear();
}

// A tile ends at 256 stack positions without its marker: what follows is
// the next tile.
TEST_F(ThingReadersTest, aTileHoldsAtMost256StackPositions)
{
    for (const bool environment : {false, true}) {
        SCOPED_TRACE(environment ? "with the environment word" : "without");
        // The second argument switches the feature on or off, so both rounds go through the same
        // line.
        const GameProfile profile = GameProfiles::named("old").with(Zmb::GameEnvironmentEffect, environment);
        DispatchHarness& harness = speak(profile);
        g_map.init();
        ServerMessageWriter writer(profile);
        if (environment)
            writer.u16(7);
        writer.u16(SyntheticGameWorld::kGround);
        // The environment word uses up one of the 256 positions. Without it the tile is the ground
        // and items 1 to 255; with it, the word, the ground and items 2 to 255. Either way 256
        // words come before the marker.
        for (int item = environment ? 2 : 1; item < 256; ++item)
            writer.u16(SyntheticGameWorld::kPlainItem);
        // The marker asks for 4 tiles to be skipped. If the reader took it as part of this tile,
        // it would return 4 and not the 0 expected below.
        InputMessage message = messageOf(writer.tileEnd(4).take());
        // Each thing past "max-things" is logged.
        const Fw::LogLevel level = g_logger.getLevel();
        // The level is saved before and put back right after the call, because the logger is
        // shared with the other tests.
        g_logger.setLevel(Fw::LogFatal);
        const int skip = MapDescriptionMessages::setTileDescription(*harness.protocol(), message, SyntheticGameWorld::kCentre);
        g_logger.setLevel(level);
        EXPECT_EQ(skip, 0);
        // The marker is left for the next tile.
        EXPECT_EQ(message.getUnreadSize(), 2);
        const TilePtr& tile = g_map.getTile(SyntheticGameWorld::kCentre);
        ASSERT_TRUE(tile);
        // The ground is at stack position 0 in both rounds, so the environment word is not stored
        // as a thing on the tile.
        EXPECT_EQ(tile->getThing(0)->getId(), SyntheticGameWorld::kGround);
        g_map.clean();
    }
}

} // namespace
