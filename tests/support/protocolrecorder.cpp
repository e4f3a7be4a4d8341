/*
 * Takes the place of the game's network protocol in tests: calls made on it become lines of text
 * instead of packets. A typical method formats its name and arguments into one line and hands it
 * to note, which stores it in calls and then tells the onCall hook. A few methods also keep what
 * they were given, such as the credentials or the recorder, for a test to look at.
 * ProtocolRecorderFactory makes g_game build these recorders and keeps each one in made, so a test
 * calls install first, lets the game make its protocol, and then reads last().calls or filters it
 * with callsStartingWith.
 */
#include "protocolrecorder.h"

#include <client/assets/outfit.h>
#include <client/game/game.h>
#include <framework/net/outputmessage.h>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <utility>

// The line is stored before the hook runs, so onCall already finds it at the end of calls. The
// hook is optional; an empty one is skipped.
void ProtocolRecorder::note(std::string call)
{
    calls.push_back(std::move(call));
    if (onCall)
        onCall(calls.back());
}

// Keeps a copy before noting the call, so an onCall hook already sees the new credentials. The
// values are not quoted: with an empty token and an empty session key, the password and the
// character name are parted by three spaces.
void ProtocolRecorder::setCredentials(const Credentials& given)
{
    credentials = given;
    note(fmt::format("setCredentials {} {} {} {} {}", given.accountName, given.accountPassword, given.authenticatorToken, given.sessionKey,
        given.characterName));
}

// Only notes the call. The connected flag keeps the value it had, so getIdleMillis is not affected
// by this.
void ProtocolRecorder::connect(const std::string& host, uint16_t port)
{
    note(fmt::format("connect {} {}", host, port));
}

// Clears the flag first, so a hook run by note already sees the protocol as disconnected, and
// getIdleMillis gives no value from then on.
void ProtocolRecorder::disconnect()
{
    connected = false;
    note("disconnect");
}

// Answers from the two fields that a test can set and leaves no line in calls, so asking for the
// idle time does not disturb the recorded order.
std::optional<int64_t> ProtocolRecorder::getIdleMillis() const
{
    if (!connected)
        return std::nullopt;
    return idleMillis;
}

void ProtocolRecorder::setKeepAlive(bool enabled)
{
    note(fmt::format("setKeepAlive {}", enabled));
}

// The line tells only whether a recorder was given or taken away; the pointer itself is kept in
// the recorder field for closer checks.
void ProtocolRecorder::setRecorder(const PacketRecorderPtr& given)
{
    recorder = given;
    note(given ? "setRecorder" : "setRecorder null");
}

// Keeps the player as well as noting the call, since the line carries nothing about which player
// it was.
void ProtocolRecorder::playRecord(const PacketPlayerPtr& given)
{
    player = given;
    note("playRecord");
}

// Writes the message's buffer as hex digits without spaces, so the bytes 0x0a and 0xff give
// "sendMessage 0aff".
void ProtocolRecorder::sendMessage(const OutputMessagePtr& message)
{
    std::string bytes;
    // The cast makes the byte an unsigned number for the formatter, and the width of two keeps the
    // leading zero, so that each byte takes exactly two digits.
    for (const char byte : message->getBuffer())
        bytes += fmt::format("{:02x}", static_cast<uint8_t>(byte));
    note("sendMessage " + bytes);
}

// Unlike disconnect, this leaves the connected flag alone.
void ProtocolRecorder::sendLogout()
{
    note("sendLogout");
}

// There are no arguments, so the line is the bare name.
void ProtocolRecorder::sendPing()
{
    note("sendPing");
}

// The buffer is put in as it is, not as hex like in sendMessage. The quotes make an empty buffer
// visible as ''.
void ProtocolRecorder::sendExtendedOpcode(uint8_t opcode, const std::string& buffer)
{
    note(fmt::format("sendExtendedOpcode {} '{}'", opcode, buffer));
}

// The arguments follow in the order of the parameters, so a ping id of 7 with 30 and 60 gives
// "sendNewPing 7 30 60".
void ProtocolRecorder::sendNewPing(uint32_t pingId, uint16_t ping, uint16_t fps)
{
    note(fmt::format("sendNewPing {} {} {}", pingId, ping, fps));
}

// The formatter writes uint8_t values as numbers and bools as words, so 1, 0, true and 2 give
// "sendChangeFightModes 1 0 true 2".
void ProtocolRecorder::sendChangeFightModes(uint8_t fightMode, uint8_t chaseMode, bool safeFight, uint8_t pvpMode)
{
    note(fmt::format("sendChangeFightModes {} {} {} {}", fightMode, chaseMode, safeFight, pvpMode));
}

void ProtocolRecorder::sendChangeMapAwareRange(uint8_t xrange, uint8_t yrange)
{
    note(fmt::format("sendChangeMapAwareRange {} {}", xrange, yrange));
}

// Each direction is added as the number of its enum value, in walking order, so values 0 and 1
// give "sendAutoWalk 0 1". An empty path leaves the bare name.
void ProtocolRecorder::sendAutoWalk(const std::vector<Zmb::Direction>& directions)
{
    std::string line = "sendAutoWalk";
    for (const Zmb::Direction direction : directions)
        line += fmt::format(" {}", static_cast<int>(direction));
    note(std::move(line));
}

// The position is written as Position::toString gives it, here and in the other calls that take
// one, so an expected line should be built with the same method.
void ProtocolRecorder::sendLook(const Position& position, uint16_t thingId, uint8_t stackPos)
{
    note(fmt::format("sendLook {} {} {}", position.toString(), thingId, stackPos));
}

// The name begins with "sendLook", so a search for that text in callsStartingWith finds these
// lines too.
void ProtocolRecorder::sendLookCreature(uint32_t creatureId)
{
    note(fmt::format("sendLookCreature {}", creatureId));
}

// The source with its thing id and stack position comes first, then the destination, and the count
// last. Swapping the two positions therefore gives a different line.
void ProtocolRecorder::sendMove(
    const Position& fromPosition, uint16_t thingId, uint8_t stackPos, const Position& toPosition, uint16_t count)
{
    note(fmt::format("sendMove {} {} {} {} {}", fromPosition.toString(), thingId, stackPos, toPosition.toString(), count));
}

void ProtocolRecorder::sendRotateItem(const Position& position, uint16_t thingId, uint8_t stackPos)
{
    note(fmt::format("sendRotateItem {} {} {}", position.toString(), thingId, stackPos));
}

void ProtocolRecorder::sendWrapItem(const Position& position, uint16_t thingId, uint8_t stackPos)
{
    note(fmt::format("sendWrapItem {} {} {}", position.toString(), thingId, stackPos));
}

// The last number is the index argument and the one before it the stack position; both are bare
// numbers, so only their order tells them apart.
void ProtocolRecorder::sendUseItem(const Position& position, uint16_t itemId, uint8_t stackPos, uint8_t index)
{
    note(fmt::format("sendUseItem {} {} {} {}", position.toString(), itemId, stackPos, index));
}

// Each position is followed by the id and stack position that belong to it, first for the item
// used and then for its target.
void ProtocolRecorder::sendUseItemWith(
    const Position& fromPosition, uint16_t itemId, uint8_t fromStackPos, const Position& toPosition, uint16_t toThingId, uint8_t toStackPos)
{
    note(fmt::format(
        "sendUseItemWith {} {} {} {} {} {}", fromPosition.toString(), itemId, fromStackPos, toPosition.toString(), toThingId, toStackPos));
}

// The target is a creature id alone, where sendUseItemWith writes a position, an id and a stack
// position.
void ProtocolRecorder::sendUseOnCreature(const Position& position, uint16_t itemId, uint8_t stackPos, uint32_t creatureId)
{
    note(fmt::format("sendUseOnCreature {} {} {} {}", position.toString(), itemId, stackPos, creatureId));
}

void ProtocolRecorder::sendCloseContainer(uint8_t containerId)
{
    note(fmt::format("sendCloseContainer {}", containerId));
}

void ProtocolRecorder::sendUpContainer(uint8_t containerId)
{
    note(fmt::format("sendUpContainer {}", containerId));
}

void ProtocolRecorder::sendRefreshContainer(uint8_t containerId)
{
    note(fmt::format("sendRefreshContainer {}", containerId));
}

// The sequence number is part of the line. To match creature 5 whatever the sequence, search for
// "sendAttack 5 " with the space at the end; without it creature 50 would match as well.
void ProtocolRecorder::sendAttack(uint32_t creatureId, uint32_t seq)
{
    note(fmt::format("sendAttack {} {}", creatureId, seq));
}

// Has the same layout as sendAttack, with the sequence number last.
void ProtocolRecorder::sendFollow(uint32_t creatureId, uint32_t seq)
{
    note(fmt::format("sendFollow {} {}", creatureId, seq));
}

// Both texts are quoted, so an empty receiver still shows: mode 1, channel 0, no receiver and the
// text hi all give "sendTalk 1 0 '' 'hi all'". Quotes inside a text are not escaped.
void ProtocolRecorder::sendTalk(uint8_t mode, uint16_t channelId, const std::string& receiver, const std::string& text)
{
    note(fmt::format("sendTalk {} {} '{}' '{}'", mode, channelId, receiver, text));
}

void ProtocolRecorder::sendJoinChannel(uint16_t channelId)
{
    note(fmt::format("sendJoinChannel {}", channelId));
}

void ProtocolRecorder::sendLeaveChannel(uint16_t channelId)
{
    note(fmt::format("sendLeaveChannel {}", channelId));
}

// The quotes keep a name with spaces together and show an empty one.
void ProtocolRecorder::sendOpenPrivateChannel(const std::string& receiver)
{
    note(fmt::format("sendOpenPrivateChannel '{}'", receiver));
}

void ProtocolRecorder::sendInviteToOwnChannel(const std::string& name)
{
    note(fmt::format("sendInviteToOwnChannel '{}'", name));
}

void ProtocolRecorder::sendExcludeFromOwnChannel(const std::string& name)
{
    note(fmt::format("sendExcludeFromOwnChannel '{}'", name));
}

void ProtocolRecorder::sendInviteToParty(uint32_t creatureId)
{
    note(fmt::format("sendInviteToParty {}", creatureId));
}

void ProtocolRecorder::sendJoinParty(uint32_t creatureId)
{
    note(fmt::format("sendJoinParty {}", creatureId));
}

void ProtocolRecorder::sendRevokeInvitation(uint32_t creatureId)
{
    note(fmt::format("sendRevokeInvitation {}", creatureId));
}

void ProtocolRecorder::sendPassLeadership(uint32_t creatureId)
{
    note(fmt::format("sendPassLeadership {}", creatureId));
}

// The flag is written as true or false, not as 1 or 0.
void ProtocolRecorder::sendShareExperience(bool active)
{
    note(fmt::format("sendShareExperience {}", active));
}

void ProtocolRecorder::sendPartyAnalyzerAction(uint8_t action)
{
    note(fmt::format("sendPartyAnalyzerAction {}", action));
}

// The order is look type, head, body, legs, feet and addons; the word mount then sets off the last
// number. Such a line may read "sendChangeOutfit 128 10 20 30 40 3 mount 0".
void ProtocolRecorder::sendChangeOutfit(const Outfit& outfit)
{
    note(fmt::format("sendChangeOutfit {} {} {} {} {} {} mount {}", outfit.getLookType(), outfit.getHead(), outfit.getBody(),
        outfit.getLegs(), outfit.getFeet(), outfit.getAddons(), outfit.getMount()));
}

void ProtocolRecorder::sendAddVip(const std::string& name)
{
    note(fmt::format("sendAddVip '{}'", name));
}

void ProtocolRecorder::sendRemoveVip(uint32_t playerId)
{
    note(fmt::format("sendRemoveVip {}", playerId));
}

// In the format, doubled braces give a literal brace and the pair inside them takes the joined
// ids. Player 7, the text friend, icon 2, true and groups 1 and 3 give "sendEditVip 7 'friend' 2
// true {1 3}"; no groups give "{}".
void ProtocolRecorder::sendEditVip(
    uint32_t playerId, const std::string& description, uint32_t iconId, bool notifyLogin, const std::vector<uint8_t>& groupIds)
{
    note(fmt::format("sendEditVip {} '{}' {} {} {{{}}}", playerId, description, iconId, notifyLogin, fmt::join(groupIds, " ")));
}

// Shares its beginning with sendEditVip, so a search for that name alone returns both kinds of
// line.
void ProtocolRecorder::sendEditVipGroups(uint8_t action, uint8_t groupId, const std::string& name)
{
    note(fmt::format("sendEditVipGroups {} {} '{}'", action, groupId, name));
}

void ProtocolRecorder::sendEquipItem(uint16_t itemId, uint16_t countOrSubType)
{
    note(fmt::format("sendEquipItem {} {}", itemId, countOrSubType));
}

// Noted under its own name, so a test can tell whether the game chose the call with a tier or the
// plain sendEquipItem.
void ProtocolRecorder::sendEquipItemWithTier(uint16_t itemId, uint8_t tier)
{
    note(fmt::format("sendEquipItemWithTier {} {}", itemId, tier));
}

void ProtocolRecorder::sendInspectNpcTrade(uint16_t itemId, uint16_t count)
{
    note(fmt::format("sendInspectNpcTrade {} {}", itemId, count));
}

// The two flags come last as words, in parameter order, so item 100, subtype 0, amount 5, true and
// false give "sendBuyItem 100 0 5 true false".
void ProtocolRecorder::sendBuyItem(uint16_t itemId, uint8_t subType, uint32_t amount, bool firstFlag, bool secondFlag)
{
    note(fmt::format("sendBuyItem {} {} {} {} {}", itemId, subType, amount, firstFlag, secondFlag));
}

void ProtocolRecorder::sendSellItem(uint16_t itemId, uint8_t subType, uint32_t amount, bool flag)
{
    note(fmt::format("sendSellItem {} {} {} {}", itemId, subType, amount, flag));
}

void ProtocolRecorder::sendRequestTrade(const Position& position, uint16_t itemId, uint8_t stackPos, uint32_t creatureId)
{
    note(fmt::format("sendRequestTrade {} {} {} {}", position.toString(), itemId, stackPos, creatureId));
}

// The side is a bool and is written as true or false before the index.
void ProtocolRecorder::sendInspectTrade(bool side, uint8_t index)
{
    note(fmt::format("sendInspectTrade {} {}", side, index));
}

void ProtocolRecorder::sendEditText(uint32_t id, const std::string& text)
{
    note(fmt::format("sendEditText {} '{}'", id, text));
}

void ProtocolRecorder::sendEditList(uint32_t id, uint8_t tag, const std::string& text)
{
    note(fmt::format("sendEditList {} {} '{}'", id, tag, text));
}

void ProtocolRecorder::sendOpenRuleViolation(const std::string& name)
{
    note(fmt::format("sendOpenRuleViolation '{}'", name));
}

void ProtocolRecorder::sendCloseRuleViolation(const std::string& name)
{
    note(fmt::format("sendCloseRuleViolation '{}'", name));
}

void ProtocolRecorder::sendBugReport(const std::string& text)
{
    note(fmt::format("sendBugReport '{}'", text));
}

// The two codes are numbers and stand between the quoted name and the two quoted texts; the number
// and the flag close the line.
void ProtocolRecorder::sendRuleViolation(const std::string& name, uint8_t firstCode, uint8_t secondCode, const std::string& firstText,
    const std::string& secondText, uint16_t number, bool flag)
{
    note(fmt::format("sendRuleViolation '{}' {} {} '{}' '{}' {} {}", name, firstCode, secondCode, firstText, secondText, number, flag));
}

// The four texts are quoted one by one, so an empty one in the middle still keeps its place as ''.
void ProtocolRecorder::sendDebugReport(
    const std::string& first, const std::string& second, const std::string& third, const std::string& fourth)
{
    note(fmt::format("sendDebugReport '{}' '{}' '{}' '{}'", first, second, third, fourth));
}

void ProtocolRecorder::sendRequestQuestLine(uint16_t questId)
{
    note(fmt::format("sendRequestQuestLine {}", questId));
}

void ProtocolRecorder::sendMountStatus(bool mount)
{
    note(fmt::format("sendMountStatus {}", mount));
}

void ProtocolRecorder::sendRequestItemInfo(uint16_t itemId, uint8_t subType, uint8_t index)
{
    note(fmt::format("sendRequestItemInfo {} {} {}", itemId, subType, index));
}

void ProtocolRecorder::sendAnswerModalDialog(uint32_t dialogId, uint8_t button, uint8_t choice)
{
    note(fmt::format("sendAnswerModalDialog {} {} {}", dialogId, button, choice));
}

void ProtocolRecorder::sendBrowseField(const Position& position)
{
    note(fmt::format("sendBrowseField {}", position.toString()));
}

void ProtocolRecorder::sendSeekInContainer(uint8_t containerId, uint16_t index)
{
    note(fmt::format("sendSeekInContainer {} {}", containerId, index));
}

void ProtocolRecorder::sendStashWithdraw(uint16_t itemId, uint32_t count, uint8_t stackPos)
{
    note(fmt::format("sendStashWithdraw {} {} {}", itemId, count, stackPos));
}

// The position stands second, after the action, and the count last, unlike sendStashWithdraw,
// which takes no position and ends with the stack position.
void ProtocolRecorder::sendStashAction(uint8_t action, const Position& position, uint16_t itemId, uint8_t stackPos, uint32_t count)
{
    note(fmt::format("sendStashAction {} {} {} {} {}", action, position.toString(), itemId, stackPos, count));
}

void ProtocolRecorder::sendQuickLoot(uint8_t action, const Position& position, uint16_t itemId, uint8_t stackPos)
{
    note(fmt::format("sendQuickLoot {} {} {} {}", action, position.toString(), itemId, stackPos));
}

// The size is noted as it was passed, not counted from the list, so a test can compare the two:
// filter 1, size 2 and items 100 and 200 give "sendQuickLootBlackWhiteList 1 2 {100 200}".
void ProtocolRecorder::sendQuickLootBlackWhiteList(uint8_t filter, uint16_t size, const std::vector<uint16_t>& itemIds)
{
    note(fmt::format("sendQuickLootBlackWhiteList {} {} {{{}}}", filter, size, fmt::join(itemIds, " ")));
}

void ProtocolRecorder::sendOpenContainerQuickLoot(
    uint8_t action, uint8_t kind, const Position& position, uint16_t itemId, uint8_t stackPos, bool option)
{
    note(fmt::format("sendOpenContainerQuickLoot {} {} {} {} {} {}", action, kind, position.toString(), itemId, stackPos, option));
}

void ProtocolRecorder::sendGmTeleport(const Position& position)
{
    note(fmt::format("sendGmTeleport {}", position.toString()));
}

void ProtocolRecorder::sendInspectionNormalObject(const Position& position)
{
    note(fmt::format("sendInspectionNormalObject {}", position.toString()));
}

void ProtocolRecorder::sendInspectionObject(uint8_t type, uint16_t itemId, uint8_t count)
{
    note(fmt::format("sendInspectionObject {} {} {}", type, itemId, count));
}

void ProtocolRecorder::sendInspectPlayer(uint8_t type, uint32_t playerId)
{
    note(fmt::format("sendInspectPlayer {} {}", type, playerId));
}

void ProtocolRecorder::sendOpenStore(uint8_t kind, const std::string& text)
{
    note(fmt::format("sendOpenStore {} '{}'", kind, text));
}

// The two quoted texts come before the two option numbers, the same order as the parameters.
void ProtocolRecorder::sendRequestStoreOffers(
    const std::string& text, const std::string& secondText, uint8_t firstOption, uint8_t secondOption)
{
    note(fmt::format("sendRequestStoreOffers '{}' '{}' {} {}", text, secondText, firstOption, secondOption));
}

void ProtocolRecorder::sendRequestUsefulThings(uint8_t value)
{
    note(fmt::format("sendRequestUsefulThings {}", value));
}

void ProtocolRecorder::sendRequestStoreOfferById(uint32_t offerId, uint8_t firstOption, uint8_t secondOption)
{
    note(fmt::format("sendRequestStoreOfferById {} {} {}", offerId, firstOption, secondOption));
}

void ProtocolRecorder::sendRequestStoreSearch(const std::string& text, uint8_t firstOption, uint8_t secondOption)
{
    note(fmt::format("sendRequestStoreSearch '{}' {} {}", text, firstOption, secondOption));
}

// The option stands between the two texts, so offer 9, kind 1, the text a, option 0 and an empty
// second text give "sendBuyStoreOffer 9 1 'a' 0 ''".
void ProtocolRecorder::sendBuyStoreOffer(
    uint32_t offerId, uint8_t kind, const std::string& text, uint8_t option, const std::string& secondText)
{
    note(fmt::format("sendBuyStoreOffer {} {} '{}' {} '{}'", offerId, kind, text, option, secondText));
}

void ProtocolRecorder::sendOpenTransactionHistory(uint32_t count)
{
    note(fmt::format("sendOpenTransactionHistory {}", count));
}

void ProtocolRecorder::sendRequestTransactionHistory(uint32_t page, uint32_t count)
{
    note(fmt::format("sendRequestTransactionHistory {} {}", page, count));
}

void ProtocolRecorder::sendTransferCoins(const std::string& recipient, uint32_t amount)
{
    note(fmt::format("sendTransferCoins '{}' {}", recipient, amount));
}

void ProtocolRecorder::sendMarketBrowse(uint8_t browseType, uint16_t itemId, uint8_t tier)
{
    note(fmt::format("sendMarketBrowse {} {} {}", browseType, itemId, tier));
}

// The price is 64 bits wide and written in full, so 5000000000, which would not fit in 32 bits,
// keeps all its digits.
void ProtocolRecorder::sendMarketCreateOffer(uint8_t type, uint16_t itemId, uint8_t tier, uint32_t amount, uint64_t price, uint8_t flag)
{
    note(fmt::format("sendMarketCreateOffer {} {} {} {} {} {}", type, itemId, tier, amount, price, flag));
}

void ProtocolRecorder::sendMarketCancelOffer(uint32_t timestamp, uint16_t counter)
{
    note(fmt::format("sendMarketCancelOffer {} {}", timestamp, counter));
}

void ProtocolRecorder::sendMarketAcceptOffer(uint32_t timestamp, uint16_t counter, uint32_t amount)
{
    note(fmt::format("sendMarketAcceptOffer {} {} {}", timestamp, counter, amount));
}

void ProtocolRecorder::sendPreyAction(uint8_t slot, uint8_t action, uint16_t option)
{
    note(fmt::format("sendPreyAction {} {} {}", slot, action, option));
}

// The first id and tier stand side by side and so do the second ones, with the flag as a word
// before them.
void ProtocolRecorder::sendForgeRequest(
    uint8_t action, bool flag, uint16_t firstId, uint8_t firstTier, uint16_t secondId, uint8_t secondTier, uint8_t option)
{
    note(fmt::format("sendForgeRequest {} {} {} {} {} {} {}", action, flag, firstId, firstTier, secondId, secondTier, option));
}

void ProtocolRecorder::sendForgeBrowseHistoryRequest(uint8_t page)
{
    note(fmt::format("sendForgeBrowseHistoryRequest {}", page));
}

// Here the list comes first and the number after its closing brace: spells 10 and 11 with aim 2
// give "sendSelectSpellAim {10 11} 2".
void ProtocolRecorder::sendSelectSpellAim(const std::vector<uint16_t>& spellIds, uint8_t aim)
{
    note(fmt::format("sendSelectSpellAim {{{}}} {}", fmt::join(spellIds, " "), aim));
}

// The line holds one group in braces for the options and then one for each of the four name lists.
// With options 1 0 0 0 0 1 and only Ann in the first list it reads "sendExivaOptions {1 0 0 0 0 1}
// {'Ann'} {} {} {}".
void ProtocolRecorder::sendExivaOptions(const std::array<uint8_t, 6>& options, const std::array<std::vector<std::string>, 4>& nameLists)
{
    std::string call = fmt::format("sendExivaOptions {{{}}}", fmt::join(options, " "));
    for (const std::vector<std::string>& names : nameLists) {
        // Names are quoted before they are joined, so a name with a space is not taken for two. An
        // empty list still adds "{}", which keeps the later lists in their places.
        std::vector<std::string> quoted;
        for (const std::string& name : names)
            quoted.push_back("'" + name + "'");
        call += fmt::format(" {{{}}}", fmt::join(quoted, " "));
    }
    note(std::move(call));
}

void ProtocolRecorder::sendApplyImbuement(uint8_t slot, uint32_t imbuementId, bool flag)
{
    note(fmt::format("sendApplyImbuement {} {} {}", slot, imbuementId, flag));
}

void ProtocolRecorder::sendClearImbuement(uint8_t slot)
{
    note(fmt::format("sendClearImbuement {}", slot));
}

void ProtocolRecorder::sendSelectImbuementItem(uint16_t itemId, const Position& position, uint8_t stackPos)
{
    note(fmt::format("sendSelectImbuementItem {} {} {}", itemId, position.toString(), stackPos));
}

void ProtocolRecorder::sendImbuementDurations(bool flag)
{
    note(fmt::format("sendImbuementDurations {}", flag));
}

void ProtocolRecorder::sendWeaponProficiencyAction(uint8_t action, uint16_t id)
{
    note(fmt::format("sendWeaponProficiencyAction {} {}", action, id));
}

// Each list has its own braces, so 1 2 and 3 read "{1 2} {3}" and cannot be mistaken for 1 and 2
// 3.
void ProtocolRecorder::sendWeaponProficiencyApply(uint16_t id, const std::vector<uint8_t>& first, const std::vector<uint8_t>& second)
{
    note(fmt::format("sendWeaponProficiencyApply {} {{{}}} {{{}}}", id, fmt::join(first, " "), fmt::join(second, " ")));
}

void ProtocolRecorder::sendWeaponProficiencySlotAction(uint8_t action, uint16_t id, uint8_t first, uint8_t second, uint8_t extra)
{
    note(fmt::format("sendWeaponProficiencySlotAction {} {} {} {} {}", action, id, first, second, extra));
}

void ProtocolRecorder::sendOpenWheel(uint32_t playerId)
{
    note(fmt::format("sendOpenWheel {}", playerId));
}

// Both lists vary in length, so both are put in braces.
void ProtocolRecorder::sendApplyWheel(const std::vector<uint16_t>& points, const std::vector<uint16_t>& gems)
{
    note(fmt::format("sendApplyWheel {{{}}} {{{}}}", fmt::join(points, " "), fmt::join(gems, " ")));
}

// The gems are four separate numbers after the list, in the order green, red, acqua, purple. The
// name begins with "sendApplyWheel", so a search for that finds these lines as well.
void ProtocolRecorder::sendApplyWheelPoints(
    const std::vector<uint16_t>& points, uint16_t greenGem, uint16_t redGem, uint16_t acquaGem, uint16_t purpleGem)
{
    note(fmt::format("sendApplyWheelPoints {{{}}} {} {} {} {}", fmt::join(points, " "), greenGem, redGem, acquaGem, purpleGem));
}

void ProtocolRecorder::sendGemAction(uint8_t action, uint8_t param, uint8_t pos)
{
    note(fmt::format("sendGemAction {} {} {}", action, param, pos));
}

// The text is the fourth of eight values and the only quoted one, which helps to find one's place
// among the numbers.
void ProtocolRecorder::sendHighscoreInfo(uint8_t action, uint8_t firstOption, uint32_t number, const std::string& text,
    uint8_t secondOption, uint8_t thirdOption, uint16_t page, uint8_t count)
{
    note(fmt::format(
        "sendHighscoreInfo {} {} {} '{}' {} {} {} {}", action, firstOption, number, text, secondOption, thirdOption, page, count));
}

// The search flag is written as a word between the quoted category and the race ids, and an empty
// list of ids shows as "{}".
void ProtocolRecorder::sendBestiaryOverview(const std::string& category, bool search, const std::vector<uint16_t>& raceIds)
{
    note(fmt::format("sendBestiaryOverview '{}' {} {{{}}}", category, search, fmt::join(raceIds, " ")));
}

void ProtocolRecorder::sendBestiarySearch(uint16_t raceId)
{
    note(fmt::format("sendBestiarySearch {}", raceId));
}

void ProtocolRecorder::sendBuyCharmRune(uint8_t action, uint8_t charmId, uint16_t raceId)
{
    note(fmt::format("sendBuyCharmRune {} {} {}", action, charmId, raceId));
}

void ProtocolRecorder::sendStatusTrackerBestiary(uint16_t raceId, bool flag)
{
    note(fmt::format("sendStatusTrackerBestiary {} {}", raceId, flag));
}

void ProtocolRecorder::sendCyclopediaCharacterInfo(uint32_t playerId, uint8_t type, uint16_t count, uint16_t page)
{
    note(fmt::format("sendCyclopediaCharacterInfo {} {} {} {}", playerId, type, count, page));
}

void ProtocolRecorder::sendCyclopediaTitle(uint8_t titleId)
{
    note(fmt::format("sendCyclopediaTitle {}", titleId));
}

// All five values are written whatever the type is, so the line has the same layout for each kind
// of request.
void ProtocolRecorder::sendCyclopediaHouseAuction(
    uint8_t type, uint32_t firstNumber, uint32_t secondNumber, uint64_t bigNumber, const std::string& text)
{
    note(fmt::format("sendCyclopediaHouseAuction {} {} {} {} '{}'", type, firstNumber, secondNumber, bigNumber, text));
}

void ProtocolRecorder::sendBossSlotAction(uint8_t action, uint32_t raceId)
{
    note(fmt::format("sendBossSlotAction {} {}", action, raceId));
}

// Each entry becomes id:count. The map is sorted by item id, so the order in which a test filled
// it does not matter: flag 1 with 200 to 1 and 100 to 5 gives "sendGetRewardDaily 1 {100:5
// 200:1}".
void ProtocolRecorder::sendGetRewardDaily(uint8_t flag, const std::map<uint16_t, uint8_t>& items)
{
    std::vector<std::string> entries;
    for (const auto& [itemId, count] : items)
        entries.push_back(fmt::format("{}:{}", itemId, count));
    note(fmt::format("sendGetRewardDaily {} {{{}}}", flag, fmt::join(entries, " ")));
}

void ProtocolRecorder::sendRequestTrackerQuestLog(const std::vector<uint16_t>& questIds, uint8_t a, uint8_t b, uint8_t c)
{
    note(fmt::format("sendRequestTrackerQuestLog {{{}}} {} {} {}", fmt::join(questIds, " "), a, b, c));
}

// Returns copies in call order, or an empty list when nothing matches. It compares plain text and
// not whole method names, so "sendUseItem" also finds sendUseItemWith; a space at the end of the
// text leaves that one out.
std::vector<std::string> ProtocolRecorder::callsStartingWith(const std::string& text) const
{
    std::vector<std::string> found;
    for (const std::string& call : calls) {
        if (call.starts_with(text))
            found.push_back(call);
    }
    return found;
}

// The callback holds a pointer to this factory, which therefore must stay at the same address
// while the game may use it.
void ProtocolRecorderFactory::install()
{
    g_game.setProtocolFactory([this] {
        auto protocol = std::make_shared<ProtocolRecorder>();
        // The hook is looked up at each call, so it may be set or changed after install. It runs
        // before the game receives the recorder, which lets a test set fields such as connected in
        // time.
        if (prepare)
            prepare(*protocol);
        // Sharing ownership keeps the recorder and its calls readable after the game has let go of
        // its protocol.
        made.push_back(protocol);
        return protocol;
    });
}

// Takes the callback away from the game, because its pointer to this factory would otherwise
// outlive the factory.
ProtocolRecorderFactory::~ProtocolRecorderFactory()
{
    g_game.setProtocolFactory(nullptr);
}

// Gives the recorder made most recently; earlier ones remain in made. The reference stays good
// only as long as something, such as made, keeps that recorder alive.
ProtocolRecorder& ProtocolRecorderFactory::last()
{
    if (made.empty()) {
        // This marks the test as failed but does not stop it, so there must still be something to
        // return.
        ADD_FAILURE() << "no protocol was made";
        // Being static, the spare outlives the call. It is the same object each time, so lines
        // noted on it add up across calls.
        static ProtocolRecorder spare;
        return spare;
    }
    return *made.back();
}
