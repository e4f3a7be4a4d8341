#pragma once

#include "containerwindows.h"
#include "delayedtalk.h"
#include "outfitwindowentries.h"
#include "sessionprotocol.h"
#include "unjustifiedpoints.h"
#include "vipentry.h"
#include "walkschedule.h"

#include <client/game/const.h>
#include <client/things/sessionstate.h>
#include <client/version/gameversion.h>
#include <framework/core/timer.h>
#include <framework/events/declarations.h>

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

class Outfit;
struct CharacterInspection;
struct CyclopediaCharacterDefenceStats;
struct CyclopediaCharacterMiscStats;

// The game session controller (g_game): one game session at a time, from
// its log-in or playback to its end, and the state the session carries
// between. It holds the game version the session speaks and the session
// values the game objects read (its two bases), the protocol of the session,
// the player's modes and the keep-alive (ping, new ping, connection check).
//
// A session is idle (no protocol), logging in (a protocol, not online) or
// online (from processGameStart to processGameEnd, which always leaves it
// idle). The protocol layer, above this one, installs the factory the
// session makes its protocol with and calls the process... entry points as
// the server's messages arrive; until a factory is installed, a log-in or a
// playback is refused.
//
// Everything runs on the logic thread. The events the controller schedules
// capture it; a reset cancels them, and so does its destruction.
class Game : public GameVersion, public SessionState
{
public:
    // The keep-alive delays, with the connection stability optimisation on
    // and off.
    static constexpr uint16_t kPingDelay = 1000;
    static constexpr uint16_t kNewPingDelay = 250;
    static constexpr uint16_t kUnoptimisedPingDelay = 5000;
    static constexpr uint16_t kUnoptimisedNewPingDelay = 2000;
    static constexpr int kConnectionCheckInterval = 1000;
    // A connection idle this long is failing.
    static constexpr int64_t kFailingIdleMillis = 5000;
    // New pings that the server never answers are forgotten beyond these.
    static constexpr size_t kMaxUnansweredNewPings = 256;
    static constexpr uint16_t kGameEndTargetFps = 60;
    // A step sent without prediction locks walking this long.
    static constexpr uint16_t kUnpredictedStepLockMs = 250;
    // From this protocol version an attack or a follow carries the
    // creature's id as its sequence number.
    static constexpr uint16_t kCreatureSequenceVersion = 963;
    // From this protocol version a creature of the battle list is looked at
    // by its id.
    static constexpr uint16_t kLookCreatureVersion = 961;

    Game() = default;
    ~Game() override;
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Session start and end. Both starts refuse (stdext::exception, nothing
    // changed) while a protocol exists or the session is online, while the
    // protocol version is 0, and while no protocol factory is installed;
    // the log-in also refuses a port outside 1..65535, the playback a
    // record that cannot be read. A record name, when given, records the
    // session from after its log-in message.
    void loginWorld(std::string_view account, std::string_view password, std::string_view worldName, std::string_view worldHost,
        int worldPort, std::string_view characterName, std::string_view authenticatorToken, std::string_view sessionKey,
        std::string_view recordName);
    void playRecord(std::string_view recordName);
    // Sends the logout when a protocol exists, then ends the session.
    void cancelLogin();
    // Online only: sends the logout and ends the session at once.
    void forceLogout();
    // Online only: sends the logout; the server ends the session.
    void safeLogout();
    // Back to the defaults of no game; the protocol, the versions and
    // features, the names, the keep-alive settings and the switches stay.
    void resetGameStates();
    // Lets go of the protocol without disconnecting it (the client's stop).
    void releaseProtocol() { m_protocol.reset(); }
    bool isOnline() const override { return SessionState::isOnline(); }
    bool isLogging() const { return m_protocol && !isOnline(); }

    // The protocol.
    void setProtocolFactory(SessionProtocolFactory factory) { m_protocolFactory = std::move(factory); }
    bool hasProtocolFactory() const { return static_cast<bool>(m_protocolFactory); }
    const SessionProtocolPtr& getProtocol() const { return m_protocol; }
    // The protocol as scripts see it; null without one.
    std::shared_ptr<LuaObject> getProtocolGame() const;
    int getRecivedPacketsCount() const;
    int getRecivedPacketsSize() const;
    // Online, with a local player that is not dead, and a connected
    // protocol: what nearly every action of the player needs.
    bool canPerformGameAction() const;

    // Entry points of the protocol. A game start needs a protocol and runs
    // once a session; the ends may come at any time.
    void processGameStart();
    void processEnterGame();
    void processGameEnd();
    void processPingBack();
    void processNewPingBack(uint32_t pingId);

    // Keep-alive.
    void ping();
    void newPing();
    // The low 16 bits, in milliseconds; they take effect at the next
    // scheduling.
    void setPingDelay(int delay) { m_pingDelay = static_cast<uint16_t>(delay); }
    void setNewPingDelay(int delay) { m_newPingDelay = static_cast<uint16_t>(delay); }
    uint16_t getPingDelay() const { return m_pingDelay; }
    uint16_t getNewPingDelay() const { return m_newPingDelay; }
    void setConnectionStabilityOptimisation(bool enabled);
    bool isConnectionStabilityOptimisation() const { return m_connectionStability; }
    bool isConnectionOk() const;
    // The last round trip in milliseconds; -1 until one is measured.
    int64_t getPing() const { return m_ping; }

    // The map's aware range, asked of the server.
    void changeMapAwareRange(uint8_t xrange, uint8_t yrange);

    // Walking (gamewalk.cpp). Every request needs the action precondition;
    // a direction of 8 or more is none.
    //
    // A step: predicted on a walkable square, else sent alone where the
    // player may change floors or the square is unknown or bare (then
    // walking locks for kUnpredictedStepLockMs); true when it was sent.
    // While the last step still runs it may wait for that step's end
    // (schedule), once per direction. A step during an auto-walk replaces
    // the path by one to the neighbouring square.
    bool walk(Zmb::Direction direction, bool schedule);
    // Sends the step as it is, without prediction.
    void forceWalk(Zmb::Direction direction);
    // Sends the path whole (1 to 127 directions).
    void autoWalk(const std::vector<Zmb::Direction>& directions, const Position& startPosition);
    void turn(Zmb::Direction direction);
    // Ends following, then stops the player.
    void stop();
    Zmb::Direction getLastWalkDirection() const { return m_lastWalkDirection; }
    Zmb::Direction getScheduledWalkDirection() const { return m_walkSchedule.getDirection(); }

    // Actions on things (gameactions.cpp), under the action precondition; an
    // empty thing does nothing. A creature goes as thing id 99, a thing off
    // the map as the position (65535, 0, 0).
    void look(const ThingPtr& thing, bool isBattleList);
    // A count below 1 moves one.
    void move(const ThingPtr& thing, const Position& toPosition, int count);
    // Into the container that holds the thing's container.
    void moveToParentContainer(const ThingPtr& thing, int count);
    void rotate(const ThingPtr& thing);
    void wrap(const ThingPtr& thing);
    // Raise "onUse" and "onUseWith" for the scripts.
    void use(const ThingPtr& thing);
    void useWith(const ItemPtr& item, const ThingPtr& toThing);
    // An item the player carries, by client id: 1 to below the item type
    // count for useInventoryItem.
    void useInventoryItem(uint16_t itemId);
    void useInventoryItemWith(uint16_t itemId, const ThingPtr& toThing);

    // Container windows (gamecontainers.cpp). The windows appear and go as
    // the server opens and closes them.
    //
    // The first item of that id, sub-type (-1 for any) and tier, in the
    // open containers by id and their items by slot; null when none.
    ItemPtr findItemInContainers(uint32_t itemId, int subType, uint8_t tier) const;
    // Asks to open the item into the previous container's window, or into
    // a free id; the id asked for, -1 when refused (no free id either).
    int open(const ItemPtr& item, const ContainerPtr& previousContainer);
    void openParent(const ContainerPtr& container);
    void close(const ContainerPtr& container);
    void refreshContainer(const ContainerPtr& container);
    // The smallest id with no open container; -1 when all 256 are taken.
    int findFreeContainerId() const { return m_containerWindows.findFreeId(); }
    // Entry points of the protocol, without the precondition.
    void processOpenContainer(uint8_t containerId, const ItemPtr& containerItem, const std::string& name, uint8_t capacity, bool hasParent,
        const std::vector<ItemPtr>& items, bool isUnlocked, bool hasPages, uint16_t containerSize, uint16_t firstIndex);
    void processCloseContainer(uint8_t containerId);
    // A slot the player's inventory has not is logged and changes nothing.
    void processInventoryChange(uint8_t slot, const ItemPtr& item);

    // Attacking and following (gameactions.cpp), under the action
    // precondition. A second call for the same creature, or none, stops;
    // the one stops the other.
    void attack(const CreaturePtr& creature);
    void follow(const CreaturePtr& creature);
    void cancelAttack() { attack(nullptr); }
    void cancelFollow() { follow(nullptr); }
    // Stops both, and the waiting step and the auto-walk with them.
    void cancelAttackAndFollow();
    // A creature is held and it is not removed.
    bool isAttacking() const;
    bool isFollowing() const;
    // Raise "onAttackingCreatureChange" and "onFollowingCreatureChange"
    // (new, old) when the creature is another.
    void setAttackingCreature(const CreaturePtr& creature);
    void setFollowingCreature(const CreaturePtr& creature);
    uint32_t getSequence() const { return m_sequence; }

    // Speech, channels and the party (gametalk.cpp), under the action
    // precondition. Names and texts reach the sender as they are; a request
    // that names someone or says something sends nothing with an empty one.
    //
    // A plain line (mode 1, channel 0). The scripts' onBeforeSpellTalk may
    // hold it back: a result of 1 or more is a delay in milliseconds, after
    // which the line goes if the session can still act; a session's end
    // drops the lines still held. A result that is no integer is the Lua
    // layer's cast error.
    void talk(const std::string& message);
    void talkChannel(uint8_t mode, uint16_t channelId, const std::string& message);
    void talkPrivate(uint8_t mode, const std::string& receiver, const std::string& message);
    void openPrivateChannel(const std::string& receiver);
    void requestChannels();
    void joinChannel(uint16_t channelId);
    void leaveChannel(uint16_t channelId);
    void closeNpcChannel();
    void openOwnChannel();
    void inviteToOwnChannel(const std::string& name);
    void excludeFromOwnChannel(const std::string& name);
    void partyInvite(uint32_t creatureId);
    void partyJoin(uint32_t creatureId);
    void partyRevokeInvitation(uint32_t creatureId);
    void partyPassLeadership(uint32_t creatureId);
    void partyLeave();
    void partyShareExperience(bool active);
    void sendPartyAnalyzerReset();
    void sendPartyAnalyzerPriceType();
    void sendPartyAnalyzerPriceValue();
    // The spoken lines held back and still waiting.
    size_t getDelayedTalkCount() const { return m_delayedTalk.getWaitingCount(); }

    // The outfit window (gameoutfit.cpp). The player's outfit changes when
    // the server says so.
    void requestOutfit();
    void changeOutfit(const Outfit& outfit);
    // Entry point of the protocol: the scripts' onOpenOutfitWindow gets a
    // creature that shows the outfit (facing south, with clones of the
    // player's attached effects at the client's own-spell alpha), the
    // lists as given, and with mounts a creature that shows the mount.
    void processOpenOutfitWindow(const Outfit& currentOutfit, const std::vector<OutfitWindowOutfit>& outfits,
        const std::vector<OutfitWindowMount>& mounts, const std::vector<OutfitWindowEntry>& familiars,
        const std::vector<OutfitWindowEntry>& wings, const std::vector<OutfitWindowEntry>& auras,
        const std::vector<OutfitWindowEntry>& effects, const std::vector<OutfitWindowEntry>& shaders);

    // The VIP list (gamevips.cpp), under the action precondition. The
    // server's VIP messages fill the list; the player's additions wait for
    // them.
    void addVip(const std::string& name);
    // Only a listed player: the entry goes, and the server is told.
    void removeVip(uint32_t playerId);
    // Only a listed player: the entry changes here, and the server hears of
    // it where the version has the VIP details, with the groups where it has
    // groups.
    void editVip(
        uint32_t playerId, const std::string& description, uint32_t iconId, bool notifyLogin, const std::vector<uint8_t>& groupIds);
    // Action 1 adds a group by name, 2 renames one, 3 removes one; any
    // other action sends nothing. The server answers with the groups.
    void editVipGroups(uint8_t action, uint8_t groupId, const std::string& name);
    // Entry point of the protocol: the entry replaces the one of that id
    // whole, then "onAddVip".
    void processVipAdd(uint32_t playerId, const std::string& name, uint32_t status, const std::string& description, uint32_t iconId,
        bool notifyLogin, const std::vector<uint8_t>& groupIds);
    // Entry point of the protocol: the entry of that id (an empty one when
    // it is not listed) takes the status, and of the details only those the
    // server filled in (a text, an icon, a notice, groups), so that a state
    // never clears them; then "onVipStateChange"(id, status, its groups).
    void processVipState(uint32_t playerId, uint32_t status, const std::string& description, uint32_t iconId, bool notifyLogin,
        const std::vector<uint8_t>& groupIds);
    // Entry point of the protocol: the player logged out, status 0 as above.
    void processVipLogout(uint32_t playerId);
    // The list starts over, as the reset empties it.
    void clearVips() { m_vips.clear(); }
    const std::map<uint32_t, VipEntry>& getVips() const { return m_vips; }

    // Trade, texts, reports, quests, equipping, items, dialogs, fields,
    // container pages, the supply stash, quick loot, the game master's
    // teleport and inspection (gameinteractions.cpp). Each sends one message
    // under the action precondition (debugReport needs a protocol alone) and
    // changes nothing here; an empty item or creature sends nothing. Texts
    // and counts go to the protocol as given: its messages bound them.
    void inspectNpcTrade(const ItemPtr& item);
    // Buying names the item by the low byte of its count value, selling by
    // its sub-type. The amount goes whole: the message refuses one that does
    // not fit.
    void buyItem(const ItemPtr& item, uint32_t amount, bool firstFlag, bool secondFlag);
    void sellItem(const ItemPtr& item, uint32_t amount, bool flag);
    void closeNpcTrade();
    void requestTrade(const ItemPtr& item, const CreaturePtr& creature);
    void inspectTrade(bool side, uint8_t index);
    void acceptTrade();
    void rejectTrade();
    void openRuleViolation(const std::string& name);
    void closeRuleViolation(const std::string& name);
    void cancelRuleViolation();
    void reportBug(const std::string& text);
    void reportRuleViolation(const std::string& name, uint8_t firstCode, uint8_t secondCode, const std::string& firstText,
        const std::string& secondText, uint16_t number, bool flag);
    void debugReport(const std::string& first, const std::string& second, const std::string& third, const std::string& fourth);
    void editText(uint32_t id, const std::string& text);
    void editList(uint32_t id, uint8_t tag, const std::string& text);
    void requestQuestLog();
    void requestQuestLine(uint16_t questId);
    // A classified item type (with feature 86) is equipped by its tier,
    // any other by its count value (equipItemId: the tier given).
    void equipItem(const ItemPtr& item);
    void equipItemId(uint16_t itemId, uint8_t tier);
    // Only with feature 12; without it the request is logged as an error.
    void mount(bool mount);
    void requestItemInfo(const ItemPtr& item, uint8_t index);
    void answerModalDialog(uint32_t dialogId, uint8_t button, uint8_t choice);
    // Only with feature 58.
    void browseField(const Position& position);
    // Only with feature 40.
    void seekInContainer(uint8_t containerId, uint16_t index);
    void stashWithdraw(uint16_t itemId, uint32_t count, uint8_t stackPos);
    void stashStowItem(const Position& position, uint16_t itemId, uint32_t count, uint8_t stackPos, uint8_t action);
    // The item may be empty (all zeros); one off the map sends the position
    // (0, 0, 0) with its own id and stack position.
    void sendQuickLoot(uint8_t action, const ItemPtr& item);
    void requestQuickLootBlackWhiteList(uint8_t filter, uint16_t size, const std::vector<uint16_t>& itemIds);
    void openContainerQuickLoot(uint8_t action, uint8_t kind, const Position& position, uint16_t itemId, uint8_t stackPos, bool option);
    void sendGmTeleport(const Position& position);
    void inspectionNormalObject(const Position& position);
    // Types 1, 3 and 4 alone.
    void inspectionObject(uint8_t type, uint16_t itemId, uint8_t count);
    // The same message: inspectCharacter refuses player id 0,
    // inspectPlayer sends it.
    void inspectCharacter(uint32_t playerId, uint8_t type);
    void inspectPlayer(uint8_t type, uint32_t playerId);

    // The store and the market (gamemarket.cpp), under the action
    // precondition; only leaveMarket changes anything here: after its
    // message the scripts hear "onMarketLeave".
    void buyStoreOffer(uint32_t offerId, uint8_t kind, const std::string& text, uint8_t option, const std::string& secondText);
    void sendRequestStoreSearch(const std::string& text, uint8_t firstOption, uint8_t secondOption);
    void sendRequestStoreOfferById(uint32_t offerId, uint8_t firstOption, uint8_t secondOption);
    void sendRequestStorePremiumBoost();
    void sendRequestUsefulThings(uint8_t value);
    void sendRequestStoreHome();
    void requestTransactionHistory(uint32_t page, uint32_t count);
    void requestStoreOffers(const std::string& text, const std::string& secondText, uint8_t firstOption, uint8_t secondOption);
    void openStore(uint8_t kind, const std::string& text);
    // The whole amount: its binding refuses one that does not fit.
    void transferCoins(const std::string& recipient, uint32_t amount);
    // Counts and amounts go whole here too; the messages refuse what does
    // not fit.
    void openTransactionHistory(uint32_t count);
    void leaveMarket();
    void browseMarket(uint8_t browseType, uint16_t itemId, uint8_t tier);
    void createMarketOffer(uint8_t type, uint16_t itemId, uint8_t tier, uint32_t amount, uint64_t price, uint8_t flag);
    void cancelMarketOffer(uint32_t timestamp, uint16_t counter);
    void acceptMarketOffer(uint32_t timestamp, uint16_t counter, uint32_t amount);

    // Character progression (gameprogression.cpp): prey, the forge, spell
    // aim, exiva options, imbuing, weapon proficiency, the wheel of destiny
    // and its gems, highscores, blessings, the bestiary and charms, the
    // cyclopedia and house auctions, the bosstiary, the reward wall and
    // daily reward, and the quest tracker. Each sends one message under the
    // action precondition and changes nothing here; lists go to the protocol
    // as given, and its messages bound them.
    void preyAction(uint8_t slot, uint8_t action, uint16_t option);
    // Also the portable forge's request: the same message.
    void preyRequest();
    void forgeRequest(
        uint8_t action, bool flag, uint16_t firstId, uint8_t firstTier, uint16_t secondId, uint8_t secondTier, uint8_t option);
    void sendForgeBrowseHistoryRequest(uint8_t page);
    // Needs a connected protocol alone (a dead player aims too), and 1 to
    // 255 spells.
    void sendSelectSpellAim(const std::vector<uint16_t>& spellIds, uint8_t aim);
    // Only while the server allows exiva options.
    void sendExivaOptions(const std::array<uint8_t, 6>& options, const std::array<std::vector<std::string>, 4>& nameLists);
    void applyImbuement(uint8_t slot, uint32_t imbuementId, bool flag);
    void clearImbuement(uint8_t slot);
    void closeImbuingWindow();
    void selectImbuementItem(uint16_t itemId, const Position& position, uint8_t stackPos);
    void selectImbuementScroll();
    void imbuementDurations(bool flag);
    void sendWeaponProficiencyAction(uint8_t action, uint16_t id);
    void sendWeaponProficiencyApply(uint16_t id, const std::vector<uint8_t>& first, const std::vector<uint8_t>& second);
    void sendWeaponProficiencySlotAction(uint8_t action, uint16_t id, uint8_t first, uint8_t second, uint8_t extra);
    void requestHighscore(uint8_t action, uint8_t firstOption, uint32_t number, const std::string& text, uint8_t secondOption,
        uint8_t thirdOption, uint16_t page, uint8_t count);
    // Refuses player id 0, and says at info level whose wheel it asks for.
    void openWheelOfDestiny(uint32_t playerId);
    // Any player id, 0 included, and silently.
    void openWheel(uint32_t playerId);
    void applyWheelOfDestiny(const std::vector<uint16_t>& points, const std::vector<uint16_t>& gems);
    void sendApplyWheelPoints(
        const std::vector<uint16_t>& points, uint16_t greenGem, uint16_t redGem, uint16_t acquaGem, uint16_t purpleGem);
    void gemAction(uint8_t action, uint8_t param, uint8_t pos);
    void requestBless();
    void requestBestiary();
    void requestBestiaryOverview(const std::string& category, bool search, const std::vector<uint16_t>& raceIds);
    void requestBestiarySearch(uint16_t raceId);
    void BuyCharmRune(uint8_t action, uint8_t charmId, uint16_t raceId);
    void sendStatusTrackerBestiary(uint16_t raceId, bool flag);
    void requestCharacterInfo(uint32_t playerId, uint8_t type, uint16_t count, uint16_t page);
    void requestSelectCharacterTitle(uint8_t titleId);
    void sendCyclopediaHouseAuction(uint8_t type, uint32_t firstNumber, uint32_t secondNumber, uint64_t bigNumber, const std::string& text);
    void requestBosstiaryInfo();
    void requestBossSlootInfo();
    void requestBossSlotAction(uint8_t action, uint32_t raceId);
    void sendOpenRewardWall();
    void requestOpenRewardHistory();
    void requestGetRewardDaily(uint8_t flag, const std::map<uint16_t, uint8_t>& items);
    void sendRequestTrackerQuestLog(const std::vector<uint16_t>& questIds, uint8_t a, uint8_t b, uint8_t c);

    // Entry points of the protocol for the cyclopedia's character pages
    // (gamecyclopedia.cpp): the scripts get the entries in message order,
    // each an array.
    //
    // A death's time stamp and cause.
    using RecentDeath = std::tuple<uint32_t, std::string>;
    // A kill's time stamp, description and status.
    using RecentKill = std::tuple<uint32_t, std::string, uint8_t>;
    void processCyclopediaCharacterRecentDeaths(const std::vector<RecentDeath>& deaths);
    void processCyclopediaCharacterRecentKills(const std::vector<RecentKill>& kills);
    // The inspection page, as the inspection message's character body.
    void processCyclopediaCharacterInspection(const CharacterInspection& inspection);
    // The defence and miscellaneous statistics pages, each as its record's
    // table.
    void processCyclopediaCharacterDefenceStats(const CyclopediaCharacterDefenceStats& stats);
    void processCyclopediaCharacterMiscStats(const CyclopediaCharacterMiscStats& stats);

    // The fight, chase, safe-fight and PvP modes (gamemodes.cpp), under the
    // action precondition (and feature 50 for PvP): a new value is kept,
    // the server gets all four, then the scripts hear of it. Offline the
    // change is lost.
    void setChaseMode(uint8_t mode);
    void setFightMode(uint8_t mode);
    void setSafeFight(bool on);
    void setPVPMode(uint8_t mode);
    // Entry point of the protocol: the server's four modes are kept as they
    // come, nothing is sent back, and the scripts hear of each of the four,
    // changed or not, in the order fight, chase, safe fight, PvP.
    void processFightModes(uint8_t fightMode, uint8_t chaseMode, bool safeFight, uint8_t pvpMode);
    // A name of the server as the version shows it: with feature 22 each
    // word's first letter a to z upper-cased.
    std::string formatCreatureName(const std::string& name) const;

    // The player.
    LocalPlayerPtr getLocalPlayer() const;
    const CreaturePtr& getAttackingCreature() const { return m_attackingCreature; }
    const CreaturePtr& getFollowingCreature() const { return m_followingCreature; }
    uint8_t getFightMode() const { return m_fightMode; }
    uint8_t getChaseMode() const { return m_chaseMode; }
    uint8_t getPVPMode() const { return m_pvpMode; }
    bool isSafeFight() const { return m_safeFight; }
    const UnjustifiedPoints& getUnjustifiedPoints() const { return m_unjustifiedPoints; }
    void setUnjustifiedPoints(const UnjustifiedPoints& points) { m_unjustifiedPoints = points; }
    uint8_t getOpenPvpSituations() const { return m_openPvpSituations; }
    void setOpenPvpSituations(uint8_t situations) { m_openPvpSituations = situations; }
    uint8_t getWalkMaxSteps() const { return m_walkMaxSteps; }
    void setWalkMaxSteps(uint8_t steps) { m_walkMaxSteps = steps; }

    // What the server allows the player.
    bool canReportBugs() const { return m_canReportBugs; }
    void setCanReportBugs(bool enabled) { m_canReportBugs = enabled; }
    bool canExivaOptions() const { return m_canExivaOptions; }
    void setCanExivaOptions(bool enabled) { m_canExivaOptions = enabled; }
    const std::vector<uint8_t>& getGMActions() const { return m_gmActions; }
    void setGMActions(std::vector<uint8_t> actions) { m_gmActions = std::move(actions); }
    bool isGM() const { return !m_gmActions.empty(); }

    // The names of the session: set by its start, emptied by its end.
    const std::string& getCharacterName() const { return m_characterName; }
    const std::string& getWorldName() const { return m_worldName; }

    // The operating-system code of the log-in message: the custom one when
    // set (not 0), else this platform's.
    void setCustomOs(Zmb::OperatingSystem_t os) { m_customOs = os; }
    Zmb::OperatingSystem_t getOs() const;

    // The highest charge count seen for each item client id in this
    // session; 0 for an id not seen.
    uint32_t getItemChargeMaximum(uint16_t clientId) const;
    // Keeps the higher of the known maximum and this one.
    void noteItemChargeMaximum(uint16_t clientId, uint32_t maximum);

private:
    // The refusals both session starts share, before anything changes.
    void checkCanStartSession() const;
    SessionProtocolPtr makeProtocol() const;
    void startLocalPlayer(const std::string& name, bool raiseCreate);
    void sendLogoutMessage();
    void cancelEvents();
    void scheduleKeepAlive();
    void checkConnection();
    void setConnectionFailing(bool failing);
    void rememberNewPing(uint32_t pingId);
    // The step that cannot start yet (gamewalk.cpp); always false.
    bool scheduleWalk(LocalPlayer& player, Zmb::Direction direction, bool schedule);
    // The sequence number an attack or a follow carries.
    uint32_t nextSequence(const CreaturePtr& creature);
    // The delay onBeforeSpellTalk asks for a line; 0 for none.
    static int askTalkDelay(const std::string& message);
    // A mode setter's work once the precondition holds (gamemodes.cpp).
    template<typename T>
    void changeMode(T& stored, T mode, const char* callback);

    // The session and its protocol.
    SessionProtocolFactory m_protocolFactory;
    SessionProtocolPtr m_protocol;
    std::string m_characterName;
    std::string m_worldName;
    Zmb::OperatingSystem_t m_customOs = Zmb::ClientOsUnset;

    // The player, its walk, its targets and its modes.
    WalkSchedule m_walkSchedule;
    Zmb::Direction m_lastWalkDirection = Zmb::InvalidDirection;
    CreaturePtr m_attackingCreature;
    CreaturePtr m_followingCreature;
    uint32_t m_sequence = 0;
    uint8_t m_fightMode = 2;
    uint8_t m_chaseMode = 0;
    uint8_t m_pvpMode = 0;
    bool m_safeFight = true;
    UnjustifiedPoints m_unjustifiedPoints;
    uint8_t m_openPvpSituations = 0;
    ContainerWindows m_containerWindows{*this};
    DelayedTalk m_delayedTalk;
    std::map<uint32_t, VipEntry> m_vips;
    uint8_t m_walkMaxSteps = 1;

    // What the server allows.
    bool m_canReportBugs = false;
    bool m_canExivaOptions = false;
    std::vector<uint8_t> m_gmActions;
    std::unordered_map<uint16_t, uint32_t> m_itemChargeMaxima;

    // Keep-alive.
    ScheduledEventPtr m_pingEvent;
    ScheduledEventPtr m_newPingEvent;
    ScheduledEventPtr m_connectionCheckEvent;
    bool m_connectionFailing = false;
    uint16_t m_pingDelay = kPingDelay;
    uint16_t m_newPingDelay = kNewPingDelay;
    bool m_connectionStability = true;
    int32_t m_pingsSent = 0;
    int32_t m_pingsReceived = 0;
    Timer m_pingTimer;
    int64_t m_ping = -1;
    // The new pings waiting for their answer, oldest first, with the
    // application clock's microseconds at which each left.
    std::deque<std::pair<uint32_t, int64_t>> m_newPingsSent;
};

extern Game g_game;
