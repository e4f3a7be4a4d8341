/*
 * Fills the global map with a fixed cast of creatures and starts an attack in the global game
 * session. place() goes through one helper that dresses each creature before handing it to the
 * map, and returns them so that the caller can pass them to stop(). stop() ends walking and the
 * attack but leaves the creatures on the map.
 */
#include "syntheticcreatures.h"

#include "syntheticgameworld.h"

#include <client/game/game.h>
#include <client/map/map.h>
#include <client/things/localplayer.h>
#include <client/things/monster.h>
#include <client/things/npc.h>
#include <client/things/player.h>

#include <string>

namespace {

CreaturePtr placeCreature(CreaturePtr creature, uint32_t id, const std::string& name, const Position& position)
{
    creature->setId(id);
    creature->setName(name);
    Outfit outfit;
    outfit.setCategory(ThingCategoryCreature);
    outfit.setLookType(1);
    creature->setOutfit(outfit);
    creature->setHealthPercent(100);
    creature->setSpeed(220);
    // The id must be set by now, since the map knows creatures by it; this call registers the
    // creature and the next one puts it on a tile.
    g_map.addCreature(creature);
    g_map.addThing(creature, position, -1);
    return creature;
}

}

namespace SyntheticCreatures {

Creatures place(const LocalPlayerPtr& player)
{
    player->setId(kPlayerId);
    player->setPosition(SyntheticGameWorld::kCentre);
    Creatures creatures{
        .rat = placeCreature(Monster::create(), kRatId, "Rat", kRatPosition),
        .wolf = placeCreature(Monster::create(), kWolfId, "Wolf", kWolfPosition),
        .guide = placeCreature(Npc::create(), kGuideId, "Guide", kGuidePosition),
        .knight = placeCreature(Player::create(), kKnightId, "Knight", kKnightPosition),
    };
    g_game.setAttackingCreature(creatures.rat);
    return creatures;
}

void stop(const Creatures& creatures)
{
    for (const CreaturePtr& creature : {creatures.rat, creatures.wolf, creatures.guide, creatures.knight})
        creature->stopWalk();
    g_game.setAttackingCreature(nullptr);
}

}
