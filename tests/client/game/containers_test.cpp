// The container windows of the session: the ids the requests ask for, the
// windows the server opens over others and closes, the search for an item
// in them, and the inventory slots the server fills.

#include "sessionmaptest.h"

#include <client/things/container.h>

#include <support/logcapture.h>

#include <gmock/gmock.h>

#include <set>

namespace {

using sessionmaptest::kBoxSquare;
using sessionmaptest::SessionMapTest;
using testing::ElementsAre;
using testing::IsEmpty;
using Calls = std::vector<std::string>;

class ContainerWindowTest : public SessionMapTest
{
protected:
    void SetUp() override
    {
        SessionMapTest::SetUp();
        // Each window's callbacks written down as "onOpen 3 <- 3" (its id,
        // the previous window's) and "onClose 3 nil" (its id, and what the
        // table holds under it meanwhile).
        run(R"(
            windows = {}
            local function idOf(container) return container and container:getId() or 'nil' end
            function Container.onOpen(self, previous)
                windows[#windows + 1] = 'onOpen ' .. self:getId() .. ' <- ' .. idOf(previous) .. ' ' .. self:getName()
            end
            function Container.onClose(self)
                windows[#windows + 1] = 'onClose ' .. self:getId() .. ' ' .. tostring(self:isClosed()) .. ' ' .. idOf(g_game.getContainer(self:getId()))
            end
        )");
    }

    static Calls windows()
    {
        run("local each = table.concat(windows, '|') windows = {} return each", 1);
        const std::string joined = g_lua.popString();
        Calls lines;
        for (size_t start = 0; start < joined.size();) {
            const size_t end = std::min(joined.find('|', start), joined.size());
            lines.push_back(joined.substr(start, end - start));
            start = end + 1;
        }
        return lines;
    }

    static ContainerPtr window(uint8_t id, const std::string& name = "bag")
    {
        return std::make_shared<Container>(Container::Description{.id = id, .capacity = 8, .name = name});
    }

    // A box on the box's square, as the Lua global "box" (stack position 1).
    static ItemPtr placeBox()
    {
        const ItemPtr box = Item::create(sessionmaptest::Box);
        g_map.addThing(box, kBoxSquare);
        setGlobal("box", box);
        return box;
    }

    static ItemPtr item(uint16_t id, uint8_t tier = 0)
    {
        ItemPtr made = Item::create(id);
        made->setTier(tier);
        return made;
    }
};

TEST_F(ContainerWindowTest, RequestsAskForTheSmallestFreeIdOrThePreviousWindows)
{
    const struct Case
    {
        const char* name;
        std::set<int> open;
        int freeId;
    } cases[] = {
        {"none open", {}, 0},
        {"0 open", {0}, 1},
        {"0, 1 and 3 open", {0, 1, 3}, 2},
        {"1 and 2 open", {1, 2}, 0},
        {"255 open", {255}, 0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        goOnlineOnMap();
        placeBox();
        for (const int id : row.open)
            g_game.setContainer(id, window(static_cast<uint8_t>(id)));
        ProtocolRecorder& protocol = protocols.last();

        EXPECT_EQ(g_game.findFreeContainerId(), row.freeId);
        EXPECT_EQ(text("g_game.open(box, nil)"), std::to_string(row.freeId));
        run("g_game.use(box)");
        const std::string freeId = std::to_string(row.freeId);
        EXPECT_THAT(protocol.calls, ElementsAre("sendUseItem 100,99,7 103 1 " + freeId, "sendUseItem 100,99,7 103 1 " + freeId));
        // Asked for only: the window comes with the server's answer.
        EXPECT_EQ(g_game.getContainer(row.freeId), nullptr);
        g_game.processGameEnd();
    }

    goOnlineOnMap();
    placeBox();
    setGlobal("previous", window(5));
    EXPECT_EQ(text("g_game.open(box, previous)"), "5");
    EXPECT_EQ(text("g_game.open(nil, previous)"), "-1");
    EXPECT_THAT(protocols.last().calls, ElementsAre("sendUseItem 100,99,7 103 1 5"));
}

TEST_F(ContainerWindowTest, WithEveryIdTakenNoWindowIsAskedFor)
{
    goOnlineOnMap();
    placeBox();
    for (int id = 0; id < ContainerWindows::kIdCount; ++id)
        g_game.setContainer(id, window(static_cast<uint8_t>(id)));
    ProtocolRecorder& protocol = protocols.last();

    EXPECT_EQ(g_game.findFreeContainerId(), -1);
    EXPECT_EQ(text("g_game.open(box, nil)"), "-1");
    EXPECT_THAT(protocol.calls, IsEmpty());
    // A use still goes: a container it opens takes the first window's place.
    run("g_game.use(box)");
    EXPECT_THAT(protocol.calls, ElementsAre("sendUseItem 100,99,7 103 1 0"));
}

TEST_F(ContainerWindowTest, TheServerOpensWindowsOverOthersAndClosesThem)
{
    goOnlineOnMap();
    const ItemPtr first = item(sessionmaptest::Box);
    const ItemPtr second = item(sessionmaptest::Ground);
    g_game.processOpenContainer(3, item(sessionmaptest::Box), "bag", 8, false, {first, nullptr, second}, true, false, 2, 0);
    const ContainerPtr bag = g_game.getContainer(3);
    ASSERT_NE(bag, nullptr);
    EXPECT_THAT(windows(), ElementsAre("onOpen 3 <- nil bag"));
    EXPECT_EQ(bag->getItemsCount(), 2);
    EXPECT_EQ(second->getPosition(), Position(0xFFFF, 0x40 | 3, 1));
    EXPECT_TRUE(bag->isUnlocked() && !bag->hasParent() && !bag->isClosed());

    // Reopened under its id: the new window hears of the old one first.
    g_game.processOpenContainer(3, item(sessionmaptest::Box), "chest", 20, true, {}, false, true, 40, 20);
    const ContainerPtr chest = g_game.getContainer(3);
    EXPECT_THAT(windows(), ElementsAre("onOpen 3 <- 3 chest", "onClose 3 true 3"));
    EXPECT_TRUE(bag->isClosed());
    EXPECT_EQ(chest->getFirstIndex(), 20);
    EXPECT_EQ(chest->getSize(), 40);

    // Closed by the server: out of the table before it hears of it.
    g_game.processCloseContainer(3);
    g_game.processCloseContainer(9);
    EXPECT_THAT(windows(), ElementsAre("onClose 3 true nil"));
    EXPECT_EQ(g_game.getContainer(3), nullptr);
    // Neither the end of the session nor a search meets it again.
    EXPECT_EQ(g_game.findItemInContainers(sessionmaptest::Box, -1, 0), nullptr);
    g_game.processGameEnd();
    EXPECT_THAT(windows(), IsEmpty());
}

TEST_F(ContainerWindowTest, TheFirstItemOfIdSubTypeAndTierIsFound)
{
    goOnlineOnMap();
    const ItemPtr plain = item(sessionmaptest::Box);
    const ItemPtr tiered = item(sessionmaptest::Box, 2);
    const ItemPtr ground = item(sessionmaptest::Ground);
    // Opened first, but searched after the window of the smaller id.
    g_game.processOpenContainer(4, nullptr, "bag", 8, false, {ground, tiered, item(sessionmaptest::Box)}, false, false, 3, 0);
    g_game.processOpenContainer(1, nullptr, "bag", 8, false, {plain}, false, false, 1, 0);
    // Closed but still in the table: searched as well.
    g_game.getContainer(1)->onClose();
    const struct Case
    {
        const char* call;
        ItemPtr found;
    } cases[] = {
        {"g_game.findItemInContainers(103, -1, 0)", plain},
        {"g_game.findItemInContainers(103, 0, 0)", plain},
        {"g_game.findItemInContainers(103, 1, 0)", nullptr},
        {"g_game.findItemInContainers(103, -1, 2)", tiered},
        {"g_game.findItemInContainers(103, -1, 1)", nullptr},
        {"g_game.findItemInContainers(100, -1, 0)", ground},
        {"g_game.findItemInContainers(101, -1, 0)", nullptr},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.call);
        run("found = " + std::string(row.call));
        luavalue_push(row.found);
        g_lua.setGlobal("expected");
        EXPECT_EQ(text("found == expected"), "true");
    }
}

TEST_F(ContainerWindowTest, WindowRequestsNameTheWindow)
{
    goOnlineOnMap();
    setGlobal("bag", window(6));
    run("g_game.openParent(bag) g_game.close(bag) g_game.refreshContainer(bag)");
    run("g_game.openParent(nil) g_game.close(nil) g_game.refreshContainer(nil)");
    EXPECT_THAT(protocols.last().calls, ElementsAre("sendUpContainer 6", "sendCloseContainer 6", "sendRefreshContainer 6"));
    // The server's answer closes it, not the request.
    EXPECT_THAT(windows(), IsEmpty());

    placeBox();
    protocols.last().connected = false;
    protocols.last().calls.clear();
    run("g_game.openParent(bag) g_game.close(bag) g_game.refreshContainer(bag)");
    EXPECT_EQ(text("g_game.open(box, bag)"), "-1");
    EXPECT_THAT(protocols.last().calls, IsEmpty());
}

TEST_F(ContainerWindowTest, TheServerFillsInventorySlots)
{
    const LocalPlayerPtr player = goOnlineOnMap();
    const ItemPtr helmet = item(sessionmaptest::Box);
    g_game.processInventoryChange(1, helmet);
    EXPECT_EQ(player->getInventoryItem(static_cast<Zmb::InventorySlot>(1)), helmet);
    EXPECT_EQ(helmet->getPosition(), Position(0xFFFF, 1, 0));

    const ItemPtr stray = item(sessionmaptest::Box);
    const LogCapture log;
    g_game.processInventoryChange(Zmb::LastInventorySlot, stray);
    EXPECT_TRUE(log.saw("invalid slot"));
    EXPECT_EQ(stray->getPosition(), Position());

    g_game.processInventoryChange(1, nullptr);
    EXPECT_EQ(player->getInventoryItem(static_cast<Zmb::InventorySlot>(1)), nullptr);
    EXPECT_EQ(helmet->getPosition(), Position(0xFFFF, 1, 0));
}

} // namespace
