// Container windows opened, filled and closed by the server, and the
// inventory slots it sets.

#include "servermessagetest.h"

#include <client/things/container.h>
#include <client/things/item.h>
#include <client/things/localplayer.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Events = std::vector<std::string>;
using Lines = std::vector<std::string>;
using Fields = ServerMessageWriter::ItemFields;

// The cases here follow one path: speakInGame() opens a session with a profile, a
// ServerMessageWriter for the same profile builds the bytes, the harness dispatches them, and the
// test then reads the windows back from g_game by id or the slots from the local player. Writer
// and session must share the profile, since its client version and features decide which fields a
// message holds.
class ContainerMessagesTest : public ServerMessageTest
{
protected:
    // Keeps the order of the window's items, so comparing the result with a list checks the slots
    // as well as the contents.
    static std::vector<uint16_t> containerIds(const ContainerPtr& container)
    {
        // The ids are narrowed to 16 bits so that the vector compares directly with lists of the
        // synthetic item ids.
        std::vector<uint16_t> ids;
        for (const ItemPtr& item : container->getItems())
            ids.push_back(static_cast<uint16_t>(item->getId()));
        return ids;
    }

    // Dispatches the message, which must be read exactly and log nothing.
    static void dispatchClean(DispatchHarness& harness, const std::string& message)
    {
        // The count of bytes read must equal the message's length: a handler that skips a field or
        // reads one too many fails here even when the state it leaves looks right.
        const DispatchOutcome outcome = harness.dispatchWithSentinel(message);
        EXPECT_EQ(outcome.consumed, static_cast<int>(message.size()));
        EXPECT_EQ(outcome.log, Lines{}) << message.size();
    }
};

// From client version 1340 with features 40 and 113, and without 40: the
// bytes after the name as the server lays them out, and what the window
// gets of them.
TEST_F(ContainerMessagesTest, anOpenedContainerReadsEveryFieldOfItsVersionAndFeatures)
{
    // One layout of the message: afterName is what the server sends, and the fields below it are
    // what the window must then report. The same fields also feed the writer, so both are held to
    // the same bytes.
    struct Case
    {
        const char* name;
        GameProfile profile;
        std::string afterName;
        bool unlocked;
        bool hasPages;
        uint16_t size;
        uint16_t firstIndex;
        std::vector<std::pair<uint8_t, std::string>> extraList;
    };
    // The second row turns feature 40 off on this profile and keeps 113, so the two rows differ in
    // that one feature and in their list of pairs.
    const GameProfile with40 = {"1340", 1340, 1340, {Zmb::GameContainerPagination, Zmb::GameContainerExtraList}};
    // The lengths 23 and 8 are passed because the bytes contain zeros, at which a plain C string
    // would end. The literal is split before "a" and "bc" because a hex escape takes in the hex
    // digits that follow it. The second row is 15 bytes shorter: 6 for the lock, pages, size and
    // first index of feature 40, and 9 for the two pairs.
    const Case rows[] = {
        {"features 40 and 113", with40,
            // Capacity 20, has a parent, the byte of 1281, locked, with
            // pages, size 0x123 from index 16, no items, the byte of 113,
            // two pairs, the two bytes of 1340.
            std::string("\x14\x01\x00\x00\x01\x23\x01\x10\x00\x00\x00\x02\x01\x01\x00"
                        "a\x02\x02\x00"
                        "bc\x00\x00",
                23),
            false, true, 0x123, 16, {{1, "a"}, {2, "bc"}}},
        {"feature 113 alone", with40.with(Zmb::GameContainerPagination, false), std::string("\x14\x01\x00\x00\x00\x00\x00\x00", 8), true,
            false, 0, 0, {}},
    };
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        DispatchHarness& harness = speakInGame(row.profile);
        ServerMessageWriter writer(row.profile);
        // The message is put together field by field up to the name: the opcode 0x6E, window id 7,
        // the item and the string. The row's raw bytes then follow unchanged.
        writer.u8(0x6E).u8(7).item({.id = SyntheticGameWorld::kContainerItem}).string("bag").raw(row.afterName);
        const std::string message = writer.take();
        const ServerMessageWriter::OpenContainer written{.id = 7,
            .item = {.id = SyntheticGameWorld::kContainerItem},
            .name = "bag",
            .capacity = 20,
            .hasParent = true,
            .unlocked = row.unlocked,
            .hasPages = row.hasPages,
            .size = row.size,
            .firstIndex = row.firstIndex,
            .extraList = row.extraList};
        // Ties the writer's openContainer() to the bytes spelled out above. The other tests build
        // their windows with that method, so a wrong layout in it shows up here first.
        EXPECT_EQ(ServerMessageWriter(row.profile).openContainer(written).take(), message) << "the writer agrees";

        dispatchClean(harness, message);
        const ContainerPtr container = g_game.getContainer(7);
        ASSERT_TRUE(container);
        EXPECT_EQ(container->getName(), "bag");
        EXPECT_EQ(container->getCapacity(), 20);
        EXPECT_TRUE(container->hasParent());
        EXPECT_EQ(container->getContainerItem()->getId(), SyntheticGameWorld::kContainerItem);
        // Without feature 40 no lock byte is sent, and the window must then count as unlocked,
        // with no pages, size 0 and first index 0.
        EXPECT_EQ(container->isUnlocked(), row.unlocked);
        EXPECT_EQ(container->hasPages(), row.hasPages);
        EXPECT_EQ(container->getSize(), row.size);
        EXPECT_EQ(container->getFirstIndex(), row.firstIndex);
        EXPECT_TRUE(container->getItems().empty());
    }
}

// Feature 40 is switched both ways on each profile, so the items are also read right after the
// longer header that the feature brings.
TEST_F(ContainerMessagesTest, anOpenedContainerGetsItsItemsInOrderInEveryProfile)
{
    for (const GameProfile& base : GameProfiles::all()) {
        for (const bool pages : {false, true}) {
            const GameProfile profile = base.with(Zmb::GameContainerPagination, pages);
            SCOPED_TRACE(std::string(base.name) + (pages ? " with 40" : " without 40"));
            DispatchHarness& harness = speakInGame(profile);
            dispatchClean(harness,
                ServerMessageWriter(profile)
                    .openContainer({.id = 0,
                        .item = {.id = SyntheticGameWorld::kContainerItem},
                        .name = "backpack",
                        .capacity = 8,
                        .size = 2,
                        .items = {{.id = SyntheticGameWorld::kPlainItem}, {.id = SyntheticGameWorld::kStackableItem, .count = 5}}})
                    .take());
            const ContainerPtr container = g_game.getContainer(0);
            ASSERT_TRUE(container);
            EXPECT_EQ(containerIds(container), (std::vector<uint16_t>{SyntheticGameWorld::kPlainItem, SyntheticGameWorld::kStackableItem}));
            // The count of 5 belongs to the last item, so it comes out right only if the item
            // before it was read to its exact end.
            EXPECT_EQ(container->getItems()[1]->getCount(), 5);
            EXPECT_TRUE(container->isUnlocked());
        }
    }
}

// The window leaves the table before it hears "onClose", once; the reset
// after it finds nothing to close.
TEST_F(ContainerMessagesTest, aClosedContainerLeavesTheTableAndHearsOnCloseOnce)
{
    for (const GameProfile& profile : GameProfiles::all()) {
        SCOPED_TRACE(profile.name);
        DispatchHarness& harness = speakInGame(profile);
        dispatchClean(harness,
            ServerMessageWriter(profile)
                .openContainer({.id = 3, .item = {.id = SyntheticGameWorld::kContainerItem}, .name = "bag"})
                .take());
        // The handler counts its calls and notes whether the table has already let go of id 3
        // while it runs. Both globals are set anew for each profile, so no count carries over.
        run("closes = 0 seenFree = false "
            "g_game.getContainer(3).onClose = function() closes = closes + 1 seenFree = g_game.getContainer(3) == nil end");

        // No window has id 9, so the message is read and window 3 stays open without hearing
        // anything.
        dispatchClean(harness, ServerMessageWriter(profile).closeContainer(9).take());
        EXPECT_TRUE(g_game.getContainer(3));
        EXPECT_EQ(text("closes"), "0");

        dispatchClean(harness, ServerMessageWriter(profile).closeContainer(3).take());
        EXPECT_FALSE(g_game.getContainer(3));
        EXPECT_TRUE(g_game.getContainers().empty());
        EXPECT_EQ(text("closes"), "1");
        EXPECT_EQ(text("seenFree"), "true");
        // A second call of the handler would raise the count to 2 here.
        g_game.resetGameStates();
        EXPECT_EQ(text("closes"), "1");
    }
}

// Add, update and remove against a window of capacity 3; the ids no window
// has read their whole message and change nothing.
TEST_F(ContainerMessagesTest, itemsComeAndGoInAnOpenWindowByTheSlotWidthOfFeature40)
{
    // The items differ in id so that each slot can be told apart. The coins also carry a count,
    // which shows later that a moved item arrives with its fields.
    const Fields plain{.id = SyntheticGameWorld::kPlainItem};
    const Fields ground{.id = SyntheticGameWorld::kGround};
    const Fields classified{.id = SyntheticGameWorld::kClassifiedItem};
    const Fields coins{.id = SyntheticGameWorld::kStackableItem, .count = 7};
    using Ids = std::vector<uint16_t>;
    for (const GameProfile& base : GameProfiles::all()) {
        for (const bool pages : {false, true}) {
            const GameProfile profile = base.with(Zmb::GameContainerPagination, pages);
            SCOPED_TRACE(std::string(base.name) + (pages ? " with 40" : " without 40"));
            DispatchHarness& harness = speakInGame(profile);
            ServerMessageWriter writer(profile);
            dispatchClean(harness,
                writer
                    .openContainer(
                        {.id = 2, .item = {.id = SyntheticGameWorld::kContainerItem}, .capacity = 3, .size = 1, .items = {plain}})
                    .take());
            const ContainerPtr container = g_game.getContainer(2);
            ASSERT_TRUE(container);

            // Window 9 is not open. The item in each message must still be read, or the bytes
            // after it would be taken for the next message.
            dispatchClean(harness, writer.containerAddItem(9, 0, ground).take());
            dispatchClean(harness, writer.containerUpdateItem(9, 0, ground).take());
            dispatchClean(harness, writer.containerRemoveItem(9, 0, coins).take());
            EXPECT_EQ(containerIds(container), Ids{SyntheticGameWorld::kPlainItem});

            // Both adds go to slot 0 and push the earlier items back: plain becomes ground, plain
            // and then coins, ground, plain. That fills the capacity of 3.
            dispatchClean(harness, writer.containerAddItem(2, 0, ground).take());
            dispatchClean(harness, writer.containerAddItem(2, 0, coins).take());
            // The extra parentheses keep the commas inside the braces from splitting the macro's
            // arguments. The one-element list above needs none.
            EXPECT_EQ(containerIds(container),
                (Ids{SyntheticGameWorld::kStackableItem, SyntheticGameWorld::kGround, SyntheticGameWorld::kPlainItem}));
            // An update replaces the item in slot 1 and leaves its neighbours where they are.
            dispatchClean(harness, writer.containerUpdateItem(2, 1, classified).take());
            EXPECT_EQ(containerIds(container),
                (Ids{SyntheticGameWorld::kStackableItem, SyntheticGameWorld::kClassifiedItem, SyntheticGameWorld::kPlainItem}));

            // This branch sends no last item, so the window only shrinks from three items to two.
            if (!pages) {
                dispatchClean(harness, writer.containerRemoveItem(2, 0).take());
                EXPECT_EQ(containerIds(container), (Ids{SyntheticGameWorld::kClassifiedItem, SyntheticGameWorld::kPlainItem}));
                continue;
            }
            // The item of the next page moves into the last slot.
            dispatchClean(harness, writer.containerRemoveItem(2, 0, coins).take());
            // Slot 0 goes first, leaving classified and plain, and the coins from the message are
            // then appended, so the window holds three items again.
            EXPECT_EQ(containerIds(container),
                (Ids{SyntheticGameWorld::kClassifiedItem, SyntheticGameWorld::kPlainItem, SyntheticGameWorld::kStackableItem}));
            EXPECT_EQ(container->getItems().back()->getCount(), 7);
            // Id, slot and a last item id of 0.
            const std::string withoutLast = writer.containerRemoveItem(2, 0).take();
            // One byte of opcode, then one for the id, two for the slot and two for the item id.
            // The exact size also shows that take() leaves the writer empty, since the same writer
            // has built all the earlier messages.
            EXPECT_EQ(withoutLast.size(), 1U + 5U);
            dispatchClean(harness, withoutLast);
            // An item id of 0 means that nothing moves in, so the window drops from three items to
            // two.
            EXPECT_EQ(containerIds(container), (Ids{SyntheticGameWorld::kPlainItem, SyntheticGameWorld::kStackableItem}));
        }
    }
}

TEST_F(ContainerMessagesTest, inventorySlotsAreSetAndClearedAndASlotPastTheLastIsRefused)
{
    for (const GameProfile& profile : GameProfiles::all()) {
        SCOPED_TRACE(profile.name);
        DispatchHarness& harness = speakInGame(profile);
        const LocalPlayerPtr player = g_game.getLocalPlayer();
        ASSERT_TRUE(player);
        const auto slot = static_cast<Zmb::InventorySlot>(3);
        // The slot is set and then cleared in the same session, so the empty slot afterwards is
        // the work of the second message.
        dispatchClean(
            harness, ServerMessageWriter(profile).inventoryItem(3, {.id = SyntheticGameWorld::kStackableItem, .count = 12}).take());
        ASSERT_TRUE(player->getInventoryItem(slot));
        EXPECT_EQ(player->getInventoryItem(slot)->getId(), SyntheticGameWorld::kStackableItem);
        EXPECT_EQ(player->getInventoryItem(slot)->getCount(), 12);
        dispatchClean(harness, ServerMessageWriter(profile).clearInventorySlot(3).take());
        EXPECT_FALSE(player->getInventoryItem(slot));

        // LastInventorySlot itself is already out of range: it is the first number to be refused.
        const std::string pastTheLast =
            ServerMessageWriter(profile).inventoryItem(Zmb::LastInventorySlot, {.id = SyntheticGameWorld::kPlainItem}).take();
        // dispatchClean() does not fit here because a log line is expected. The message must still
        // be read in full, so that a refused slot does not shift whatever follows.
        const DispatchOutcome outcome = harness.dispatchWithSentinel(pastTheLast);
        EXPECT_EQ(outcome.consumed, static_cast<int>(pastTheLast.size()));
        // Stops the test before log[0] is read from an empty log.
        ASSERT_EQ(outcome.log.size(), 1U);
        EXPECT_NE(outcome.log[0].find("invalid slot"), std::string::npos);
    }
}

} // namespace
