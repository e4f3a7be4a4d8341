#pragma once

// The game connection as the session controller (g_game) sees it. The game
// protocol sits a layer above the session: it implements this interface
// (ProtocolGame) and installs the factory that g_game makes one from at each
// log-in or playback (Game::setProtocolFactory). Tests install a recorder
// that logs each call with its arguments instead.
//
// The senders build one client message each and send it framed; a protocol
// without a connection sends nothing. A sender that the protocol has not
// built yet does nothing (the defaults below), so the session can call every
// sender it knows of.
//
// Everything runs on the logic thread.

#include <framework/core/direction.h>
#include <framework/core/position.h>
#include <framework/net/declarations.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class LuaObject;
class Outfit;

class SessionProtocol
{
public:
    // What the log-in message carries; set between making the protocol and
    // connecting it.
    struct Credentials
    {
        std::string accountName;
        std::string accountPassword;
        std::string authenticatorToken;
        std::string sessionKey;
        std::string characterName;
    };

    virtual ~SessionProtocol() = default;

    virtual void setCredentials(const Credentials& credentials) = 0;
    virtual void connect(const std::string& host, uint16_t port) = 0;
    virtual void disconnect() = 0;
    virtual bool isConnected() const = 0;
    // Milliseconds since the connection's last activity, while a connection
    // exists and is connected; nothing otherwise.
    virtual std::optional<int64_t> getIdleMillis() const = 0;
    // SO_KEEPALIVE on the connection's socket, when one is open; a failure is
    // ignored.
    virtual void setKeepAlive(bool enabled) = 0;

    // Records the session's messages from now on; null stops recording.
    virtual void setRecorder(const PacketRecorderPtr& recorder) = 0;
    // Replays a recorded session in place of a server: the protocol is
    // marked not disconnected, the player attached and started, and the
    // connect hook runs as if a connection had just opened.
    virtual void playRecord(const PacketPlayerPtr& player) = 0;

    // Whether the session's game start ran for this protocol (the
    // enter-game message or the dispatcher's first game message).
    virtual bool isGameStarted() const = 0;
    virtual void setGameStarted(bool started) = 0;

    virtual uint32_t getReceivedPacketsCount() const = 0;
    virtual uint32_t getReceivedPacketsSize() const = 0;

    // The object scripts see (g_game.getProtocolGame); null when the
    // protocol is no script object.
    virtual std::shared_ptr<LuaObject> getLuaObject() { return nullptr; }

    // A client message that the game objects built themselves (the typing
    // flag of a creature), framed and sent as the senders send theirs.
    virtual void sendMessage(const OutputMessagePtr& /*message*/) {}

    // Session senders.
    virtual void sendLogout() {}
    virtual void sendPing() {}
    virtual void sendExtendedOpcode(uint8_t /*opcode*/, const std::string& /*buffer*/) {}
    virtual void sendNewPing(uint32_t /*pingId*/, uint16_t /*ping*/, uint16_t /*fps*/) {}
    virtual void sendChangeFightModes(uint8_t /*fightMode*/, uint8_t /*chaseMode*/, bool /*safeFight*/, uint8_t /*pvpMode*/) {}
    virtual void sendChangeMapAwareRange(uint8_t /*xrange*/, uint8_t /*yrange*/) {}

    // Movement senders: a step, a path of steps, a stop and a turn.
    virtual void sendWalkNorth() {}
    virtual void sendWalkEast() {}
    virtual void sendWalkSouth() {}
    virtual void sendWalkWest() {}
    virtual void sendWalkNorthEast() {}
    virtual void sendWalkSouthEast() {}
    virtual void sendWalkSouthWest() {}
    virtual void sendWalkNorthWest() {}
    // One to 127 directions; one of 8 or more is no step.
    virtual void sendAutoWalk(const std::vector<Zmb::Direction>& /*directions*/) {}
    virtual void sendStop() {}
    virtual void sendTurnNorth() {}
    virtual void sendTurnEast() {}
    virtual void sendTurnSouth() {}
    virtual void sendTurnWest() {}

    // Senders of the actions on things. A thing is named by its position,
    // its id (a creature's is 99) and its stack position; the position
    // (65535, 0, 0) names an item by id wherever the player carries it.
    virtual void sendLook(const Position& /*position*/, uint16_t /*thingId*/, uint8_t /*stackPos*/) {}
    virtual void sendLookCreature(uint32_t /*creatureId*/) {}
    // A count of 1 to 65535.
    virtual void sendMove(
        const Position& /*fromPosition*/, uint16_t /*thingId*/, uint8_t /*stackPos*/, const Position& /*toPosition*/, uint16_t /*count*/)
    {}
    virtual void sendRotateItem(const Position& /*position*/, uint16_t /*thingId*/, uint8_t /*stackPos*/) {}
    virtual void sendWrapItem(const Position& /*position*/, uint16_t /*thingId*/, uint8_t /*stackPos*/) {}
    // The index is the container id a container the item opens gets.
    virtual void sendUseItem(const Position& /*position*/, uint16_t /*itemId*/, uint8_t /*stackPos*/, uint8_t /*index*/) {}
    virtual void sendUseItemWith(const Position& /*fromPosition*/, uint16_t /*itemId*/, uint8_t /*fromStackPos*/,
        const Position& /*toPosition*/, uint16_t /*toThingId*/, uint8_t /*toStackPos*/)
    {}
    virtual void sendUseOnCreature(const Position& /*position*/, uint16_t /*itemId*/, uint8_t /*stackPos*/, uint32_t /*creatureId*/) {}

    // Container window senders.
    virtual void sendCloseContainer(uint8_t /*containerId*/) {}
    virtual void sendUpContainer(uint8_t /*containerId*/) {}
    virtual void sendRefreshContainer(uint8_t /*containerId*/) {}

    // Combat target senders; creature id 0 stops attacking or following.
    virtual void sendAttack(uint32_t /*creatureId*/, uint32_t /*seq*/) {}
    virtual void sendFollow(uint32_t /*creatureId*/, uint32_t /*seq*/) {}
    virtual void sendCancelAttackAndFollow() {}

    // Speech: a receiver for the private modes, a channel for the channel
    // modes (the sender chooses by mode); an empty or over-long text sends
    // nothing.
    virtual void sendTalk(uint8_t /*mode*/, uint16_t /*channelId*/, const std::string& /*receiver*/, const std::string& /*text*/) {}
    virtual void sendRequestChannels() {}
    virtual void sendJoinChannel(uint16_t /*channelId*/) {}
    virtual void sendLeaveChannel(uint16_t /*channelId*/) {}
    virtual void sendOpenPrivateChannel(const std::string& /*receiver*/) {}
    virtual void sendCloseNpcChannel() {}
    virtual void sendOpenOwnChannel() {}
    virtual void sendInviteToOwnChannel(const std::string& /*name*/) {}
    virtual void sendExcludeFromOwnChannel(const std::string& /*name*/) {}

    // The party and its analyzer (action 0 reset, 1 price type, 2 price
    // value).
    virtual void sendInviteToParty(uint32_t /*creatureId*/) {}
    virtual void sendJoinParty(uint32_t /*creatureId*/) {}
    virtual void sendRevokeInvitation(uint32_t /*creatureId*/) {}
    virtual void sendPassLeadership(uint32_t /*creatureId*/) {}
    virtual void sendLeaveParty() {}
    virtual void sendShareExperience(bool /*active*/) {}
    virtual void sendPartyAnalyzerAction(uint8_t /*action*/) {}

    // The outfit window.
    virtual void sendRequestOutfit() {}
    virtual void sendChangeOutfit(const Outfit& /*outfit*/) {}

    // The VIP list and its groups (action 1 adds a group by name, 2 renames
    // one, 3 removes one).
    virtual void sendAddVip(const std::string& /*name*/) {}
    virtual void sendRemoveVip(uint32_t /*playerId*/) {}
    virtual void sendEditVip(uint32_t /*playerId*/, const std::string& /*description*/, uint32_t /*iconId*/, bool /*notifyLogin*/,
        const std::vector<uint8_t>& /*groupIds*/)
    {}
    virtual void sendEditVipGroups(uint8_t /*action*/, uint8_t /*groupId*/, const std::string& /*name*/) {}

    // Equipping by id: the count value (uint16 with feature 104, else its
    // low byte), or the tier for an item type with an upgrade
    // classification.
    virtual void sendEquipItem(uint16_t /*itemId*/, uint16_t /*countOrSubType*/) {}
    virtual void sendEquipItemWithTier(uint16_t /*itemId*/, uint8_t /*tier*/) {}

    // Trade with NPCs and players. Counts and amounts arrive whole: the
    // message refuses one that does not fit its field.
    virtual void sendInspectNpcTrade(uint16_t /*itemId*/, uint16_t /*count*/) {}
    virtual void sendBuyItem(uint16_t /*itemId*/, uint8_t /*subType*/, uint32_t /*amount*/, bool /*firstFlag*/, bool /*secondFlag*/) {}
    virtual void sendSellItem(uint16_t /*itemId*/, uint8_t /*subType*/, uint32_t /*amount*/, bool /*flag*/) {}
    virtual void sendCloseNpcTrade() {}
    virtual void sendRequestTrade(const Position& /*position*/, uint16_t /*itemId*/, uint8_t /*stackPos*/, uint32_t /*creatureId*/) {}
    virtual void sendInspectTrade(bool /*side*/, uint8_t /*index*/) {}
    virtual void sendAcceptTrade() {}
    virtual void sendRejectTrade() {}

    // Texts, lists, reports and quests. Texts go as the scripts gave them;
    // the message bounds their length.
    virtual void sendEditText(uint32_t /*id*/, const std::string& /*text*/) {}
    virtual void sendEditList(uint32_t /*id*/, uint8_t /*tag*/, const std::string& /*text*/) {}
    virtual void sendOpenRuleViolation(const std::string& /*name*/) {}
    virtual void sendCloseRuleViolation(const std::string& /*name*/) {}
    virtual void sendCancelRuleViolation() {}
    virtual void sendBugReport(const std::string& /*text*/) {}
    virtual void sendRuleViolation(const std::string& /*name*/, uint8_t /*firstCode*/, uint8_t /*secondCode*/,
        const std::string& /*firstText*/, const std::string& /*secondText*/, uint16_t /*number*/, bool /*flag*/)
    {}
    virtual void sendDebugReport(
        const std::string& /*first*/, const std::string& /*second*/, const std::string& /*third*/, const std::string& /*fourth*/)
    {}
    virtual void sendRequestQuestLog() {}
    virtual void sendRequestQuestLine(uint16_t /*questId*/) {}

    // Items, dialogs, fields, container pages, the supply stash, quick loot,
    // the game master's teleport and inspection.
    virtual void sendMountStatus(bool /*mount*/) {}
    virtual void sendRequestItemInfo(uint16_t /*itemId*/, uint8_t /*subType*/, uint8_t /*index*/) {}
    virtual void sendAnswerModalDialog(uint32_t /*dialogId*/, uint8_t /*button*/, uint8_t /*choice*/) {}
    virtual void sendBrowseField(const Position& /*position*/) {}
    virtual void sendSeekInContainer(uint8_t /*containerId*/, uint16_t /*index*/) {}
    virtual void sendStashWithdraw(uint16_t /*itemId*/, uint32_t /*count*/, uint8_t /*stackPos*/) {}
    // The count goes only with action 0.
    virtual void sendStashAction(
        uint8_t /*action*/, const Position& /*position*/, uint16_t /*itemId*/, uint8_t /*stackPos*/, uint32_t /*count*/)
    {}
    virtual void sendQuickLoot(uint8_t /*action*/, const Position& /*position*/, uint16_t /*itemId*/, uint8_t /*stackPos*/) {}
    // The message counts the ids itself; the size is the scripts' own.
    virtual void sendQuickLootBlackWhiteList(uint8_t /*filter*/, uint16_t /*size*/, const std::vector<uint16_t>& /*itemIds*/) {}
    virtual void sendOpenContainerQuickLoot(
        uint8_t /*action*/, uint8_t /*kind*/, const Position& /*position*/, uint16_t /*itemId*/, uint8_t /*stackPos*/, bool /*option*/)
    {}
    virtual void sendGmTeleport(const Position& /*position*/) {}
    virtual void sendInspectionNormalObject(const Position& /*position*/) {}
    virtual void sendInspectionObject(uint8_t /*type*/, uint16_t /*itemId*/, uint8_t /*count*/) {}
    virtual void sendInspectPlayer(uint8_t /*type*/, uint32_t /*playerId*/) {}

    // The store. The transaction history's page and count are narrowed by
    // the versions that send them narrow; the message refuses what does not
    // fit.
    virtual void sendOpenStore(uint8_t /*kind*/, const std::string& /*text*/) {}
    virtual void sendRequestStoreHome() {}
    virtual void sendRequestStorePremiumBoost() {}
    virtual void sendRequestStoreOffers(
        const std::string& /*text*/, const std::string& /*secondText*/, uint8_t /*firstOption*/, uint8_t /*secondOption*/)
    {}
    virtual void sendRequestUsefulThings(uint8_t /*value*/) {}
    virtual void sendRequestStoreOfferById(uint32_t /*offerId*/, uint8_t /*firstOption*/, uint8_t /*secondOption*/) {}
    virtual void sendRequestStoreSearch(const std::string& /*text*/, uint8_t /*firstOption*/, uint8_t /*secondOption*/) {}
    virtual void sendBuyStoreOffer(
        uint32_t /*offerId*/, uint8_t /*kind*/, const std::string& /*text*/, uint8_t /*option*/, const std::string& /*secondText*/)
    {}
    virtual void sendOpenTransactionHistory(uint32_t /*count*/) {}
    virtual void sendRequestTransactionHistory(uint32_t /*page*/, uint32_t /*count*/) {}
    virtual void sendTransferCoins(const std::string& /*recipient*/, uint32_t /*amount*/) {}

    // The market; an offer is named by the time stamp and counter the
    // server gave it. Amounts arrive whole, as in trade.
    virtual void sendMarketLeave() {}
    virtual void sendMarketBrowse(uint8_t /*browseType*/, uint16_t /*itemId*/, uint8_t /*tier*/) {}
    virtual void sendMarketCreateOffer(
        uint8_t /*type*/, uint16_t /*itemId*/, uint8_t /*tier*/, uint32_t /*amount*/, uint64_t /*price*/, uint8_t /*flag*/)
    {}
    virtual void sendMarketCancelOffer(uint32_t /*timestamp*/, uint16_t /*counter*/) {}
    virtual void sendMarketAcceptOffer(uint32_t /*timestamp*/, uint16_t /*counter*/, uint32_t /*amount*/) {}

    // Character progression: prey, the forge, spell aim, exiva options,
    // imbuing, weapon proficiency, the wheel of destiny and its gems,
    // highscores, blessings, the bestiary and charms, the cyclopedia and
    // house auctions, the bosstiary, the reward wall and daily reward, and
    // the quest tracker. Lists arrive as the scripts gave them; the messages
    // bound them where their counts do.
    virtual void sendPreyAction(uint8_t /*slot*/, uint8_t /*action*/, uint16_t /*option*/) {}
    // Also the portable forge's request.
    virtual void sendPreyRequest() {}
    virtual void sendForgeRequest(uint8_t /*action*/, bool /*flag*/, uint16_t /*firstId*/, uint8_t /*firstTier*/, uint16_t /*secondId*/,
        uint8_t /*secondTier*/, uint8_t /*option*/)
    {}
    virtual void sendForgeBrowseHistoryRequest(uint8_t /*page*/) {}
    // The same aim for every spell; 1 to 255 spells.
    virtual void sendSelectSpellAim(const std::vector<uint16_t>& /*spellIds*/, uint8_t /*aim*/) {}
    virtual void sendExivaOptions(const std::array<uint8_t, 6>& /*options*/, const std::array<std::vector<std::string>, 4>& /*nameLists*/)
    {}
    virtual void sendApplyImbuement(uint8_t /*slot*/, uint32_t /*imbuementId*/, bool /*flag*/) {}
    virtual void sendClearImbuement(uint8_t /*slot*/) {}
    virtual void sendCloseImbuingWindow() {}
    virtual void sendSelectImbuementItem(uint16_t /*itemId*/, const Position& /*position*/, uint8_t /*stackPos*/) {}
    virtual void sendSelectImbuementScroll() {}
    virtual void sendImbuementDurations(bool /*flag*/) {}
    virtual void sendWeaponProficiencyAction(uint8_t /*action*/, uint16_t /*id*/) {}
    // Pairs of the two lists, as many as the shorter one has.
    virtual void sendWeaponProficiencyApply(uint16_t /*id*/, const std::vector<uint8_t>& /*first*/, const std::vector<uint8_t>& /*second*/)
    {}
    virtual void sendWeaponProficiencySlotAction(
        uint8_t /*action*/, uint16_t /*id*/, uint8_t /*first*/, uint8_t /*second*/, uint8_t /*extra*/)
    {}
    virtual void sendOpenWheel(uint32_t /*playerId*/) {}
    virtual void sendApplyWheel(const std::vector<uint16_t>& /*points*/, const std::vector<uint16_t>& /*gems*/) {}
    // The wheel's 36 slots from the points (0 for missing ones), then the
    // four gems, an id of 0 for none.
    virtual void sendApplyWheelPoints(
        const std::vector<uint16_t>& /*points*/, uint16_t /*greenGem*/, uint16_t /*redGem*/, uint16_t /*acquaGem*/, uint16_t /*purpleGem*/)
    {}
    virtual void sendGemAction(uint8_t /*action*/, uint8_t /*param*/, uint8_t /*pos*/) {}
    virtual void sendHighscoreInfo(uint8_t /*action*/, uint8_t /*firstOption*/, uint32_t /*number*/, const std::string& /*text*/,
        uint8_t /*secondOption*/, uint8_t /*thirdOption*/, uint16_t /*page*/, uint8_t /*count*/)
    {}
    virtual void sendRequestBless() {}
    virtual void sendBestiaryRequest() {}
    // A search by race ids, or the category's page.
    virtual void sendBestiaryOverview(const std::string& /*category*/, bool /*search*/, const std::vector<uint16_t>& /*raceIds*/) {}
    virtual void sendBestiarySearch(uint16_t /*raceId*/) {}
    virtual void sendBuyCharmRune(uint8_t /*action*/, uint8_t /*charmId*/, uint16_t /*raceId*/) {}
    virtual void sendStatusTrackerBestiary(uint16_t /*raceId*/, bool /*flag*/) {}
    virtual void sendCyclopediaCharacterInfo(uint32_t /*playerId*/, uint8_t /*type*/, uint16_t /*count*/, uint16_t /*page*/) {}
    virtual void sendCyclopediaTitle(uint8_t /*titleId*/) {}
    virtual void sendCyclopediaHouseAuction(
        uint8_t /*type*/, uint32_t /*firstNumber*/, uint32_t /*secondNumber*/, uint64_t /*bigNumber*/, const std::string& /*text*/)
    {}
    virtual void sendBosstiaryInfo() {}
    virtual void sendBossSlotInfo() {}
    virtual void sendBossSlotAction(uint8_t /*action*/, uint32_t /*raceId*/) {}
    virtual void sendOpenRewardWall() {}
    virtual void sendOpenRewardHistory() {}
    // The chosen items by id, with their counts.
    virtual void sendGetRewardDaily(uint8_t /*flag*/, const std::map<uint16_t, uint8_t>& /*items*/) {}
    virtual void sendRequestTrackerQuestLog(const std::vector<uint16_t>& /*questIds*/, uint8_t /*a*/, uint8_t /*b*/, uint8_t /*c*/) {}

protected:
    SessionProtocol() = default;
    SessionProtocol(const SessionProtocol&) = default;
    SessionProtocol& operator=(const SessionProtocol&) = default;
};

using SessionProtocolPtr = std::shared_ptr<SessionProtocol>;
// Makes the protocol of a new session, unconnected.
using SessionProtocolFactory = std::function<SessionProtocolPtr()>;
