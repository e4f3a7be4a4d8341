#pragma once

// The session over a small real map: a few item types read from a written
// dat file, and around the local player's square (100, 100, 7) one square
// of each kind a step meets:
//
//   North      (100, 99, 7)  ground, with a box on it: walkable
//   NorthEast  (101, 99, 7)  no tile
//   East       (101, 100, 7) ground and a wall
//   South      (100, 101, 7) a step without ground, over three steps on
//                            (100, 101, 8): stairs down
//   SouthWest  (99, 101, 7)  ground and a wall, under ground on
//                            (99, 101, 6): the way up from the player's
//                            square, which holds three steps
//   West       (99, 100, 7)  a tile that holds nothing
//
// The map is built for each session, since the end of a session lets its
// tiles go.

#include "gametest.h"

#include <client/assets/thingattr.h>
#include <client/assets/thingtypemanager.h>
#include <client/map/map.h>
#include <client/things/creature.h>
#include <client/things/item.h>
#include <client/things/localplayer.h>

#include <support/datwriter.h>
#include <support/memorystream.h>

#include <memory>

namespace sessionmaptest {

enum ItemId : uint16_t {
    Ground = 100,
    Wall = 101,
    // Elevated: three on a square make stairs.
    Step = 102,
    Box = 103,
    // One past the last item type.
    FirstUnknownItem = 104,
};

inline const Position kStart{100, 100, 7};
constexpr uint16_t kClientVersion = 1100;
inline const Position kBoxSquare{100, 99, 7};

class SessionMapTest : public gametest::GameTest
{
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        DatWriter writer(DatLayout{.clientVersion = 860});
        writer.item(DatRecord().attr(ThingAttrGround).u16(150).group({}))
            .item(DatRecord().attr(ThingAttrNotWalkable).group({}))
            .item(DatRecord().attr(ThingAttrElevation).u16(8).group({}))
            .item(DatRecord().group({}))
            .creature(DatRecord().group({}));
        // The reader takes the file's layout from the client version.
        g_game.setClientVersion(860);
        g_things.init();
        g_things.readDat(*memoryStream(writer.bytes()));
        g_game.setClientVersion(kClientVersion);
        g_map.init();
    }

    void TearDown() override
    {
        GameTest::TearDown();
        g_map.clean();
        g_things.terminate();
        g_game.setClientVersion(0);
    }

    static void place(uint16_t id, const Position& position) { g_map.addThing(Item::create(id), position); }

    static void buildMap()
    {
        g_map.setCentralPosition(kStart);
        for (int steps = 0; steps < 3; ++steps) {
            place(Step, kStart);
            place(Step, {100, 101, 7});
            place(Step, {100, 101, 8});
        }
        place(Ground, kStart);
        place(Ground, kBoxSquare);
        place(Box, kBoxSquare);
        for (const Position& walled : {Position(101, 100, 7), Position(99, 101, 7)}) {
            place(Ground, walled);
            place(Wall, walled);
        }
        place(Ground, {99, 101, 6});
        g_map.createTile({99, 100, 7});
    }

    // Online on a fresh map, the player on its square at the speed given
    // (0: every step may start at once), as the Lua global "player".
    LocalPlayerPtr goOnlineOnMap(uint16_t speed = 0)
    {
        ProtocolRecorder& protocol = goOnline();
        buildMap();
        const LocalPlayerPtr player = g_game.getLocalPlayer();
        g_map.addThing(player, kStart);
        player->setSpeed(speed);
        // A new player's step timer starts with it: its first step may go
        // once a step's time has passed.
        wait(player->getStepDuration());
        g_lua.pushObject(player);
        g_lua.setGlobal("player");
        protocol.calls.clear();
        heard();
        return player;
    }

    // A creature on the box's square, as the Lua global of its name.
    static CreaturePtr creature(uint32_t id, const std::string& name)
    {
        const auto made = std::make_shared<Creature>();
        made->setId(id);
        made->setName(name);
        g_map.addThing(made, kBoxSquare);
        g_lua.pushObject(made);
        g_lua.setGlobal(name);
        return made;
    }

    static void setGlobal(const std::string& name, const LuaObjectPtr& object)
    {
        g_lua.pushObject(object);
        g_lua.setGlobal(name);
    }
};

} // namespace sessionmaptest
