// The player's actions on things (look, move, rotate, wrap, use) and on
// creatures (attack, follow).

#include "game.h"

#include "gamecallbacks.h"

#include <client/assets/thingtypemanager.h>
#include <client/things/creature.h>
#include <client/things/item.h>
#include <client/things/localplayer.h>

#include <algorithm>
#include <utility>

namespace {

// Messages that name a thing by id and stack position name a creature so.
constexpr uint16_t kCreatureThingId = 99;
// An item wherever the player carries it: what a thing off the map is used
// as.
constexpr Position kCarriedItemPosition(0xFFFF, 0, 0);
// Asks the server for the container that holds the thing's container.
constexpr uint8_t kParentContainerFloor = 254;
// Declared as int so that std::clamp can take it beside the int count and the literal 1: its three
// arguments must share one type.
constexpr int kMaxMoveCount = 0xFFFF;

// Creatures have ids too wide for the 16-bit field, so they go as 99 and the server must tell them
// apart by position and stack position. Calls that need the creature itself send getId() in a
// message of its own, as look and useWith do.
uint16_t thingIdOf(const Thing& thing)
{
    return thing.isCreature() ? kCreatureThingId : static_cast<uint16_t>(thing.getId());
}

// A thing no tile holds has none, and its -1 goes as 255.
uint8_t stackPosOf(const Thing& thing)
{
    return static_cast<uint8_t>(thing.getStackPos());
}

// A thing off the map is known by its position being equal to a default-built Position. It is then
// addressed as 0xFFFF, 0, 0; a position already set, such as the 0xFFFF, slot, 0 of an inventory
// item, passes unchanged.
Position usePositionOf(const Thing& thing)
{
    const Position position = thing.getPosition();
    return position == Position() ? kCarriedItemPosition : position;
}

// Ids index the item types, so the size is the first id out of range: with 100 types, 99 passes
// and 100 is refused. Id 0 stands for no item.
bool isKnownItemId(uint16_t itemId)
{
    return itemId != 0 && itemId < g_things.getThingTypes(ThingCategoryItem).size();
}

}

void Game::look(const ThingPtr& thing, bool isBattleList)
{
    if (!canPerformGameAction() || !thing)
        return;
    // The creature's own id is sent only when all three conditions hold. A creature looked at on
    // the map, or under an older protocol, is named by position like an item.
    if (thing->isCreature() && isBattleList && getProtocolVersion() >= kLookCreatureVersion)
        m_protocol->sendLookCreature(thing->getId());
    else
        m_protocol->sendLook(thing->getPosition(), thingIdOf(*thing), stackPosOf(*thing));
}

void Game::move(const ThingPtr& thing, const Position& toPosition, int count)
{
    // A move to the place where the thing already lies sends nothing. Further down a count of 0 or
    // less is raised to 1, and 70000 is cut to 65535.
    if (!canPerformGameAction() || !thing || thing->getPosition() == toPosition)
        return;
    // The wire holds at most 16 bits: a larger count moves the most it can
    // say, not what is left of it.
    const auto sent = static_cast<uint16_t>(std::clamp(count, 1, kMaxMoveCount));
    m_protocol->sendMove(thing->getPosition(), thingIdOf(*thing), stackPosOf(*thing), toPosition, sent);
}

void Game::moveToParentContainer(const ThingPtr& thing, int count)
{
    // Refused here because move would raise a count of 0 to 1 and move something after all. The
    // session check is left to move.
    if (!thing || count < 1)
        return;
    const Position position = thing->getPosition();
    move(thing, Position(position.x, position.y, kParentContainerFloor), count);
}

void Game::rotate(const ThingPtr& thing)
{
    if (!canPerformGameAction() || !thing)
        return;
    m_protocol->sendRotateItem(thing->getPosition(), thingIdOf(*thing), stackPosOf(*thing));
}

void Game::wrap(const ThingPtr& thing)
{
    if (!canPerformGameAction() || !thing)
        return;
    m_protocol->sendWrapItem(thing->getPosition(), thingIdOf(*thing), stackPosOf(*thing));
}

void Game::use(const ThingPtr& thing)
{
    if (!canPerformGameAction() || !thing)
        return;
    const Position position = usePositionOf(*thing);
    const uint16_t id = thingIdOf(*thing);
    const int stackPos = thing->getStackPos();
    // The window a container the item opens gets. With every id taken the
    // server reopens the first.
    const int index = std::max(findFreeContainerId(), 0);
    // A stack position of -1 goes out as 255, while the callback below gets the uncut -1. The
    // values are read once beforehand, so message and callback tell of the same place.
    m_protocol->sendUseItem(position, id, static_cast<uint8_t>(stackPos), static_cast<uint8_t>(index));
    raiseGameCallback("onUse", position, id, stackPos, 0);
}

void Game::useInventoryItem(uint16_t itemId)
{
    if (!canPerformGameAction() || !isKnownItemId(itemId))
        return;
    m_protocol->sendUseItem(kCarriedItemPosition, itemId, 0, 0);
    raiseGameCallback("onUse", kCarriedItemPosition, itemId, 0, 0);
}

void Game::useWith(const ItemPtr& item, const ThingPtr& toThing)
{
    if (!canPerformGameAction() || !item || !toThing)
        return;
    const Position position = usePositionOf(*item);
    const auto itemId = static_cast<uint16_t>(item->getId());
    const int stackPos = item->getStackPos();
    // A creature is named by its own id, with no position, so it is still the target if it has
    // moved. Other targets need position, id and stack position.
    if (toThing->isCreature())
        m_protocol->sendUseOnCreature(position, itemId, static_cast<uint8_t>(stackPos), toThing->getId());
    else
        m_protocol->sendUseItemWith(
            position, itemId, static_cast<uint8_t>(stackPos), toThing->getPosition(), thingIdOf(*toThing), stackPosOf(*toThing));
    raiseGameCallback("onUseWith", position, itemId, toThing, stackPos);
}

void Game::useInventoryItemWith(uint16_t itemId, const ThingPtr& toThing)
{
    if (!canPerformGameAction() || !toThing)
        return;
    if (toThing->isCreature())
        m_protocol->sendUseOnCreature(kCarriedItemPosition, itemId, 0, toThing->getId());
    else
        m_protocol->sendUseItemWith(kCarriedItemPosition, itemId, 0, toThing->getPosition(), thingIdOf(*toThing), stackPosOf(*toThing));
    raiseGameCallback("onUseWith", kCarriedItemPosition, itemId, toThing, 0);
}

void Game::attack(const CreaturePtr& creature)
{
    if (!canPerformGameAction() || (creature && creature->isLocalPlayer()))
        return;
    // A second attack on the target ends the attack.
    const CreaturePtr target = creature == m_attackingCreature ? nullptr : creature;
    // Held: the scripts that hear of the changes may end the session.
    const SessionProtocolPtr protocol = m_protocol;
    // Attack and follow exclude each other, so the old follow is ended first, with its own
    // message. The nested call has a null target and so cannot call attack in turn.
    if (target && isFollowing())
        follow(nullptr);
    setAttackingCreature(target);
    if (const LocalPlayerPtr player = getLocalPlayer())
        player->stopAutoWalk();
    // Id 0 tells the server that there is no target. This is also sent when attack(nullptr) finds
    // nothing to end.
    protocol->sendAttack(target ? target->getId() : 0, nextSequence(target));
}

void Game::follow(const CreaturePtr& creature)
{
    if (!canPerformGameAction() || (creature && creature->isLocalPlayer()))
        return;
    const CreaturePtr target = creature == m_followingCreature ? nullptr : creature;
    const SessionProtocolPtr protocol = m_protocol;
    // The mirror of attack: only a new target ends the attack, and the inner attack(nullptr) goes
    // no deeper.
    if (target && isAttacking())
        attack(nullptr);
    setFollowingCreature(target);
    if (const LocalPlayerPtr player = getLocalPlayer())
        player->stopAutoWalk();
    protocol->sendFollow(target ? target->getId() : 0, nextSequence(target));
}

// Attack and follow share m_sequence. Older protocols count calls: from 7, an attack that first
// ends a follow sends 8 for the follow and 9 for itself. Newer ones send the target's id, and an
// ending repeats the last one: after attacking creature 500, the cancel carries id 0 and sequence
// 500.
uint32_t Game::nextSequence(const CreaturePtr& creature)
{
    if (getProtocolVersion() < kCreatureSequenceVersion)
        return ++m_sequence;
    if (creature)
        m_sequence = creature->getId();
    return m_sequence;
}

void Game::cancelAttackAndFollow()
{
    if (!canPerformGameAction())
        return;
    const SessionProtocolPtr protocol = m_protocol;
    // The setters are used instead of follow(nullptr) and attack(nullptr), which would each send a
    // message; here one message ends both. The scripts hear of the changes before it is sent,
    // hence the held protocol.
    if (isFollowing())
        setFollowingCreature(nullptr);
    if (isAttacking())
        setAttackingCreature(nullptr);
    m_walkSchedule.cancel();
    if (const LocalPlayerPtr player = getLocalPlayer())
        player->stopAutoWalk();
    protocol->sendCancelAttackAndFollow();
    raiseGameCallback("onCancelAttackAndFollow");
}

bool Game::isAttacking() const
{
    // The pointer may outlive the creature's presence in the game, so a removed creature does not
    // count as a target.
    return m_attackingCreature && !m_attackingCreature->isRemoved();
}

bool Game::isFollowing() const
{
    return m_followingCreature && !m_followingCreature->isRemoved();
}

void Game::setAttackingCreature(const CreaturePtr& creature)
{
    if (creature == m_attackingCreature)
        return;
    // The field changes before the callback, so a script that asks for the target during it meets
    // the new one. The local copy keeps the previous creature alive until the callback returns.
    const CreaturePtr previous = std::exchange(m_attackingCreature, creature);
    raiseGameCallback("onAttackingCreatureChange", creature, previous);
}

void Game::setFollowingCreature(const CreaturePtr& creature)
{
    if (creature == m_followingCreature)
        return;
    const CreaturePtr previous = std::exchange(m_followingCreature, creature);
    raiseGameCallback("onFollowingCreatureChange", creature, previous);
}
