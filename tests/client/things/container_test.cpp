// Containers: pages with push-out and pull-in, the callback orders, the item
// positions after every change, the carried-item counts, bad server slots,
// and what scripts read.

#include "creaturetest.h"

#include <client/things/container.h>
#include <client/things/item.h>
#include <client/things/localplayer.h>

#include <support/logcapture.h>

#include <string>
#include <vector>

namespace {

// Tests drive a container directly or through g_game and compare three things: the callbacks
// written to the Lua list calls, the held items and the reported size. Items are told apart by
// their counts, so the counts in a test should differ.
class ContainerTest : public creaturetest::CreatureTest
{
protected:
    void SetUp() override
    {
        // The base fixture has to run first, as the flag is set on a thing type and the recorder
        // is defined in Lua. Type 100 is made stackable so that its items carry a count.
        CreatureTest::SetUp();
        g_things.getThingTypePtr(100, ThingCategoryItem)->setFlag(ThingFlagStackable, true);
        // Every callback of the container is written down as name(args);
        // an item shows as #count, so each test names its items by count.
        run("calls = {}\n"
            "local function show(value)\n"
            "  if type(value) == 'userdata' then return '#' .. value:getCountOrSubType() end\n"
            "  return tostring(value)\n"
            "end\n"
            "function recorder(name)\n"
            "  return function(self, ...)\n"
            "    local parts = {}\n"
            "    for i = 1, select('#', ...) do parts[i] = show(select(i, ...)) end\n"
            "    calls[#calls + 1] = name .. '(' .. table.concat(parts, ',') .. ')'\n"
            "  end\n"
            "end\n");
    }

    void TearDown() override
    {
        // Walks over a copy of the map, because setting a container to null changes the map that
        // the game holds.
        for (const auto& [id, container] : std::map(g_game.getContainers()))
            g_game.setContainer(id, nullptr);
        g_game.setLocalPlayer(nullptr);
        CreatureTest::TearDown();
    }

    // A stackable item of that count.
    static ItemPtr stack(int count)
    {
        ItemPtr item = Item::create(100);
        item->setCount(count);
        return item;
    }

    static std::vector<ItemPtr> stacks(const std::vector<int>& counts)
    {
        std::vector<ItemPtr> items;
        for (const int count : counts)
            items.push_back(stack(count));
        return items;
    }

    // A container that records its callbacks, as the global `c`.
    static ContainerPtr recorded(const Container::Description& description, const std::vector<int>& counts)
    {
        const auto container = std::make_shared<Container>(description);
        // Filled before the recorders are put on, so the starting items leave nothing in calls.
        // The size is not taken from them: it comes from the description, and a paged container
        // may report 10 while holding 3.
        container->appendItems(stacks(counts));
        g_lua.pushObject(container);
        g_lua.setGlobal("c");
        run("for _, name in ipairs({'onSizeChange', 'onAddItem', 'onUpdateItem', 'onRemoveItem', 'onClose', 'onOpen'}) do\n"
            "  c[name] = recorder(name)\n"
            "end\n");
        return container;
    }

    // Joins the recorded calls in the order they came, or gives an empty string when there were
    // none.
    static std::string calls() { return text("table.concat(calls, ' ')"); }

    static std::vector<int> heldCounts(const Container& container)
    {
        std::vector<int> counts;
        for (const ItemPtr& item : container.getItems())
            counts.push_back(item->getCountOrSubType());
        return counts;
    }

    // Every held item stands at (65535, 0x40 | id, its index).
    static void expectPositions(const Container& container)
    {
        // For container id 2, the item at index 1 has to stand at (65535, 66, 1), since 0x40 | 2
        // is 66. Positions must be renumbered whenever an item enters or leaves in front of
        // others.
        for (int index = 0; index < container.getItemsCount(); ++index) {
            SCOPED_TRACE(index);
            EXPECT_EQ(container.getItems()[index]->getPosition(), Position(65535, 0x40 | container.getId(), index));
        }
    }
};

// Slots count over the whole container, so with a first index of 3 and a capacity of 3 the page
// covers slots 3 to 5, and slot 4 is index 1. A slot behind the page changes only the size; one
// before the page, or past the end without pages, is refused and logged.
TEST_F(ContainerTest, ChangesInAndOutOfThePage)
{
    enum class Operation { Add, Remove, Update };
    struct Case
    {
        const char* name;
        Container::Description description;
        std::vector<int> held;
        Operation operation;
        int slot;
        int itemCount; // 0: no item (a removal without a last item)
        // The order matters. On a push-out the removal reports 10 - 1 = 9, but the pushed item
        // only leaves the page, so the add goes on from 10 and reports 11. A pull-in mirrors this:
        // 11 for the item that enters, then 9 for the one removed.
        std::string calls;
        std::vector<int> heldAfter;
        int sizeAfter;
    };
    const Container::Description paged{.id = 2, .capacity = 3, .hasPages = true, .size = 10, .firstIndex = 3};
    const Container::Description plain{.id = 5, .capacity = 3, .size = 2};
    // The size equals the capacity, so an add has to push the last item out even without pages.
    const Container::Description fullPlain{.id = 5, .capacity = 3, .size = 3};
    const Case cases[] = {
        {"paged, beyond the page", paged, {1, 2, 3}, Operation::Add, 6, 50, "onSizeChange(11)", {1, 2, 3}, 11},
        {"paged, inside a full page pushes the last out", paged, {1, 2, 3}, Operation::Add, 4, 50,
            "onSizeChange(9) onRemoveItem(2,#3) onSizeChange(11) onAddItem(1,#50)", {1, 50, 2}, 11},
        {"plain and full, the same push-out", fullPlain, {1, 2, 3}, Operation::Add, 0, 50,
            "onSizeChange(2) onRemoveItem(2,#3) onSizeChange(4) onAddItem(0,#50)", {50, 1, 2}, 4},
        {"plain, appended", plain, {1, 2}, Operation::Add, 2, 50, "onSizeChange(3) onAddItem(2,#50)", {1, 2, 50}, 3},
        {"plain, past the end", plain, {1, 2}, Operation::Add, 3, 50, "", {1, 2}, 2},
        {"paged, negative", paged, {1, 2, 3}, Operation::Add, 2, 50, "", {1, 2, 3}, 10},
        {"paged removal with the next page's first item", paged, {1, 2, 3}, Operation::Remove, 3, 50,
            "onSizeChange(11) onAddItem(2,#50) onSizeChange(9) onRemoveItem(0,#1)", {2, 3, 50}, 9},
        {"paged removal beyond the page", paged, {1, 2, 3}, Operation::Remove, 9, 0, "onSizeChange(9)", {1, 2, 3}, 9},
        {"plain removal", plain, {1, 2}, Operation::Remove, 0, 0, "onSizeChange(1) onRemoveItem(0,#1)", {2}, 1},
        {"plain removal past the end", plain, {1, 2}, Operation::Remove, 2, 0, "", {1, 2}, 2},
        {"paged removal before the page", paged, {1, 2, 3}, Operation::Remove, 2, 0, "", {1, 2, 3}, 10},
        {"update", paged, {1, 2, 3}, Operation::Update, 5, 50, "onUpdateItem(2,#50,#3)", {1, 2, 50}, 10},
        {"update at the held count", paged, {1, 2, 3}, Operation::Update, 6, 50, "", {1, 2, 3}, 10},
        {"update before the page", paged, {1, 2, 3}, Operation::Update, 2, 50, "", {1, 2, 3}, 10},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const ContainerPtr container = recorded(row.description, row.held);
        // The list is shared by all rows, so it is emptied before the operation under test.
        run("calls = {}");
        const LogCapture log;
        // Null stands for a removal where the server sends no item to fill the last place of the
        // page.
        const ItemPtr item = row.itemCount > 0 ? stack(row.itemCount) : nullptr;
        switch (row.operation) {
        case Operation::Add: container->onAddItem(item, row.slot); break;
        case Operation::Remove: container->onRemoveItem(row.slot, item); break;
        case Operation::Update: container->onUpdateItem(row.slot, item); break;
        }
        EXPECT_EQ(calls(), row.calls);
        EXPECT_EQ(heldCounts(*container), row.heldAfter);
        EXPECT_EQ(container->getSize(), row.sizeAfter);
        // Nothing happened exactly when the slot was refused.
        EXPECT_EQ(log.saw("slot not found"), row.calls.empty());
        expectPositions(*container);
    }
}

// Slot 8 lies behind the page, so only the size would change. It is already 0 and must stay there,
// yet the callback is still raised.
TEST_F(ContainerTest, ARemovalDoesNotWrapTheSizeBelowZero)
{
    const ContainerPtr container = recorded({.id = 1, .capacity = 4, .hasPages = true, .size = 0}, {});
    container->onRemoveItem(8, nullptr);
    EXPECT_EQ(container->getSize(), 0);
    EXPECT_EQ(calls(), "onSizeChange(0)");
}

TEST_F(ContainerTest, AnEmptyPageOfNoCapacityTakesAnItem)
{
    // A full page of 0 would push out an item it does not have.
    const ContainerPtr container = recorded({.id = 1, .capacity = 0, .size = 0}, {});
    // No removal callback may appear here: the page counts as full at 0 items, but there is
    // nothing to push out.
    container->onAddItem(stack(4), 0);
    EXPECT_EQ(calls(), "onSizeChange(1) onAddItem(0,#4)");
    EXPECT_EQ(container->getSize(), 1);
}

TEST_F(ContainerTest, ThePlayersCountsFollowWhatEntersAndLeaves)
{
    const auto player = std::make_shared<LocalPlayer>();
    g_game.setLocalPlayer(player);
    const ContainerPtr container = recorded({.id = 1, .capacity = 2, .size = 0}, {});
    const auto cached = [&] {
        const auto& cache = player->getInventoryCountCache();
        const auto found = cache.find({100, 0});
        // A missing entry reads as -1, which keeps it apart from an entry that holds 0.
        return found == cache.end() ? -1 : static_cast<int>(found->second);
    };

    container->onAddItem(stack(7), 0);
    EXPECT_EQ(cached(), 7);
    // Slot 0 puts the 2 in front of the 7, so the 7 is the last item when the next add finds the
    // page full.
    container->onAddItem(stack(2), 0);
    EXPECT_EQ(cached(), 9);
    // A full page: the 7 is pushed out as the 5 comes in.
    container->onAddItem(stack(5), 0);
    EXPECT_EQ(cached(), 7);
    // Index 1 holds the 2. Replacing it by 1 changes the total by the difference, 7 - 2 + 1 = 6.
    container->onUpdateItem(1, stack(1));
    EXPECT_EQ(cached(), 6);
    container->onRemoveItem(0, nullptr);
    // The two removals take away 5 and then 1. At a total of 0 the entry itself disappears, so the
    // lookup gives -1.
    container->onRemoveItem(0, nullptr);
    EXPECT_EQ(cached(), -1);

    // A player whose entry is gone creates none on a removal.
    container->onAddItem(stack(3), 0);
    player->setInventoryCountCacheEntry(100, 0, 0);
    container->onRemoveItem(0, nullptr);
    EXPECT_EQ(cached(), -1);
}

TEST_F(ContainerTest, OpeningUnderAnOpenIdClosesThePreviousOne)
{
    const auto first = std::make_shared<Container>(Container::Description{.id = 4, .capacity = 8});
    g_game.openContainer(first, stacks({1, 2}));
    EXPECT_EQ(g_game.getContainer(4), first);
    expectPositions(*first);
    g_lua.pushObject(first);
    g_lua.setGlobal("first");
    run("first.onClose = function() calls[#calls + 1] = 'first closed' end");

    const auto second = std::make_shared<Container>(Container::Description{.id = 4, .capacity = 8});
    g_lua.pushObject(second);
    g_lua.setGlobal("second");
    // The handler gets the container that was open under the same id, which must be the same
    // object as first and not a copy.
    run("second.onOpen = function(self, previous) calls[#calls + 1] = 'second opened after ' .. tostring(previous == first) end");
    // The null item in the list is skipped, so the second container ends up with a single item.
    g_game.openContainer(second, {nullptr, stack(3)});

    // The new container is announced before the old one closes, so a script can take over from the
    // previous window while it is still open.
    EXPECT_EQ(calls(), "second opened after true first closed");
    EXPECT_TRUE(first->isClosed());
    EXPECT_FALSE(second->isClosed());
    EXPECT_EQ(g_game.getContainer(4), second);
    EXPECT_EQ(heldCounts(*second), std::vector<int>{3});
    // The first keeps its items.
    EXPECT_EQ(heldCounts(*first), (std::vector<int>{1, 2}));
}

TEST_F(ContainerTest, WhatScriptsRead)
{
    // Id 101 differs from the ids of the held items, which are 100, so the check cannot pass with
    // one of them.
    const ItemPtr backpack = Item::create(101);
    const ContainerPtr container = recorded(
        {.id = 2, .capacity = 20, .name = "backpack", .containerItem = backpack, .hasParent = true, .unlocked = true, .hasPages = true,
            .size = 30, .firstIndex = 20},
        {4, 5, 6});
    // The list from getItems starts at 1 as Lua tables do, while getItem counts from 0. That is
    // why the same item is index 1 here and 0 in the next check.
    EXPECT_EQ(text("#c:getItems() .. ' ' .. c:getItems()[1]:getCountOrSubType() .. ' ' .. c:getItems()[3]:getCountOrSubType()"),
        "3 4 6");
    EXPECT_EQ(text("c:getItem(0):getCountOrSubType()"), "4");
    EXPECT_EQ(text("c:getItem(-1)"), "nil");
    EXPECT_EQ(text("c:getItem(3)"), "nil");
    EXPECT_EQ(text("c:getItemsCount() .. ' ' .. c:getSize() .. ' ' .. c:getFirstIndex() .. ' ' .. c:getCapacity() .. ' ' .. c:getId()"),
        "3 30 20 20 2");
    // Slot 3 holds no item. The position is worked out from the id and the slot alone: 0x40 | 2 =
    // 66.
    EXPECT_EQ(text("string.format('%d %d %d', c:getSlotPosition(3).x, c:getSlotPosition(3).y, c:getSlotPosition(3).z)"),
        "65535 66 3");
    EXPECT_EQ(text("c:getName()"), "backpack");
    EXPECT_EQ(text("c:getContainerItem():getId()"), "101");
    EXPECT_EQ(text("tostring(c:hasParent()) .. tostring(c:isUnlocked()) .. tostring(c:hasPages()) .. tostring(c:isClosed())"),
        "truetruetruefalse");
    container->onClose();
    EXPECT_EQ(text("c:isClosed()"), "true");
    // The one recorded call also shows that the reads above raised no callbacks.
    EXPECT_EQ(calls(), "onClose()");
    // Replaces the global c, so the next read is on an empty container and must give an empty
    // table, not nil.
    recorded({.id = 3}, {});
    EXPECT_EQ(text("#c:getItems()"), "0");
}

} // namespace
