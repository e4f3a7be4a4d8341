/*
 * Reads the fight mode and VIP messages and passes their fields on to g_game or, for the VIP
 * groups, to a Lua callback. Several fields exist only with a feature and nothing in the bytes
 * marks their absence, so the features must match what the server sends. Two helpers read the
 * optional blocks that adding a VIP and changing its state have in common.
 */
#include "modesandvipmessages.h"

#include "gamecallbacks.h"
#include "opcodetable.h"

#include <client/game/game.h>
#include <framework/lua/luacontainercasts.h>
#include <framework/net/inputmessage.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

// A VIP entry's details, with feature 52.
struct VipDetails
{
    std::string description;
    uint32_t iconId = 0;
    bool notifyLogin = false;
};

VipDetails readVipDetails(InputMessage& message)
{
    // With the feature off these defaults are returned and no byte is consumed, so the status or
    // group ids that follow are still read from the right place.
    VipDetails details;
    if (!g_game.getFeature(Zmb::GameAdditionalVipInfo))
        return details;
    details.description = message.getString();
    details.iconId = message.getU32();
    details.notifyLogin = message.getU8() != 0;
    return details;
}

std::vector<uint8_t> readVipGroupIds(InputMessage& message)
{
    std::vector<uint8_t> groupIds;
    if (!g_game.getFeature(Zmb::GameVipGroups))
        return groupIds;
    // One byte counts the ids, so there are at most 255; a count of 0 gives the same empty list as
    // the feature being off.
    groupIds.resize(message.getU8());
    for (uint8_t& id : groupIds)
        id = message.getU8();
    return groupIds;
}

// Without feature 35 a state carries no status: the player is online.
constexpr uint8_t kOnlineStatus = 1;

}

namespace ModesAndVipMessages {

void registerIn(OpcodeTable& table)
{
    table.set(0xA7, parseFightModes);
    table.set(0xD2, parseVipAdd);
    table.set(0xD3, parseVipState);
    table.set(0xD4, parseVipGroups);
}

void parseFightModes(ProtocolGame&, InputMessage& message)
{
    const uint8_t fightMode = message.getU8();
    const uint8_t chaseMode = message.getU8();
    const bool safeFight = message.getU8() != 0;
    // The fourth byte is read only with the feature; without it the mode is 0.
    const uint8_t pvpMode = g_game.getFeature(Zmb::GamePVPMode) ? message.getU8() : 0;
    g_game.processFightModes(fightMode, chaseMode, safeFight, pvpMode);
}

void parseVipAdd(ProtocolGame&, InputMessage& message)
{
    const uint32_t playerId = message.getU32();
    const std::string name = g_game.formatCreatureName(message.getString());
    const VipDetails details = readVipDetails(message);
    // Here the status follows the details, whereas parseVipState reads it before them; the two
    // orders must not be merged.
    const uint8_t status = message.getU8();
    const std::vector<uint8_t> groupIds = readVipGroupIds(message);
    g_game.processVipAdd(playerId, name, status, details.description, details.iconId, details.notifyLogin, groupIds);
}

void parseVipState(ProtocolGame&, InputMessage& message)
{
    const uint32_t playerId = message.getU32();
    // NOTE: the status comes with feature 35, the pending login's.
    const uint8_t status = g_game.getFeature(Zmb::GameLoginPending) ? message.getU8() : kOnlineStatus;
    const VipDetails details = readVipDetails(message);
    const std::vector<uint8_t> groupIds = readVipGroupIds(message);
    g_game.processVipState(playerId, status, details.description, details.iconId, details.notifyLogin, groupIds);
}

void parseVipGroups(ProtocolGame&, InputMessage& message)
{
    // Without the groups feature the same opcode reports a logout and holds just the player's id.
    if (!g_game.getFeature(Zmb::GameVipGroups)) {
        g_game.processVipLogout(message.getU32());
        return;
    }
    // Sized from the count first, then filled in place. A count of 0 gives an empty list, and the
    // callback is still raised.
    std::vector<std::tuple<uint8_t, std::string, bool>> groups(message.getU8());
    for (auto& [id, name, editable] : groups) {
        id = message.getU8();
        name = message.getString();
        editable = message.getU8() != 0;
    }
    // Stands after the last group, so it can be read only once the loop has consumed them.
    const uint8_t groupsLeft = message.getU8();
    GameCallbacks::raise("onVipGroupChange", groups, groupsLeft);
}

}
