#pragma once

// The client messages of the player's trade, text, report, quest, item,
// dialog, field, container-page, supply-stash, quick-loot, teleport and
// inspection requests, and of removing a VIP and editing the VIP groups.
// Each is a fresh message, its opcode first and its fields after it in
// order (integers little-endian, strings with a 16-bit length, positions as
// ProtocolGame::addPosition writes them); the protocol sends it framed.
// Fields that depend on the game version read it from the session when the
// message is made.
//
// A request that is not sent in its form (a VIP group action other than 1
// to 3, an inspection type other than 1, 3 and 4, a mount without feature
// 12) or whose count does not fit its field (see clientmessage.h) gives no
// message: null.

#include <framework/net/declarations.h>

#include <cstdint>
#include <string_view>
#include <vector>

class Position;

namespace InteractionRequests {

OutputMessagePtr removeVip(uint32_t playerId);
// Action 1 adds a group by name, 2 renames one, 3 removes one.
OutputMessagePtr editVipGroups(uint8_t action, uint8_t groupId, std::string_view name);

// NPC trade: counts and amounts are 16-bit with features 104 and 39, else
// one byte.
OutputMessagePtr inspectNpcTrade(uint16_t itemId, uint16_t count);
OutputMessagePtr buyItem(uint16_t itemId, uint8_t subType, uint32_t amount, bool firstFlag, bool secondFlag);
OutputMessagePtr sellItem(uint16_t itemId, uint8_t subType, uint32_t amount, bool flag);
OutputMessagePtr closeNpcTrade();
OutputMessagePtr requestTrade(const Position& position, uint16_t itemId, uint8_t stackPos, uint32_t creatureId);
OutputMessagePtr inspectTrade(bool side, uint8_t index);
OutputMessagePtr acceptTrade();
OutputMessagePtr rejectTrade();

// Texts, lists, reports and quests.
OutputMessagePtr editText(uint32_t id, std::string_view text);
// The tag goes before the id.
OutputMessagePtr editList(uint32_t id, uint8_t tag, std::string_view text);
OutputMessagePtr openRuleViolation(std::string_view name);
OutputMessagePtr closeRuleViolation(std::string_view name);
OutputMessagePtr cancelRuleViolation();
// Above protocol version 1000 a report names its kind (3) first.
OutputMessagePtr bugReport(std::string_view text);
OutputMessagePtr ruleViolation(std::string_view name, uint8_t firstCode, uint8_t secondCode, std::string_view firstText,
    std::string_view secondText, uint16_t number, bool flag);
OutputMessagePtr debugReport(std::string_view first, std::string_view second, std::string_view third, std::string_view fourth);
OutputMessagePtr requestQuestLog();
OutputMessagePtr requestQuestLine(uint16_t questId);

// Items, dialogs, fields and container pages.
// Only with feature 12; without it the refusal is logged as an error.
OutputMessagePtr mountStatus(bool mount);
// The sub-type goes before the item id.
OutputMessagePtr requestItemInfo(uint16_t itemId, uint8_t subType, uint8_t index);
OutputMessagePtr answerModalDialog(uint32_t dialogId, uint8_t button, uint8_t choice);
OutputMessagePtr browseField(const Position& position);
// With feature 113 one more zero byte.
OutputMessagePtr seekInContainer(uint8_t containerId, uint16_t index);

// The supply stash: a withdraw is action 3; the other actions stow, and
// action 0 names the count.
OutputMessagePtr stashWithdraw(uint16_t itemId, uint32_t count, uint8_t stackPos);
OutputMessagePtr stashAction(uint8_t action, const Position& position, uint16_t itemId, uint8_t stackPos, uint32_t count);

// Quick loot: the action byte from client version 1332 or with feature 123;
// action 2 names the position alone.
OutputMessagePtr quickLoot(uint8_t action, const Position& position, uint16_t itemId, uint8_t stackPos);
// The list's own length is the count: more than 65535 ids are refused.
OutputMessagePtr quickLootBlackWhiteList(uint8_t filter, const std::vector<uint16_t>& itemIds);
OutputMessagePtr openContainerQuickLoot(
    uint8_t action, uint8_t kind, const Position& position, uint16_t itemId, uint8_t stackPos, bool option);

// The game master's teleport and inspection.
OutputMessagePtr gmTeleport(const Position& position);
OutputMessagePtr inspectionNormalObject(const Position& position);
// Types 1, 3 and 4 alone.
OutputMessagePtr inspectionObject(uint8_t type, uint16_t itemId, uint8_t count);
OutputMessagePtr inspectPlayer(uint8_t type, uint32_t playerId);

}
