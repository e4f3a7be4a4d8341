/*
 * Turns what a session asks of its protocol into text lines that a test compares, and answers the
 * session's questions from public fields the test sets. The plain senders pass their own name to
 * note, and onCall lets a test react while the session is still inside its call. A recorder
 * reaches a session through ProtocolRecorderFactory: prepare adjusts the fresh object, and made
 * keeps it, so test and session work on the same one. The factory therefore has to be in place
 * before the session makes its protocol. No lock guards any of this, so session and test have to
 * share a thread.
 */
#pragma once

// A game protocol that only writes down what the session asks of it: one
// line a call, with its arguments ("connect world.test 7171",
// "sendNewPing 3 65535 0"). Whether it is connected is a switch the test
// throws, and its idle time whatever the test sets; the counters and the
// game-started flag are plain fields. Nothing is sent anywhere.

#include <client/game/sessionprotocol.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Every sender is marked override, so a signature that changes in SessionProtocol stops compiling
// here instead of quietly dropping out of the record. A new sender needs its line to start with
// its own method name, because tests find calls by that text.
class ProtocolRecorder : public SessionProtocol
{
public:
    void setCredentials(const Credentials& given) override;
    void connect(const std::string& host, uint16_t port) override;
    void disconnect() override;
    // Const, as are the idle time, the game-started flag and the two counters. A const method can
    // neither call note nor change calls, so the session may ask as often as it likes without
    // adding lines, and a test can compare the whole list exactly.
    bool isConnected() const override { return connected; }
    // Only while connected, as a connection has it.
    std::optional<int64_t> getIdleMillis() const override;
    void setKeepAlive(bool enabled) override;
    void setRecorder(const PacketRecorderPtr& given) override;
    void playRecord(const PacketPlayerPtr& given) override;
    bool isGameStarted() const override { return gameStarted; }
    // Does not go through note: no line appears and onCall does not run. A test checks gameStarted
    // itself, and can also set it beforehand to put the session in a running game.
    void setGameStarted(bool started) override { gameStarted = started; }
    uint32_t getReceivedPacketsCount() const override { return receivedCount; }
    uint32_t getReceivedPacketsSize() const override { return receivedSize; }
    // Null until the test fills the field, so a test whose session hands the protocol to Lua has
    // to set luaObject first.
    std::shared_ptr<LuaObject> getLuaObject() override { return luaObject; }

    void sendMessage(const OutputMessagePtr& message) override;
    void sendLogout() override;
    void sendPing() override;
    void sendExtendedOpcode(uint8_t opcode, const std::string& buffer) override;
    // Arguments are narrowed at the call, before anything is written. A ping of 65535 is the
    // largest that arrives unchanged; 65536 would arrive as 0, so a line shows what the parameter
    // type could hold, not what the caller computed.
    void sendNewPing(uint32_t pingId, uint16_t ping, uint16_t fps) override;
    // The modes are uint8_t, which C++ streams treat as characters. They have to be turned into
    // wider integers before being written, or a mode of 1 would come out as an unprintable byte
    // instead of the digit.
    void sendChangeFightModes(uint8_t fightMode, uint8_t chaseMode, bool safeFight, uint8_t pvpMode) override;
    void sendChangeMapAwareRange(uint8_t xrange, uint8_t yrange) override;

    // Movement: "sendWalkNorth", "sendAutoWalk 0 0 1", "sendTurnWest".
    void sendWalkNorth() override { note("sendWalkNorth"); }
    void sendWalkEast() override { note("sendWalkEast"); }
    void sendWalkSouth() override { note("sendWalkSouth"); }
    void sendWalkWest() override { note("sendWalkWest"); }
    // This line also begins with "sendWalkNorth", so callsStartingWith("sendWalkNorth") returns
    // the north, north-east and north-west steps together. These lines have no arguments after the
    // name, so compare the whole line to tell them apart.
    void sendWalkNorthEast() override { note("sendWalkNorthEast"); }
    void sendWalkSouthEast() override { note("sendWalkSouthEast"); }
    void sendWalkSouthWest() override { note("sendWalkSouthWest"); }
    void sendWalkNorthWest() override { note("sendWalkNorthWest"); }
    // Directions appear as the numbers of Zmb::Direction, in path order. Renumbering that enum
    // changes the expected lines even where the path itself is the same.
    void sendAutoWalk(const std::vector<Zmb::Direction>& directions) override;
    void sendStop() override { note("sendStop"); }
    void sendTurnNorth() override { note("sendTurnNorth"); }
    void sendTurnEast() override { note("sendTurnEast"); }
    void sendTurnSouth() override { note("sendTurnSouth"); }
    void sendTurnWest() override { note("sendTurnWest"); }

    // Things, with positions as "x,y,z": "sendLook 100,100,7 99 1".
    void sendLook(const Position& position, uint16_t thingId, uint8_t stackPos) override;
    // Shares its beginning with sendLook. Searching for "sendLook " with the space that precedes
    // the arguments leaves this one out; the same goes for sendUseItem and sendUseItemWith, or
    // sendEquipItem and sendEquipItemWithTier.
    void sendLookCreature(uint32_t creatureId) override;
    void sendMove(const Position& fromPosition, uint16_t thingId, uint8_t stackPos, const Position& toPosition, uint16_t count) override;
    void sendRotateItem(const Position& position, uint16_t thingId, uint8_t stackPos) override;
    void sendWrapItem(const Position& position, uint16_t thingId, uint8_t stackPos) override;
    void sendUseItem(const Position& position, uint16_t itemId, uint8_t stackPos, uint8_t index) override;
    // Source and target have the same types, so a caller that swaps them still compiles. The order
    // of the arguments in the line is what lets a test notice.
    void sendUseItemWith(const Position& fromPosition, uint16_t itemId, uint8_t fromStackPos, const Position& toPosition,
        uint16_t toThingId, uint8_t toStackPos) override;
    void sendUseOnCreature(const Position& position, uint16_t itemId, uint8_t stackPos, uint32_t creatureId) override;

    // Container windows and combat targets: "sendCloseContainer 3",
    // "sendAttack 7 5".
    void sendCloseContainer(uint8_t containerId) override;
    void sendUpContainer(uint8_t containerId) override;
    void sendRefreshContainer(uint8_t containerId) override;
    // The sequence number is part of the line: "sendAttack 7 5" is creature 7 with seq 5. A second
    // attack on the same creature under another seq is thus a different line.
    void sendAttack(uint32_t creatureId, uint32_t seq) override;
    void sendFollow(uint32_t creatureId, uint32_t seq) override;
    void sendCancelAttackAndFollow() override { note("sendCancelAttackAndFollow"); }

    // Talk, channels, party, outfit and VIP: "sendTalk 5 0 'Bob' 'hi'",
    // "sendEditVip 7 'note' 2 true {1 3}".
    void sendTalk(uint8_t mode, uint16_t channelId, const std::string& receiver, const std::string& text) override;
    void sendRequestChannels() override { note("sendRequestChannels"); }
    void sendJoinChannel(uint16_t channelId) override;
    void sendLeaveChannel(uint16_t channelId) override;
    void sendOpenPrivateChannel(const std::string& receiver) override;
    void sendCloseNpcChannel() override { note("sendCloseNpcChannel"); }
    void sendOpenOwnChannel() override { note("sendOpenOwnChannel"); }
    void sendInviteToOwnChannel(const std::string& name) override;
    void sendExcludeFromOwnChannel(const std::string& name) override;
    void sendInviteToParty(uint32_t creatureId) override;
    void sendJoinParty(uint32_t creatureId) override;
    void sendRevokeInvitation(uint32_t creatureId) override;
    void sendPassLeadership(uint32_t creatureId) override;
    void sendLeaveParty() override { note("sendLeaveParty"); }
    void sendShareExperience(bool active) override;
    void sendPartyAnalyzerAction(uint8_t action) override;
    void sendRequestOutfit() override { note("sendRequestOutfit"); }
    // "sendChangeOutfit 128 1 2 3 4 3 mount 0".
    void sendChangeOutfit(const Outfit& outfit) override;
    void sendAddVip(const std::string& name) override;
    void sendRemoveVip(uint32_t playerId) override;
    // In "sendEditVip 7 'note' 2 true {1 3}" the quotes and braces mark where the text and the
    // group list end, so a description with spaces cannot be mistaken for further arguments.
    // Groups are a vector, so their order and any repeats are the caller's.
    void sendEditVip(uint32_t playerId, const std::string& description, uint32_t iconId, bool notifyLogin,
        const std::vector<uint8_t>& groupIds) override;
    void sendEditVipGroups(uint8_t action, uint8_t groupId, const std::string& name) override;

    // Equipping, trade, reports, items, quick loot, inspection, the store
    // and the market: "sendBuyItem 103 5 2 true false",
    // "sendQuickLoot 1 0,0,0 103 0".
    void sendEquipItem(uint16_t itemId, uint16_t countOrSubType) override;
    void sendEquipItemWithTier(uint16_t itemId, uint8_t tier) override;
    void sendInspectNpcTrade(uint16_t itemId, uint16_t count) override;
    // The example "sendBuyItem 103 5 2 true false" reads as item 103, subtype 5, amount 2, then
    // the two flags. Flags are written as words, which keeps them apart from the numbers beside
    // them, and swapped flags would read "false true".
    void sendBuyItem(uint16_t itemId, uint8_t subType, uint32_t amount, bool firstFlag, bool secondFlag) override;
    void sendSellItem(uint16_t itemId, uint8_t subType, uint32_t amount, bool flag) override;
    void sendCloseNpcTrade() override { note("sendCloseNpcTrade"); }
    void sendRequestTrade(const Position& position, uint16_t itemId, uint8_t stackPos, uint32_t creatureId) override;
    void sendInspectTrade(bool side, uint8_t index) override;
    void sendAcceptTrade() override { note("sendAcceptTrade"); }
    void sendRejectTrade() override { note("sendRejectTrade"); }
    void sendEditText(uint32_t id, const std::string& text) override;
    void sendEditList(uint32_t id, uint8_t tag, const std::string& text) override;
    void sendOpenRuleViolation(const std::string& name) override;
    void sendCloseRuleViolation(const std::string& name) override;
    void sendCancelRuleViolation() override { note("sendCancelRuleViolation"); }
    void sendBugReport(const std::string& text) override;
    void sendRuleViolation(const std::string& name, uint8_t firstCode, uint8_t secondCode, const std::string& firstText,
        const std::string& secondText, uint16_t number, bool flag) override;
    void sendDebugReport(const std::string& first, const std::string& second, const std::string& third, const std::string& fourth) override;
    void sendRequestQuestLog() override { note("sendRequestQuestLog"); }
    void sendRequestQuestLine(uint16_t questId) override;
    void sendMountStatus(bool mount) override;
    void sendRequestItemInfo(uint16_t itemId, uint8_t subType, uint8_t index) override;
    void sendAnswerModalDialog(uint32_t dialogId, uint8_t button, uint8_t choice) override;
    void sendBrowseField(const Position& position) override;
    void sendSeekInContainer(uint8_t containerId, uint16_t index) override;
    void sendStashWithdraw(uint16_t itemId, uint32_t count, uint8_t stackPos) override;
    void sendStashAction(uint8_t action, const Position& position, uint16_t itemId, uint8_t stackPos, uint32_t count) override;
    // The position keeps its place even when it is 0,0,0, as in "sendQuickLoot 1 0,0,0 103 0", so
    // the item id 103 and stack position 0 stay where a test expects them.
    void sendQuickLoot(uint8_t action, const Position& position, uint16_t itemId, uint8_t stackPos) override;
    // The size comes as an argument of its own, and the signature does not tie it to the length of
    // itemIds. Whether the two agree is up to the caller, and worth checking in a test.
    void sendQuickLootBlackWhiteList(uint8_t filter, uint16_t size, const std::vector<uint16_t>& itemIds) override;
    void sendOpenContainerQuickLoot(
        uint8_t action, uint8_t kind, const Position& position, uint16_t itemId, uint8_t stackPos, bool option) override;
    void sendGmTeleport(const Position& position) override;
    void sendInspectionNormalObject(const Position& position) override;
    void sendInspectionObject(uint8_t type, uint16_t itemId, uint8_t count) override;
    void sendInspectPlayer(uint8_t type, uint32_t playerId) override;
    void sendOpenStore(uint8_t kind, const std::string& text) override;
    void sendRequestStoreHome() override { note("sendRequestStoreHome"); }
    void sendRequestStorePremiumBoost() override { note("sendRequestStorePremiumBoost"); }
    void sendRequestStoreOffers(const std::string& text, const std::string& secondText, uint8_t firstOption, uint8_t secondOption) override;
    void sendRequestUsefulThings(uint8_t value) override;
    void sendRequestStoreOfferById(uint32_t offerId, uint8_t firstOption, uint8_t secondOption) override;
    void sendRequestStoreSearch(const std::string& text, uint8_t firstOption, uint8_t secondOption) override;
    void sendBuyStoreOffer(uint32_t offerId, uint8_t kind, const std::string& text, uint8_t option, const std::string& secondText) override;
    void sendOpenTransactionHistory(uint32_t count) override;
    void sendRequestTransactionHistory(uint32_t page, uint32_t count) override;
    void sendTransferCoins(const std::string& recipient, uint32_t amount) override;
    void sendMarketLeave() override { note("sendMarketLeave"); }
    void sendMarketBrowse(uint8_t browseType, uint16_t itemId, uint8_t tier) override;
    // The price is 64 bits wide and must not pass through a narrower type on its way into the
    // line: 5000000000 would turn into 705032704 in 32 bits.
    void sendMarketCreateOffer(uint8_t type, uint16_t itemId, uint8_t tier, uint32_t amount, uint64_t price, uint8_t flag) override;
    void sendMarketCancelOffer(uint32_t timestamp, uint16_t counter) override;
    void sendMarketAcceptOffer(uint32_t timestamp, uint16_t counter, uint32_t amount) override;

    // Character progression: "sendPreyAction 1 4 300",
    // "sendGetRewardDaily 1 {20:2 300:1}", "sendExivaOptions {1 0 1 0 0 1}
    // {'Bob'} {} {} {}".
    void sendPreyAction(uint8_t slot, uint8_t action, uint16_t option) override;
    void sendPreyRequest() override { note("sendPreyRequest"); }
    void sendForgeRequest(
        uint8_t action, bool flag, uint16_t firstId, uint8_t firstTier, uint16_t secondId, uint8_t secondTier, uint8_t option) override;
    void sendForgeBrowseHistoryRequest(uint8_t page) override;
    void sendSelectSpellAim(const std::vector<uint16_t>& spellIds, uint8_t aim) override;
    // The array types fix the shape at six options and four name lists. An empty list is still
    // written, as {}, so the lists after it keep their position.
    void sendExivaOptions(const std::array<uint8_t, 6>& options, const std::array<std::vector<std::string>, 4>& nameLists) override;
    void sendApplyImbuement(uint8_t slot, uint32_t imbuementId, bool flag) override;
    void sendClearImbuement(uint8_t slot) override;
    void sendCloseImbuingWindow() override { note("sendCloseImbuingWindow"); }
    void sendSelectImbuementItem(uint16_t itemId, const Position& position, uint8_t stackPos) override;
    void sendSelectImbuementScroll() override { note("sendSelectImbuementScroll"); }
    void sendImbuementDurations(bool flag) override;
    void sendWeaponProficiencyAction(uint8_t action, uint16_t id) override;
    void sendWeaponProficiencyApply(uint16_t id, const std::vector<uint8_t>& first, const std::vector<uint8_t>& second) override;
    void sendWeaponProficiencySlotAction(uint8_t action, uint16_t id, uint8_t first, uint8_t second, uint8_t extra) override;
    void sendOpenWheel(uint32_t playerId) override;
    void sendApplyWheel(const std::vector<uint16_t>& points, const std::vector<uint16_t>& gems) override;
    // Here the gems are four separate arguments, while sendApplyWheel takes them as a list. A
    // search for "sendApplyWheel" finds both calls; add the trailing space to get only the other
    // one.
    void sendApplyWheelPoints(
        const std::vector<uint16_t>& points, uint16_t greenGem, uint16_t redGem, uint16_t acquaGem, uint16_t purpleGem) override;
    void sendGemAction(uint8_t action, uint8_t param, uint8_t pos) override;
    void sendHighscoreInfo(uint8_t action, uint8_t firstOption, uint32_t number, const std::string& text, uint8_t secondOption,
        uint8_t thirdOption, uint16_t page, uint8_t count) override;
    void sendRequestBless() override { note("sendRequestBless"); }
    void sendBestiaryRequest() override { note("sendBestiaryRequest"); }
    void sendBestiaryOverview(const std::string& category, bool search, const std::vector<uint16_t>& raceIds) override;
    void sendBestiarySearch(uint16_t raceId) override;
    void sendBuyCharmRune(uint8_t action, uint8_t charmId, uint16_t raceId) override;
    void sendStatusTrackerBestiary(uint16_t raceId, bool flag) override;
    void sendCyclopediaCharacterInfo(uint32_t playerId, uint8_t type, uint16_t count, uint16_t page) override;
    void sendCyclopediaTitle(uint8_t titleId) override;
    void sendCyclopediaHouseAuction(
        uint8_t type, uint32_t firstNumber, uint32_t secondNumber, uint64_t bigNumber, const std::string& text) override;
    void sendBosstiaryInfo() override { note("sendBosstiaryInfo"); }
    void sendBossSlotInfo() override { note("sendBossSlotInfo"); }
    void sendBossSlotAction(uint8_t action, uint32_t raceId) override;
    void sendOpenRewardWall() override { note("sendOpenRewardWall"); }
    void sendOpenRewardHistory() override { note("sendOpenRewardHistory"); }
    // A std::map holds each item id once and in ascending order, so items added as 300 then 20 are
    // still written {20:2 300:1}. Expected lines have to list the ids in that order.
    void sendGetRewardDaily(uint8_t flag, const std::map<uint16_t, uint8_t>& items) override;
    void sendRequestTrackerQuestLog(const std::vector<uint16_t>& questIds, uint8_t a, uint8_t b, uint8_t c) override;

    // The calls whose line starts with the text.
    std::vector<std::string> callsStartingWith(const std::string& text) const;

    // In call order, oldest first. It is public, so a test can clear it after the login steps and
    // compare only what follows.
    std::vector<std::string> calls;
    // False at first, so a session that checks its connection sees none until the test, or
    // prepare, sets this.
    bool connected = false;
    // Has no effect while connected is false, because no idle time is given then.
    int64_t idleMillis = 0;
    bool gameStarted = false;
    uint32_t receivedCount = 0;
    uint32_t receivedSize = 0;
    std::shared_ptr<LuaObject> luaObject;
    // The credentials, recorder and player are held as objects beside the lines, so a test can
    // compare them directly.
    Credentials credentials;
    PacketRecorderPtr recorder;
    PacketPlayerPtr player;
    // Runs after each call is written down: a protocol that answers or
    // fails at once.
    std::function<void(const std::string& call)> onCall;

private:
    // The line is in calls before onCall runs, so a hook can look at the whole record up to now. A
    // hook that makes the session send again enters note a second time from inside itself, so it
    // needs a condition that ends this.
    void note(std::string call);
};

// Makes the protocols of g_game's sessions while it lives, as recorders,
// and keeps each one it made.
class ProtocolRecorderFactory
{
public:
    // Installs at once, so declaring the factory at the top of a test is enough.
    ProtocolRecorderFactory() { install(); }
    ~ProtocolRecorderFactory();
    // The object's lifetime is the span of the installation; two copies would disagree about when
    // it ends.
    ProtocolRecorderFactory(const ProtocolRecorderFactory&) = delete;
    ProtocolRecorderFactory& operator=(const ProtocolRecorderFactory&) = delete;

    // Into g_game again, after something took it out.
    void install();
    // The newest; fails the test (and gives a spare one) when none was made.
    ProtocolRecorder& last();

    // Shared ownership keeps a recorder readable after its session has let go of it, and
    // references to recorders survive growth of the vector, since only the pointers move.
    std::vector<std::shared_ptr<ProtocolRecorder>> made;
    // What each new recorder is set to before the session gets it.
    std::function<void(ProtocolRecorder&)> prepare;
};
