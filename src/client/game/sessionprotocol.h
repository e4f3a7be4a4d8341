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

#include <cstdint>
#include <functional>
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

    // Trade with NPCs and players.
    virtual void sendInspectNpcTrade(uint16_t /*itemId*/, uint16_t /*count*/) {}
    virtual void sendBuyItem(uint16_t /*itemId*/, uint8_t /*subType*/, uint16_t /*amount*/, bool /*firstFlag*/, bool /*secondFlag*/) {}
    virtual void sendSellItem(uint16_t /*itemId*/, uint8_t /*subType*/, uint16_t /*amount*/, bool /*flag*/) {}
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
    // The size goes as given, whatever the number of ids.
    virtual void sendQuickLootBlackWhiteList(uint8_t /*filter*/, uint16_t /*size*/, const std::vector<uint16_t>& /*itemIds*/) {}
    virtual void sendOpenContainerQuickLoot(
        uint8_t /*action*/, uint8_t /*kind*/, const Position& /*position*/, uint16_t /*itemId*/, uint8_t /*stackPos*/, bool /*option*/)
    {}
    virtual void sendGmTeleport(const Position& /*position*/) {}
    virtual void sendInspectionNormalObject(const Position& /*position*/) {}
    virtual void sendInspectionObject(uint8_t /*type*/, uint16_t /*itemId*/, uint8_t /*count*/) {}
    virtual void sendInspectPlayer(uint8_t /*type*/, uint32_t /*playerId*/) {}

    // The store. The transaction history's count is narrowed by the
    // versions that send it as a byte; the message chooses how.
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
    virtual void sendOpenTransactionHistory(uint8_t /*count*/) {}
    virtual void sendRequestTransactionHistory(uint32_t /*page*/, uint32_t /*count*/) {}
    virtual void sendTransferCoins(const std::string& /*recipient*/, uint32_t /*amount*/) {}

    // The market; an offer is named by the time stamp and counter the
    // server gave it.
    virtual void sendMarketLeave() {}
    virtual void sendMarketBrowse(uint8_t /*browseType*/, uint16_t /*itemId*/, uint8_t /*tier*/) {}
    virtual void sendMarketCreateOffer(
        uint8_t /*type*/, uint16_t /*itemId*/, uint8_t /*tier*/, uint16_t /*amount*/, uint64_t /*price*/, uint8_t /*flag*/)
    {}
    virtual void sendMarketCancelOffer(uint32_t /*timestamp*/, uint16_t /*counter*/) {}
    virtual void sendMarketAcceptOffer(uint32_t /*timestamp*/, uint16_t /*counter*/, uint16_t /*amount*/) {}

protected:
    SessionProtocol() = default;
    SessionProtocol(const SessionProtocol&) = default;
    SessionProtocol& operator=(const SessionProtocol&) = default;
};

using SessionProtocolPtr = std::shared_ptr<SessionProtocol>;
// Makes the protocol of a new session, unconnected.
using SessionProtocolFactory = std::function<SessionProtocolPtr()>;
