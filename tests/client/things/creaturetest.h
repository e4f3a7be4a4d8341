#pragma once

// What the creature tests share: a map world whose tiles are plain objects
// made on demand, with ground speeds and elevations per position, that
// writes down what the creatures ask of it; and a session that records the
// messages it would send.

#include "thingstest.h"

#include <client/things/creature.h>
#include <client/things/thingssession.h>
#include <framework/net/outputmessage.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace creaturetest {

class FakeTile : public AttachableObject
{
public:
    explicit FakeTile(const Position& position) : position(position) {}
    bool isTile() const override { return true; }

    Position position;
    // Holds the creatures strongly and in order of arrival, so a creature left here stays alive as
    // long as its tile does.
    std::vector<CreaturePtr> walkingCreatures;
};

using FakeTilePtr = std::shared_ptr<FakeTile>;

class CreatureWorld : public thingstest::RecordingWorld
{
public:
    // Looks up without creating: a square nobody asked for by getOrCreateTile stays null, and the
    // map of tiles shows exactly what was made.
    AttachableObjectPtr getTile(const Position& position) const override
    {
        const auto found = tiles.find(position);
        return found == tiles.end() ? nullptr : found->second;
    }
    uint16_t getGroundSpeed(const Position& position) const override
    {
        const auto found = groundSpeeds.find(position);
        return found == groundSpeeds.end() ? 0 : found->second;
    }
    // A square without an entry gives -1, which keeps it apart from a flat one with elevation 0.
    int getTileElevation(const Position& position) const override
    {
        const auto found = elevations.find(position);
        return found == elevations.end() ? -1 : found->second;
    }
    int getElevationOfTile(const AttachableObjectPtr& tile) const override
    {
        return tile ? getTileElevation(std::static_pointer_cast<FakeTile>(tile)->position) : -1;
    }
    bool canShoot(const Position& position, int distance) const override { return tiles.contains(position) && distance <= 7; }
    void updateSelectedThing(const Position& position) override { calls.push_back("select " + position.toString()); }
    AttachableObjectPtr getOrCreateTile(const Position& position) override
    {
        // The reference is to the map's own slot, which operator[] fills with null on first use.
        // Assigning through it stores the tile, so later calls return the same object and note no
        // second "create".
        FakeTilePtr& tile = tiles[position];
        if (!tile) {
            tile = std::make_shared<FakeTile>(position);
            calls.push_back("create " + position.toString());
        }
        return tile;
    }
    void addWalkingCreature(const AttachableObjectPtr& tile, const CreaturePtr& creature) override
    {
        // The cast is unchecked: the tile must be non-null and one that this world made.
        auto& fake = static_cast<FakeTile&>(*tile);
        fake.walkingCreatures.push_back(creature);
        calls.push_back("walk on " + fake.position.toString());
    }
    void removeWalkingCreature(const AttachableObjectPtr& tile, const CreaturePtr& creature) override
    {
        auto& fake = static_cast<FakeTile&>(*tile);
        // Removes each entry equal to the creature and does nothing when there is none; the call
        // is noted either way.
        std::erase(fake.walkingCreatures, creature);
        calls.push_back("walk off " + fake.position.toString());
    }
    void notifyTileUpdate(const AttachableObjectPtr& tile, const ThingPtr& thing) override
    {
        (void)thing;
        calls.push_back("notify " + static_cast<FakeTile&>(*tile).position.toString());
    }
    void requestViewsRepaint() override { ++repaints; }

    // The tile, made when absent.
    FakeTilePtr tileAt(const Position& position)
    {
        // Goes through getOrCreateTile, so a tile made for a test's preparation also leaves a
        // "create" in calls.
        getOrCreateTile(position);
        return tiles[position];
    }

    std::unordered_map<Position, FakeTilePtr> tiles;
    std::unordered_map<Position, uint16_t> groundSpeeds;
    std::unordered_map<Position, int> elevations;
    int repaints = 0;
};

class RecordingSession : public ThingsSession
{
public:
    CreaturePtr getLocalPlayer() const override { return localPlayer; }
    bool isProtocolConnected() const override { return connected; }
    void send(const OutputMessagePtr& message) override { sent.emplace_back(message->getBuffer()); }
    CreaturePtr getAttackingCreature() const override { return attacking; }
    CreaturePtr getFollowingCreature() const override { return following; }
    // Null is a valid argument and means to stop attacking; it is noted as "attack none", so a
    // dropped target can be told from a new one. follow works the same way.
    void attack(const CreaturePtr& creature) override
    {
        attacking = creature;
        calls.push_back(creature ? "attack" : "attack none");
    }
    void follow(const CreaturePtr& creature) override
    {
        following = creature;
        calls.push_back(creature ? "follow" : "follow none");
    }
    void onLocalPlayerMoved(const Position& newPosition, const Position& oldPosition) override
    {
        calls.push_back("moved " + oldPosition.toString() + " -> " + newPosition.toString());
    }
    void autoWalk(const std::vector<Zmb::Direction>& directions, const Position& start) override
    {
        calls.push_back("autoWalk " + std::to_string(directions.size()) + " from " + start.toString());
        autoWalks.push_back(directions);
    }
    void stop() override { calls.push_back("stop"); }

    CreaturePtr localPlayer;
    CreaturePtr attacking;
    CreaturePtr following;
    bool connected = false;
    std::vector<std::string> sent;
    std::vector<std::string> calls;
    std::vector<std::vector<Zmb::Direction>> autoWalks;
};

// Creature tests: the world and session above installed, a file system
// (creatures load their typing icon), and a Lua global "log" that the
// callbacks of noteCallbacks write to.
class CreatureTest : public thingstest::ThingsTest, public VfsFixture
{
protected:
    void SetUp() override
    {
        ThingsTest::SetUp();
        setThingsWorld(&creatureWorld);
        setThingsSession(&session);
        run("log = {}");
    }
    void TearDown() override
    {
        // Assigning a fresh session drops the creatures it held, and the Lua globals go next, so
        // that the collection can free creatures while the base fixture is still up. The session
        // pointer is cleared last, as creatures may still ask for it until then.
        session = RecordingSession();
        run("log = nil c = nil collectgarbage()");
        ThingsTest::TearDown();
        setThingsSession(nullptr);
    }

    // Makes `creature` the Lua global `name`, each callback noting its name
    // and arguments ("onSkullChange 3").
    static void noteCallbacks(const CreaturePtr& creature, const std::vector<std::string>& fields, const std::string& name = "c")
    {
        g_lua.pushObject(creature);
        g_lua.setGlobal(name);
        for (const std::string& field : fields) {
            // Builds a Lua function per field. Tables are noted by the word "table" alone, so
            // onWalk with two positions gives "onWalk table table". ipairs ends at the first nil,
            // so arguments from a nil on are not noted.
            run(name + "." + field + " = function(self, ...) local parts = {'" + field +
                "'} for _, v in ipairs({...}) do parts[#parts + 1] = type(v) == 'table' and 'table' or tostring(v) end "
                "log[#log + 1] = table.concat(parts, ' ') end");
        }
    }
    static std::string takeLog()
    {
        // Joins the entries with "; " and starts a new log, so each call returns just what was
        // noted since the one before; an empty string means no callback ran.
        const std::string logged = text("table.concat(log, '; ')");
        run("log = {}");
        return logged;
    }

    CreatureWorld creatureWorld;
    RecordingSession session;
};

}
