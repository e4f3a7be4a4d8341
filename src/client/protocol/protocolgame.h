#pragma once

// The client's end of one game-server connection, made by the session
// (g_game) for each log-in or playback through the factory this layer
// installs. Once connected it announces the world (from client version
// 1200, in the base), sends the login at once or, with feature 3, when the
// server's challenge arrives, then reads message after message: the first
// one has its own leading bytes checked, every one goes to the dispatcher
// (MessageDispatcher), which hands each server message to its parser.
// A connection error, or a first message whose size word is wrong, ends
// the session and disconnects.
//
// The login packet and the client messages are built by parts of their own
// (LoginPacketWriter, SessionMessages, InteractionRequests, StoreRequests,
// ProgressionRequests); this class holds the connection's state and sends
// what they build.
//
// Everything runs on the logic thread.

#include <client/game/sessionprotocol.h>
#include <client/things/declarations.h>
#include <framework/net/protocol.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class PartyAnalyzerThrottle;
class Position;
struct LoginValues;

class ProtocolGame : public Protocol, public SessionProtocol
{
public:
    // The first message from this client version on leads with one byte
    // that is not part of its content.
    static constexpr uint16_t kFirstMessageLeadByteVersion = 1405;

    ProtocolGame();
    ~ProtocolGame() override;

    // A new protocol, not connected: what the session makes at each log-in.
    static std::shared_ptr<ProtocolGame> create() { return std::make_shared<ProtocolGame>(); }

    // The session's side.
    void setCredentials(const Credentials& credentials) override { m_credentials = credentials; }
    void connect(const std::string& host, uint16_t port) override { Protocol::connect(host, port); }
    void disconnect() override { Protocol::disconnect(); }
    bool isConnected() const override { return Protocol::isConnected(); }
    std::optional<int64_t> getIdleMillis() const override;
    void setKeepAlive(bool enabled) override;
    void setRecorder(const PacketRecorderPtr& recorder) override { Protocol::setRecorder(recorder); }
    void playRecord(const PacketPlayerPtr& player) override { Protocol::playRecord(player); }
    bool isGameStarted() const override { return m_gameStarted; }
    void setGameStarted(bool started) override { m_gameStarted = started; }
    uint32_t getReceivedPacketsCount() const override { return m_receivedPacketsCount; }
    uint32_t getReceivedPacketsSize() const override { return m_receivedPacketsSize; }
    std::shared_ptr<LuaObject> getLuaObject() override { return shared_from_this(); }

    void sendMessage(const OutputMessagePtr& message) override { send(message); }
    void sendLogout() override;
    // 0x1D; with feature 25 the session pings through extended opcode 2
    // instead.
    void sendPing() override;
    // Nothing until the server has switched extended opcodes on.
    void sendExtendedOpcode(uint8_t opcode, const std::string& buffer) override;
    void sendNewPing(uint32_t pingId, uint16_t ping, uint16_t fps) override;
    void sendChangeFightModes(uint8_t fightMode, uint8_t chaseMode, bool safeFight, uint8_t pvpMode) override;
    void sendChangeMapAwareRange(uint8_t xrange, uint8_t yrange) override;

    // The senders of movement, things and containers, combat, speech,
    // channels, the party, the outfit and the VIP list (MovementMessages,
    // ThingMessages, SocialMessages build them). A count that does not fit
    // its field, an empty text and one of 256 bytes or more send nothing.
    void sendWalkNorth() override;
    void sendWalkEast() override;
    void sendWalkSouth() override;
    void sendWalkWest() override;
    void sendWalkNorthEast() override;
    void sendWalkSouthEast() override;
    void sendWalkSouthWest() override;
    void sendWalkNorthWest() override;
    void sendAutoWalk(const std::vector<Zmb::Direction>& directions) override;
    void sendStop() override;
    void sendTurnNorth() override;
    void sendTurnEast() override;
    void sendTurnSouth() override;
    void sendTurnWest() override;
    void sendEquipItem(uint16_t itemId, uint16_t countOrSubType) override;
    void sendEquipItemWithTier(uint16_t itemId, uint8_t tier) override;
    void sendMove(const Position& fromPosition, uint16_t thingId, uint8_t stackPos, const Position& toPosition, uint16_t count) override;
    void sendUseItem(const Position& position, uint16_t itemId, uint8_t stackPos, uint8_t index) override;
    void sendUseItemWith(const Position& fromPosition, uint16_t itemId, uint8_t fromStackPos, const Position& toPosition,
        uint16_t toThingId, uint8_t toStackPos) override;
    void sendUseOnCreature(const Position& position, uint16_t itemId, uint8_t stackPos, uint32_t creatureId) override;
    void sendRotateItem(const Position& position, uint16_t thingId, uint8_t stackPos) override;
    void sendWrapItem(const Position& position, uint16_t thingId, uint8_t stackPos) override;
    void sendLook(const Position& position, uint16_t thingId, uint8_t stackPos) override;
    void sendLookCreature(uint32_t creatureId) override;
    void sendCloseContainer(uint8_t containerId) override;
    void sendUpContainer(uint8_t containerId) override;
    void sendRefreshContainer(uint8_t containerId) override;
    void sendAttack(uint32_t creatureId, uint32_t seq) override;
    void sendFollow(uint32_t creatureId, uint32_t seq) override;
    void sendCancelAttackAndFollow() override;
    void sendTalk(uint8_t mode, uint16_t channelId, const std::string& receiver, const std::string& text) override;
    void sendRequestChannels() override;
    void sendJoinChannel(uint16_t channelId) override;
    void sendLeaveChannel(uint16_t channelId) override;
    void sendOpenPrivateChannel(const std::string& receiver) override;
    void sendCloseNpcChannel() override;
    void sendOpenOwnChannel() override;
    void sendInviteToOwnChannel(const std::string& name) override;
    void sendExcludeFromOwnChannel(const std::string& name) override;
    void sendInviteToParty(uint32_t creatureId) override;
    void sendJoinParty(uint32_t creatureId) override;
    void sendRevokeInvitation(uint32_t creatureId) override;
    void sendPassLeadership(uint32_t creatureId) override;
    void sendLeaveParty() override;
    void sendShareExperience(bool active) override;
    void sendPartyAnalyzerAction(uint8_t action) override;
    void sendRequestOutfit() override;
    void sendChangeOutfit(const Outfit& outfit) override;
    void sendAddVip(const std::string& name) override;
    void sendEditVip(uint32_t playerId, const std::string& description, uint32_t iconId, bool notifyLogin,
        const std::vector<uint8_t>& groupIds) override;

    // Builds and sends the login with the server's challenge (0 and 0 without
    // one). Scripts may set two fields on the protocol for it:
    // "getLoginExtendedData", a function whose text replaces the default
    // extended block, and "allowUnencryptedLogin", true to let a password
    // go without RSA (feature 63 off). A login that must not go out is
    // refused: logged, and the session ends as on a connection error.
    void sendLoginPacket(uint32_t challengeTimestamp, uint8_t challengeRandom);

    // The login phase's challenge (0x1F): the timestamp and the random byte
    // that the login echoes, and from client version 1405 one more byte.
    void parseChallenge(InputMessage& message);

    // The server's extended opcode 0 switches them on.
    void enableExtendedOpcodes() { m_extendedOpcodesEnabled = true; }
    bool isExtendedOpcodesEnabled() const { return m_extendedOpcodesEnabled; }

    // The session's player as the connection took it; the session's own
    // until the connection comes up.
    const LocalPlayerPtr& getLocalPlayer();
    // Set by the first description of the map around the player, for the
    // life of the connection.
    bool isMapKnown() const { return m_mapKnown; }
    void setMapKnown() { m_mapKnown = true; }
    // What holds the party analyzer's messages to one a second, for the
    // life of the connection.
    PartyAnalyzerThrottle& getPartyAnalyzerThrottle() { return *m_partyAnalyzerThrottle; }

    // The position field of client messages: uint16 x and y (cut to 16
    // bits), uint8 z.
    static void addPosition(OutputMessage& message, const Position& position);

    // VIP removal and groups, trade, texts, reports, quests, items, dialogs,
    // fields, container pages, the supply stash, quick loot, teleport and
    // inspection (InteractionRequests).
    void sendRemoveVip(uint32_t playerId) override;
    void sendEditVipGroups(uint8_t action, uint8_t groupId, const std::string& name) override;
    void sendInspectNpcTrade(uint16_t itemId, uint16_t count) override;
    void sendBuyItem(uint16_t itemId, uint8_t subType, uint32_t amount, bool firstFlag, bool secondFlag) override;
    void sendSellItem(uint16_t itemId, uint8_t subType, uint32_t amount, bool flag) override;
    void sendCloseNpcTrade() override;
    void sendRequestTrade(const Position& position, uint16_t itemId, uint8_t stackPos, uint32_t creatureId) override;
    void sendInspectTrade(bool side, uint8_t index) override;
    void sendAcceptTrade() override;
    void sendRejectTrade() override;
    void sendEditText(uint32_t id, const std::string& text) override;
    void sendEditList(uint32_t id, uint8_t tag, const std::string& text) override;
    void sendOpenRuleViolation(const std::string& name) override;
    void sendCloseRuleViolation(const std::string& name) override;
    void sendCancelRuleViolation() override;
    void sendBugReport(const std::string& text) override;
    void sendRuleViolation(const std::string& name, uint8_t firstCode, uint8_t secondCode, const std::string& firstText,
        const std::string& secondText, uint16_t number, bool flag) override;
    void sendDebugReport(const std::string& first, const std::string& second, const std::string& third, const std::string& fourth) override;
    void sendRequestQuestLog() override;
    void sendRequestQuestLine(uint16_t questId) override;
    void sendMountStatus(bool mount) override;
    void sendRequestItemInfo(uint16_t itemId, uint8_t subType, uint8_t index) override;
    void sendAnswerModalDialog(uint32_t dialogId, uint8_t button, uint8_t choice) override;
    void sendBrowseField(const Position& position) override;
    void sendSeekInContainer(uint8_t containerId, uint16_t index) override;
    void sendStashWithdraw(uint16_t itemId, uint32_t count, uint8_t stackPos) override;
    void sendStashAction(uint8_t action, const Position& position, uint16_t itemId, uint8_t stackPos, uint32_t count) override;
    void sendQuickLoot(uint8_t action, const Position& position, uint16_t itemId, uint8_t stackPos) override;
    // The ids are counted as sent; the size the scripts give is not the
    // message's.
    void sendQuickLootBlackWhiteList(uint8_t filter, uint16_t size, const std::vector<uint16_t>& itemIds) override;
    void sendOpenContainerQuickLoot(
        uint8_t action, uint8_t kind, const Position& position, uint16_t itemId, uint8_t stackPos, bool option) override;
    void sendGmTeleport(const Position& position) override;
    void sendInspectionNormalObject(const Position& position) override;
    void sendInspectionObject(uint8_t type, uint16_t itemId, uint8_t count) override;
    void sendInspectPlayer(uint8_t type, uint32_t playerId) override;
    // The store and the market (StoreRequests).
    void sendOpenStore(uint8_t kind, const std::string& text) override;
    void sendRequestStoreHome() override;
    void sendRequestStorePremiumBoost() override;
    void sendRequestStoreOffers(const std::string& text, const std::string& secondText, uint8_t firstOption, uint8_t secondOption) override;
    void sendRequestUsefulThings(uint8_t value) override;
    void sendRequestStoreOfferById(uint32_t offerId, uint8_t firstOption, uint8_t secondOption) override;
    void sendRequestStoreSearch(const std::string& text, uint8_t firstOption, uint8_t secondOption) override;
    void sendBuyStoreOffer(uint32_t offerId, uint8_t kind, const std::string& text, uint8_t option, const std::string& secondText) override;
    void sendOpenTransactionHistory(uint32_t count) override;
    void sendRequestTransactionHistory(uint32_t page, uint32_t count) override;
    void sendTransferCoins(const std::string& recipient, uint32_t amount) override;
    void sendMarketLeave() override;
    void sendMarketBrowse(uint8_t browseType, uint16_t itemId, uint8_t tier) override;
    void sendMarketCreateOffer(uint8_t type, uint16_t itemId, uint8_t tier, uint32_t amount, uint64_t price, uint8_t flag) override;
    void sendMarketCancelOffer(uint32_t timestamp, uint16_t counter) override;
    void sendMarketAcceptOffer(uint32_t timestamp, uint16_t counter, uint32_t amount) override;
    // Character progression (ProgressionRequests).
    void sendPreyAction(uint8_t slot, uint8_t action, uint16_t option) override;
    void sendPreyRequest() override;
    void sendForgeRequest(
        uint8_t action, bool flag, uint16_t firstId, uint8_t firstTier, uint16_t secondId, uint8_t secondTier, uint8_t option) override;
    void sendForgeBrowseHistoryRequest(uint8_t page) override;
    void sendSelectSpellAim(const std::vector<uint16_t>& spellIds, uint8_t aim) override;
    void sendExivaOptions(const std::array<uint8_t, 6>& options, const std::array<std::vector<std::string>, 4>& nameLists) override;
    void sendApplyImbuement(uint8_t slot, uint32_t imbuementId, bool flag) override;
    void sendClearImbuement(uint8_t slot) override;
    void sendCloseImbuingWindow() override;
    void sendSelectImbuementItem(uint16_t itemId, const Position& position, uint8_t stackPos) override;
    void sendSelectImbuementScroll() override;
    void sendImbuementDurations(bool flag) override;
    void sendWeaponProficiencyAction(uint8_t action, uint16_t id) override;
    void sendWeaponProficiencyApply(uint16_t id, const std::vector<uint8_t>& first, const std::vector<uint8_t>& second) override;
    void sendWeaponProficiencySlotAction(uint8_t action, uint16_t id, uint8_t first, uint8_t second, uint8_t extra) override;
    void sendOpenWheel(uint32_t playerId) override;
    void sendApplyWheel(const std::vector<uint16_t>& points, const std::vector<uint16_t>& gems) override;
    void sendApplyWheelPoints(
        const std::vector<uint16_t>& points, uint16_t greenGem, uint16_t redGem, uint16_t acquaGem, uint16_t purpleGem) override;
    void sendGemAction(uint8_t action, uint8_t param, uint8_t pos) override;
    void sendHighscoreInfo(uint8_t action, uint8_t firstOption, uint32_t number, const std::string& text, uint8_t secondOption,
        uint8_t thirdOption, uint16_t page, uint8_t count) override;
    void sendRequestBless() override;
    void sendBestiaryRequest() override;
    void sendBestiaryOverview(const std::string& category, bool search, const std::vector<uint16_t>& raceIds) override;
    void sendBestiarySearch(uint16_t raceId) override;
    void sendBuyCharmRune(uint8_t action, uint8_t charmId, uint16_t raceId) override;
    void sendStatusTrackerBestiary(uint16_t raceId, bool flag) override;
    void sendCyclopediaCharacterInfo(uint32_t playerId, uint8_t type, uint16_t count, uint16_t page) override;
    void sendCyclopediaTitle(uint8_t titleId) override;
    void sendCyclopediaHouseAuction(
        uint8_t type, uint32_t firstNumber, uint32_t secondNumber, uint64_t bigNumber, const std::string& text) override;
    void sendBosstiaryInfo() override;
    void sendBossSlotInfo() override;
    void sendBossSlotAction(uint8_t action, uint32_t raceId) override;
    void sendOpenRewardWall() override;
    void sendOpenRewardHistory() override;
    void sendGetRewardDaily(uint8_t flag, const std::map<uint16_t, uint8_t>& items) override;
    void sendRequestTrackerQuestLog(const std::vector<uint16_t>& questIds, uint8_t a, uint8_t b, uint8_t c) override;

protected:
    void onConnect() override;
    void onRecv(const InputMessagePtr& message) override;
    void onError(const std::error_code& error) override;

    // Hands one received buffer to the dispatcher.
    void parseMessage(const InputMessagePtr& message);

private:
    // False when the first message must not be read on.
    bool takeFirstMessageLead(InputMessage& message);
    LoginValues loginValues(uint32_t challengeTimestamp, uint8_t challengeRandom);
    // What scripts give through "getLoginExtendedData"; empty for nothing.
    std::string loginExtendedData();
    // Ends the session (scripts hear of the error unless the server closed
    // the connection) and disconnects.
    void endSession(const std::error_code& error);

    Credentials m_credentials;
    // The session's player, taken as the connection comes up.
    LocalPlayerPtr m_localPlayer;
    std::unique_ptr<PartyAnalyzerThrottle> m_partyAnalyzerThrottle;
    uint32_t m_receivedPacketsCount = 0;
    uint32_t m_receivedPacketsSize = 0;
    bool m_extendedOpcodesEnabled = false;
    bool m_gameStarted = false;
    bool m_mapKnown = false;
    bool m_firstRecv = true;
};

using ProtocolGamePtr = std::shared_ptr<ProtocolGame>;
