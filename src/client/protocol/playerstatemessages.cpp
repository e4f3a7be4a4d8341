/*
 * Turns server messages about the player into changes of the player or the session and into script
 * calls. registerIn ties the handlers to their opcodes; a handler then takes its fields from the
 * message in wire order and touches state only after that. Which fields are present, and how wide
 * they are, hangs on the versions and features g_game reports, so those have to be settled before
 * a message is read. Bytes without a use are still read, because the read position must end where
 * the message does.
 */
#include "playerstatemessages.h"

#include "gamecallbacks.h"
#include "opcodetable.h"
#include "protocolgame.h"

#include <client/game/game.h>
#include <client/map/map.h>
#include <client/things/localplayer.h>
#include <framework/net/inputmessage.h>

namespace {

// Also the type assumed when none is sent, so GameDeathPenalty without GameDeathType still expects
// the penalty byte.
constexpr uint8_t kPlainDeath = 0;
constexpr uint8_t kNoPenalty = 100;
constexpr uint16_t kDeathTailVersion = 1281;
constexpr uint16_t kSupplyStashTailVersion = 1220;
constexpr uint8_t kPassiveDataReported = 0;
constexpr uint8_t kPassiveDataOfTwoBytes = 1;
constexpr uint16_t kBlessingsStatusVersion = 860;
constexpr uint16_t kWordStatesVersion = 1281;
constexpr uint16_t kQuadWordStatesVersion = 1405;
constexpr uint8_t kFirstDoubleWordResource = 30;
constexpr uint8_t kLastDoubleWordResource = 33;
constexpr uint16_t kStoreCoinsVersion = 1291;

// Narrower forms widen to 64 bits with zeros above, so the caller handles one type. Client 1280
// reads one or two bytes, 1281 reads four and 1405 reads eight.
uint64_t readPlayerStates(InputMessage& message)
{
    const uint16_t version = g_game.getClientVersion();
    if (version < kWordStatesVersion)
        return g_game.getFeature(Zmb::GameWidePlayerStates) ? message.getU16() : message.getU8();
    const uint64_t states = version < kQuadWordStatesVersion ? message.getU32() : message.getU64();
    // This byte follows the states, so it must be read after them. Clients below 1281 have
    // returned by now and never look for it.
    if (g_game.getFeature(Zmb::GamePlayerStatesExtraByte))
        message.getU8();
    return states;
}

}

namespace PlayerStateMessages {

void registerIn(OpcodeTable& table)
{
    table.set(0x28, parseDeath);
    table.set(0x2A, parseSupplyStashAvailability);
    table.set(0x5E, parsePassiveData);
    table.set(0x75, parseTakeScreenshot);
    table.set(0x9C, parseBlessings);
    table.set(0xA2, parsePlayerStates);
    table.set(0xA3, parsePlayerCancelAttack);
    table.set(0xB5, parseCancelWalk);
    table.set(0xB6, parseWalkWait);
    table.set(0xB8, parseOpenPvpSituations);
    table.set(0xEE, parseResourceBalance);
    table.set(0xF2, parseStoreGetCoin);
}

void parseDeath(ProtocolGame&, InputMessage& message)
{
    const uint8_t deathType = g_game.getFeature(Zmb::GameDeathType) ? message.getU8() : kPlainDeath;
    // With both features on, type 0 followed by 40 gives (0, 40), while any other type has no
    // penalty byte and gives 100.
    const bool penalised = g_game.getFeature(Zmb::GameDeathPenalty) && deathType == kPlainDeath;
    const uint8_t penalty = penalised ? message.getU8() : kNoPenalty;
    if (g_game.getClientVersion() >= kDeathTailVersion)
        message.getU8();
    // Set before the callback, so a script that asks during onDeath finds the session already
    // dead.
    g_game.setDead(true);
    if (const LocalPlayerPtr player = g_game.getLocalPlayer())
        player->stopWalk();
    GameCallbacks::raise("onDeath", deathType, penalty);
}

void parseSupplyStashAvailability(ProtocolGame&, InputMessage& message)
{
    const bool available = message.getU8() != 0;
    if (g_game.getProtocolVersion() >= kSupplyStashTailVersion)
        message.getU8();
    if (const LocalPlayerPtr player = g_game.getLocalPlayer())
        player->setSupplyStashAvailable(available);
}

void parsePassiveData(ProtocolGame&, InputMessage& message)
{
    message.getU8();
    const uint8_t kind = message.getU8();
    // Kind 1 is consumed without a callback. A kind above 1 ends the read after the two leading
    // bytes.
    if (kind == kPassiveDataOfTwoBytes) {
        message.getU16();
        return;
    }
    if (kind != kPassiveDataReported)
        return;
    // Each field gets its own statement: C++ leaves the order of evaluating call arguments open,
    // and reads inside the call could swap.
    const uint32_t first = message.getU32();
    const uint32_t second = message.getU32();
    const bool flag = message.getU8() != 0;
    GameCallbacks::raise("onPassiveData", first, second, flag);
}

void parseTakeScreenshot(ProtocolGame&, InputMessage& message)
{
    const uint8_t type = message.getU8();
    g_lua.callGlobalField("LocalPlayer", "onTakeScreenshot", type);
}

void parseBlessings(ProtocolGame& protocol, InputMessage& message)
{
    const uint16_t blessings = message.getU16();
    const uint8_t status = g_game.getClientVersion() >= kBlessingsStatusVersion ? message.getU8() : 0;
    // Held: the player's script may end the session.
    if (const LocalPlayerPtr player = protocol.getLocalPlayer(); player && player->getBlessings() != blessings) {
        // Taken before setBlessings overwrites it. With 3 held and 7 arriving, the player's
        // callback gets (7, 3); a second 7 skips that callback and raises only the global one.
        const uint16_t previous = player->getBlessings();
        player->setBlessings(blessings);
        player->callLuaField("onBlessingsChange", blessings, previous);
    }
    GameCallbacks::raise("onBlessingsChange", blessings, status);
}

void parsePlayerStates(ProtocolGame& protocol, InputMessage& message)
{
    const uint64_t states = readPlayerStates(message);
    if (const LocalPlayerPtr player = protocol.getLocalPlayer())
        player->setStates(states);
}

void parsePlayerCancelAttack(ProtocolGame&, InputMessage& message)
{
    const uint32_t sequence = g_game.getFeature(Zmb::GameAttackSequence) ? message.getU32() : 0;
    // A cancel for sequence 12 while the session is at 13 belongs to another attack and leaves the
    // current one running.
    if (!g_game.isAttacking() || (sequence != 0 && sequence != g_game.getSequence()))
        return;
    g_game.attack(nullptr);
}

void parseCancelWalk(ProtocolGame&, InputMessage& message)
{
    const auto direction = static_cast<Zmb::Direction>(message.getU8());
    const LocalPlayerPtr player = g_game.getLocalPlayer();
    if (!player)
        return;
    // Only a step that is both under way and predicted is stopped here.
    if (player->isWalking() && player->isPreWalking())
        player->stopWalk();
    g_map.requestViewsRepaint();
    player->lockWalk(kCancelWalkLockMs);
    if (player->retryAutoWalk())
        return;
    // Without a valid direction the player keeps its facing, yet the callback below still receives
    // the value as read.
    if (direction != Zmb::InvalidDirection)
        player->setDirection(direction);
    player->callLuaField("onCancelWalk", static_cast<int>(direction));
}

void parseWalkWait(ProtocolGame& protocol, InputMessage& message)
{
    const uint16_t milliseconds = message.getU16();
    if (const LocalPlayerPtr player = protocol.getLocalPlayer())
        player->lockWalk(milliseconds);
}

void parseOpenPvpSituations(ProtocolGame&, InputMessage& message)
{
    const uint8_t count = message.getU8();
    // A count dropped here is not stored, so the same count still registers as a change when it
    // comes again later.
    if (!g_game.canPerformGameAction() || count == g_game.getOpenPvpSituations())
        return;
    g_game.setOpenPvpSituations(count);
    GameCallbacks::raise("onOpenPvpSituationsChange", count);
}

void parseResourceBalance(ProtocolGame& protocol, InputMessage& message)
{
    const uint8_t type = message.getU8();
    // Both ends are included: type 33 reads four bytes, types 29 and 34 read eight. A wrong width
    // would misplace whatever is read next.
    const bool doubleWord = type >= kFirstDoubleWordResource && type <= kLastDoubleWordResource;
    const uint64_t balance = doubleWord ? message.getU32() : message.getU64();
    if (const LocalPlayerPtr player = protocol.getLocalPlayer())
        player->setResourceBalance(static_cast<Zmb::ResourceTypes_t>(type), balance);
}

void parseStoreGetCoin(ProtocolGame&, InputMessage& message)
{
    if (g_game.getClientVersion() < kStoreCoinsVersion) {
        message.getU8();
        return;
    }
    // A zero flag is the whole message, so nothing more is read and no callback is raised.
    if (message.getU8() == 0)
        return;
    message.getU16();
    const uint32_t coins = message.getU32();
    const uint32_t transferableCoins = message.getU32();
    message.getU32();
    if (g_game.getFeature(Zmb::GameExtraSessionFields))
        message.getU32();
    GameCallbacks::raise("onParseStoreGetCoin", coins, transferableCoins);
}

}
