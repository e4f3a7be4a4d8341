/*
 * Builds the client's outgoing interaction messages: a function picks an opcode, gets a message
 * from newClientMessage, appends its arguments in wire order and returns it unsent. Small helpers
 * start messages that open with a string or a position, and tradeItemMessage gives buying and
 * selling one shared layout. Where a value may be too large or a request has no valid form, the
 * check runs before the message is made and the result is null, so callers must test for it. No
 * state is kept here; version and feature tests read g_game at the moment of the call.
 */
#include "interactionrequests.h"

#include "clientmessage.h"
#include "protocolgame.h"

#include <client/game/game.h>
#include <framework/core/logger.h>
#include <framework/core/position.h>
#include <framework/net/outputmessage.h>

namespace {

// The enumerators are brought into InteractionRequests by the using enum there. Their capital
// first letter keeps an opcode such as QuickLoot apart from the function quickLoot in the same
// scope.
enum class InteractionOpcode : uint8_t {
    StashAction = 0x28,
    GmTeleport = 0x73,
    InspectNpcTrade = 0x79,
    BuyItem = 0x7A,
    SellItem = 0x7B,
    CloseNpcTrade = 0x7C,
    RequestTrade = 0x7D,
    InspectTrade = 0x7E,
    AcceptTrade = 0x7F,
    RejectTrade = 0x80,
    EditText = 0x89,
    EditList = 0x8A,
    QuickLoot = 0x8F,
    OpenContainerQuickLoot = 0x90,
    QuickLootBlackWhiteList = 0x91,
    OpenRuleViolation = 0x9B,
    CloseRuleViolation = 0x9C,
    CancelRuleViolation = 0x9D,
    BrowseField = 0xCB,
    SeekInContainer = 0xCC,
    Inspection = 0xCD,
    InspectPlayer = 0xCE,
    MountStatus = 0xD4,
    RemoveVip = 0xDD,
    EditVipGroups = 0xDF,
    BugReport = 0xE6,
    RuleViolation = 0xE7,
    DebugReport = 0xE8,
    RequestQuestLog = 0xF0,
    RequestQuestLine = 0xF1,
    RequestItemInfo = 0xF3,
    AnswerModalDialog = 0xF9,
};

// The first byte of the stash's withdraw form.
constexpr uint8_t kStashWithdraw = 3;
// The first byte of the normal-object inspection, named by its position.
constexpr uint8_t kInspectNormalObject = 0;
// The kind of report a bug report is, above this protocol version.
constexpr uint16_t kBugReportKindVersion = 1000;
constexpr uint8_t kBugReportKind = 3;
// The quick-loot message names its action from this client version (or
// with feature 123).
constexpr uint16_t kQuickLootActionVersion = 1332;
// The quick-loot action that names the position alone.
constexpr uint8_t kQuickLootPositionOnly = 2;

// Starts a message whose first field is a string. The message stays open for more fields, which is
// how ruleViolation puts its codes and texts after the name.
OutputMessagePtr interactionTextMessage(InteractionOpcode opcode, std::string_view text)
{
    OutputMessagePtr message = newClientMessage(opcode);
    message->addString(text);
    return message;
}

// Starts a message whose first field is a position. requestTrade appends its item fields to the
// result, while browseField and gmTeleport return it as it is.
OutputMessagePtr interactionPositionMessage(InteractionOpcode opcode, const Position& position)
{
    OutputMessagePtr message = newClientMessage(opcode);
    ProtocolGame::addPosition(*message, position);
    return message;
}

// A trade amount or count: 16-bit with the feature, else one byte. False,
// with the refusal logged, when the value does not fit.
bool fitsTradeField(std::string_view sender, std::string_view field, uint32_t value, Zmb::GameFeature wideFeature)
{
    // The feature sets the limit: 65535 with it, 255 without. An amount of 300 passes in the wide
    // form and is refused in the narrow one.
    if (g_game.getFeature(wideFeature))
        return fitsField<uint16_t>(sender, field, value);
    return fitsField<uint8_t>(sender, field, value);
}

// Writes the width that fitsTradeField checked, so both calls must name the same feature. The
// casts keep only the low bits: unchecked, 300 in the one-byte form would go out as 44.
void addTradeField(OutputMessage& message, uint32_t value, Zmb::GameFeature wideFeature)
{
    if (g_game.getFeature(wideFeature))
        message.addU16(static_cast<uint16_t>(value));
    else
        message.addU8(static_cast<uint8_t>(value));
}

// Common body of buyItem and sellItem. The flags follow the amount as one byte each in list order,
// so the two requests differ only in their opcode, their sender name and the length of that list.
OutputMessagePtr tradeItemMessage(
    InteractionOpcode opcode, std::string_view sender, uint16_t itemId, uint8_t subType, uint32_t amount, std::initializer_list<bool> flags)
{
    // Tested before the message exists, so a refused amount leaves nothing half written.
    if (!fitsTradeField(sender, "amount", amount, Zmb::GameWideTradeAmounts))
        return nullptr;
    OutputMessagePtr message = newClientMessage(opcode);
    message->addU16(itemId);
    message->addU8(subType);
    addTradeField(*message, amount, Zmb::GameWideTradeAmounts);
    for (const bool flag : flags)
        message->addU8(flag ? 1 : 0);
    return message;
}

}

namespace InteractionRequests {

using enum InteractionOpcode;

OutputMessagePtr removeVip(uint32_t playerId)
{
    OutputMessagePtr message = newClientMessage(RemoveVip);
    message->addU32(playerId);
    return message;
}

// The action decides which fields follow it: 1 sends the name alone, 2 the group id and then the
// name, 3 the group id alone. An argument that the action does not use is ignored.
OutputMessagePtr editVipGroups(uint8_t action, uint8_t groupId, std::string_view name)
{
    // Without this test an action such as 5 would pass both conditions below and go out with an id
    // and a name, in the layout of a rename. The refusal is silent, unlike that of a trade amount.
    if (action < 1 || action > 3)
        return nullptr;
    OutputMessagePtr message = newClientMessage(EditVipGroups);
    message->addU8(action);
    if (action != 1)
        message->addU8(groupId);
    if (action != 3)
        message->addString(name);
    return message;
}

OutputMessagePtr inspectNpcTrade(uint16_t itemId, uint16_t count)
{
    // The count is already a 16-bit value, so only the one-byte form can refuse it, from 256 up.
    if (!fitsTradeField("ProtocolGame::sendInspectNpcTrade", "count", count, Zmb::GameWideCounts))
        return nullptr;
    OutputMessagePtr message = newClientMessage(InspectNpcTrade);
    message->addU16(itemId);
    addTradeField(*message, count, Zmb::GameWideCounts);
    return message;
}

OutputMessagePtr buyItem(uint16_t itemId, uint8_t subType, uint32_t amount, bool firstFlag, bool secondFlag)
{
    return tradeItemMessage(BuyItem, "ProtocolGame::sendBuyItem", itemId, subType, amount, {firstFlag, secondFlag});
}

OutputMessagePtr sellItem(uint16_t itemId, uint8_t subType, uint32_t amount, bool flag)
{
    return tradeItemMessage(SellItem, "ProtocolGame::sendSellItem", itemId, subType, amount, {flag});
}

OutputMessagePtr closeNpcTrade()
{
    return newClientMessage(CloseNpcTrade);
}

// The position goes first, then the item id, the stack position as one byte and the creature id as
// four.
OutputMessagePtr requestTrade(const Position& position, uint16_t itemId, uint8_t stackPos, uint32_t creatureId)
{
    OutputMessagePtr message = interactionPositionMessage(RequestTrade, position);
    message->addU16(itemId);
    message->addU8(stackPos);
    message->addU32(creatureId);
    return message;
}

OutputMessagePtr inspectTrade(bool side, uint8_t index)
{
    OutputMessagePtr message = newClientMessage(InspectTrade);
    message->addU8(side ? 1 : 0);
    message->addU8(index);
    return message;
}

OutputMessagePtr acceptTrade()
{
    return newClientMessage(AcceptTrade);
}

OutputMessagePtr rejectTrade()
{
    return newClientMessage(RejectTrade);
}

OutputMessagePtr editText(uint32_t id, std::string_view text)
{
    OutputMessagePtr message = newClientMessage(EditText);
    message->addU32(id);
    message->addString(text);
    return message;
}

OutputMessagePtr editList(uint32_t id, uint8_t tag, std::string_view text)
{
    OutputMessagePtr message = newClientMessage(EditList);
    message->addU8(tag);
    message->addU32(id);
    message->addString(text);
    return message;
}

OutputMessagePtr openRuleViolation(std::string_view name)
{
    return interactionTextMessage(OpenRuleViolation, name);
}

OutputMessagePtr closeRuleViolation(std::string_view name)
{
    return interactionTextMessage(CloseRuleViolation, name);
}

OutputMessagePtr cancelRuleViolation()
{
    return newClientMessage(CancelRuleViolation);
}

OutputMessagePtr bugReport(std::string_view text)
{
    OutputMessagePtr message = newClientMessage(BugReport);
    // The comparison is strict: version 1000 still sends the text alone, and 1001 is the first to
    // put the kind byte before it.
    if (g_game.getProtocolVersion() > kBugReportKindVersion)
        message->addU8(kBugReportKind);
    message->addString(text);
    return message;
}

// The name opens the message through interactionTextMessage; both codes come before both texts,
// and the number and the flag close it. Empty texts are still written, so the fields after them
// stay in place.
OutputMessagePtr ruleViolation(std::string_view name, uint8_t firstCode, uint8_t secondCode, std::string_view firstText,
    std::string_view secondText, uint16_t number, bool flag)
{
    OutputMessagePtr message = interactionTextMessage(RuleViolation, name);
    message->addU8(firstCode);
    message->addU8(secondCode);
    message->addString(firstText);
    message->addString(secondText);
    message->addU16(number);
    message->addU8(flag ? 1 : 0);
    return message;
}

// The four texts go out in argument order, each with its own length, so an empty one still holds
// its place.
OutputMessagePtr debugReport(std::string_view first, std::string_view second, std::string_view third, std::string_view fourth)
{
    OutputMessagePtr message = newClientMessage(DebugReport);
    for (const std::string_view text : {first, second, third, fourth})
        message->addString(text);
    return message;
}

OutputMessagePtr requestQuestLog()
{
    return newClientMessage(RequestQuestLog);
}

OutputMessagePtr requestQuestLine(uint16_t questId)
{
    OutputMessagePtr message = newClientMessage(RequestQuestLine);
    message->addU16(questId);
    return message;
}

OutputMessagePtr mountStatus(bool mount)
{
    // The feature is tested before a message is made, so an unsupported session yields a log line
    // and null.
    if (!g_game.getFeature(Zmb::GameMounts)) {
        g_logger.error("ProtocolGame::sendMountStatus does not support the current protocol.");
        return nullptr;
    }
    OutputMessagePtr message = newClientMessage(MountStatus);
    message->addU8(mount ? 1 : 0);
    return message;
}

// The wire order differs from the parameter order. Item id 0x0102 with sub-type 5 goes out as 05
// 02 01, followed by the index; keep the writes in this order when touching the signature.
OutputMessagePtr requestItemInfo(uint16_t itemId, uint8_t subType, uint8_t index)
{
    OutputMessagePtr message = newClientMessage(RequestItemInfo);
    message->addU8(subType);
    message->addU16(itemId);
    message->addU8(index);
    return message;
}

OutputMessagePtr answerModalDialog(uint32_t dialogId, uint8_t button, uint8_t choice)
{
    OutputMessagePtr message = newClientMessage(AnswerModalDialog);
    message->addU32(dialogId);
    message->addU8(button);
    message->addU8(choice);
    return message;
}

OutputMessagePtr browseField(const Position& position)
{
    return interactionPositionMessage(BrowseField, position);
}

OutputMessagePtr seekInContainer(uint8_t containerId, uint16_t index)
{
    OutputMessagePtr message = newClientMessage(SeekInContainer);
    message->addU8(containerId);
    message->addU16(index);
    // Only the presence of this byte depends on the session; its value is fixed.
    if (g_game.getFeature(Zmb::GameContainerExtraList))
        message->addU8(0);
    return message;
}

// Shares its opcode with stashAction, and the leading 3 marks this layout. It has no position, and
// the count goes before the stack position, while stashAction puts it last.
OutputMessagePtr stashWithdraw(uint16_t itemId, uint32_t count, uint8_t stackPos)
{
    OutputMessagePtr message = newClientMessage(StashAction);
    message->addU8(kStashWithdraw);
    message->addU16(itemId);
    message->addU32(count);
    message->addU8(stackPos);
    return message;
}

// The item is located by position, id and stack position, in that order after the action byte. The
// count matters for action 0 alone and is ignored for the others.
OutputMessagePtr stashAction(uint8_t action, const Position& position, uint16_t itemId, uint8_t stackPos, uint32_t count)
{
    OutputMessagePtr message = newClientMessage(StashAction);
    message->addU8(action);
    ProtocolGame::addPosition(*message, position);
    message->addU16(itemId);
    message->addU8(stackPos);
    if (action == 0)
        message->addU32(count);
    return message;
}

OutputMessagePtr quickLoot(uint8_t action, const Position& position, uint16_t itemId, uint8_t stackPos)
{
    OutputMessagePtr message = newClientMessage(QuickLoot);
    // When neither condition holds the action byte is left out, but the action still decides below
    // whether the item fields follow the position.
    if (g_game.getClientVersion() >= kQuickLootActionVersion || g_game.getFeature(Zmb::GameQuickLootActions))
        message->addU8(action);
    ProtocolGame::addPosition(*message, position);
    // Actions other than the position-only one also name the item, so the message is three bytes
    // longer for them.
    if (action != kQuickLootPositionOnly) {
        message->addU16(itemId);
        message->addU8(stackPos);
    }
    return message;
}

OutputMessagePtr quickLootBlackWhiteList(uint8_t filter, const std::vector<uint16_t>& itemIds)
{
    // Checked before the cast below, which would announce 65536 ids as 0 and then write them all.
    // An empty list passes and sends a count of 0 with nothing after it.
    if (!fitsField<uint16_t>("ProtocolGame::sendQuickLootBlackWhiteList", "list of item ids", itemIds.size()))
        return nullptr;
    OutputMessagePtr message = newClientMessage(QuickLootBlackWhiteList);
    message->addU8(filter);
    message->addU16(static_cast<uint16_t>(itemIds.size()));
    for (const uint16_t itemId : itemIds)
        message->addU16(itemId);
    return message;
}

OutputMessagePtr openContainerQuickLoot(
    uint8_t action, uint8_t kind, const Position& position, uint16_t itemId, uint8_t stackPos, bool option)
{
    OutputMessagePtr message = newClientMessage(OpenContainerQuickLoot);
    message->addU8(action);
    // The action selects the body: 0 and 4 name a kind and an item on the map, 3 carries the
    // option, and 1, 2, 5 and 6 carry the kind alone. Any other action goes out as its own byte
    // with no body. Arguments outside the chosen body are dropped without notice.
    switch (action) {
    case 0:
    case 4:
        message->addU8(kind);
        ProtocolGame::addPosition(*message, position);
        message->addU16(itemId);
        message->addU8(stackPos);
        break;
    case 3: message->addU8(option ? 1 : 0); break;
    case 1:
    case 2:
    case 5:
    case 6: message->addU8(kind); break;
    default: break;
    }
    return message;
}

OutputMessagePtr gmTeleport(const Position& position)
{
    return interactionPositionMessage(GmTeleport, position);
}

// Shares its opcode with inspectionObject. The leading zero marks the form whose body is a
// position instead of an item id and a count.
OutputMessagePtr inspectionNormalObject(const Position& position)
{
    OutputMessagePtr message = newClientMessage(Inspection);
    message->addU8(kInspectNormalObject);
    ProtocolGame::addPosition(*message, position);
    return message;
}

OutputMessagePtr inspectionObject(uint8_t type, uint16_t itemId, uint8_t count)
{
    // Type 0 is refused here too, since its body is the position that inspectionNormalObject
    // writes. No log line is made, so null is the caller's only sign.
    if (type != 1 && type != 3 && type != 4)
        return nullptr;
    OutputMessagePtr message = newClientMessage(Inspection);
    message->addU8(type);
    message->addU16(itemId);
    message->addU8(count);
    return message;
}

// Has an opcode of its own, and the type is passed on unchecked by this function, unlike the type
// of inspectionObject.
OutputMessagePtr inspectPlayer(uint8_t type, uint32_t playerId)
{
    OutputMessagePtr message = newClientMessage(InspectPlayer);
    message->addU8(type);
    message->addU32(playerId);
    return message;
}

}
