// g_game: the game session, its state and the game version it speaks.

#include "game.h"
#include "luabindings.h"
#include "luatypenames.h"
#include "sessionrecordpushes.h"

#include <client/assets/outfitlightcasts.h>
#include <client/things/container.h>
#include <client/things/creature.h>
#include <client/things/item.h>
#include <client/things/localplayer.h>
#include <client/things/luatypenames.h>
#include <framework/lua/luabinder.h>
#include <framework/lua/luacontainercasts.h>
#include <framework/lua/luageometrycasts.h>

#include <limits>
#include <stdexcept>
#include <string>

namespace {

// Feature numbers are checked whole: a script's 256 is no feature 0.
bool getFeature(int64_t number)
{
    // The parameter is int64_t so that the number reaches checkedFeature unshortened; a narrower
    // type would already have lost the high bits before the check could see them.
    return g_game.getFeature(GameVersion::checkedFeature(number));
}

// The one place where scripts' feature changes are checked: enableFeature and disableFeature come
// through here too. The check runs while the arguments are built, before the session is touched,
// so a number refused by an exception leaves the features as they were.
void setFeature(int64_t number, bool enabled)
{
    g_game.setFeature(GameVersion::checkedFeature(number), enabled);
}

void enableFeature(int64_t number)
{
    // Inside this namespace the unqualified name means the checked helper above, not the method of
    // g_game.
    setFeature(number, true);
}

void disableFeature(int64_t number)
{
    setFeature(number, false);
}

// An amount of coins is taken whole or refused: narrowed, 70000 coins
// would be 4464.
void transferWholeCoins(const std::string& recipient, int64_t amount)
{
    // Both ends are tested on the 64-bit value, and the uint32_t limit widens to int64_t for the
    // comparison, so a negative amount is not turned into a large one. 4294967295 passes, while
    // 4294967296 and -1 throw. The amount is put into the message, so the script's author can see
    // what was passed.
    if (amount < 0 || amount > std::numeric_limits<uint32_t>::max())
        throw std::out_of_range("transferCoins: " + std::to_string(amount) + " coins is no amount from 0 to 4294967295");
    // After the range check this cast cannot change the amount. It must stay below the check:
    // 4294967296 cast first would be 0 and would pass as a valid amount.
    g_game.transferCoins(recipient, static_cast<uint32_t>(amount));
}

// A byte that a script may give as a number or as a boolean (true is 1).
// NOTE: the published rows read these bytes as booleans, which would make a
// tier of 3 a 1 and an option of 0 a 1.
struct ScriptByte
{
    // Starts at 0, so a ScriptByte that no conversion has filled holds a defined value.
    uint8_t value = 0;
};

// The overload stands in the same namespace as ScriptByte so that argument-dependent lookup can
// find it when the binder's templates convert the arguments of the functions below. Moved to
// another namespace, it would no longer be found that way.
bool luavalue_cast(int index, ScriptByte& byte)
{
    // Booleans are handled first and always succeed: true gives 1 and false gives 0. Everything
    // else goes on to the number conversion, so a tier of 3 stays 3 and an option of 0 stays 0.
    if (g_lua.isBoolean(index)) {
        byte.value = g_lua.toBoolean(index) ? 1 : 0;
        return true;
    }
    // The leading colons are needed: the overload being defined hides the global ones from an
    // unqualified call, and a plain uint8_t brings no namespace of its own to search. The result
    // is passed on, so a value that is no byte is reported as a failed conversion just as for a
    // uint8_t parameter.
    return ::luavalue_cast(index, byte.value);
}

// Only the second tier and the option accept both forms. The flag is a true boolean, and the first
// tier is read as a plain byte. The wrapper exists for this unpacking alone and keeps the order of
// the arguments, which is the order scripts must pass them in.
void forgeRequest(
    uint8_t action, bool flag, uint16_t firstId, uint8_t firstTier, uint16_t secondId, ScriptByte secondTier, ScriptByte option)
{
    g_game.forgeRequest(action, flag, firstId, firstTier, secondId, secondTier.value, option.value);
}

// The list of ids is converted by the container casts included above, and only the aim needs the
// looser reading. An empty list is not stopped here but handed on to the session.
void sendSelectSpellAim(const std::vector<uint16_t>& spellIds, ScriptByte aim)
{
    g_game.sendSelectSpellAim(spellIds, aim.value);
}

// Scripts pass ten separate arguments: six bytes, then four lists of names. They are gathered here
// into the two groups the session's method takes. Position is all that tells the values apart, so
// swapping two of the same type would compile and silently send the wrong option or list.
void sendExivaOptions(ScriptByte first, ScriptByte second, ScriptByte third, ScriptByte fourth, ScriptByte fifth, ScriptByte sixth,
    const std::vector<std::string>& firstNames, const std::vector<std::string>& secondNames, const std::vector<std::string>& thirdNames,
    const std::vector<std::string>& fourthNames)
{
    g_game.sendExivaOptions({first.value, second.value, third.value, fourth.value, fifth.value, sixth.value},
        {firstNames, secondNames, thirdNames, fourthNames});
}

// The first two bytes after the list may come as booleans, so true and 1 mean the same there. The
// last one is declared as a plain uint8_t and goes through the ordinary byte conversion.
void sendRequestTrackerQuestLog(const std::vector<uint16_t>& questIds, ScriptByte a, ScriptByte b, uint8_t c)
{
    g_game.sendRequestTrackerQuestLog(questIds, a.value, b.value, c);
}

}

// ScriptByte goes by the name of the type it wraps, not by its own, which means nothing outside
// this source file. It stands after the unnamed namespace has closed, where ScriptByte can still
// be named.
ZB_TYPE_NAME(ScriptByte, "unsigned char");

// The rows keep the order of the published API; the actions of the player
// take their places among them as the session learns them.
void registerGameBindings()
{
    // The same table that raiseGameCallback looks in: scripts call the functions bound here and
    // set their handlers, such as onUse or onAttackingCreatureChange, as fields beside them. A
    // function bound under a handler's name would therefore clash with it.
    constexpr std::string_view table = "g_game";
    // The table is registered before the rows that fill it.
    g_lua.registerSingletonClass(table);
    // A row joins the name scripts use to a method and the one session object it runs on. The
    // string is the part scripts depend on: a method can be renamed freely, but a changed string
    // leaves callers with a missing field. Parameter types are taken from the method's signature,
    // so changing that changes what scripts may pass.
    g_lua.bindSingletonFunction(table, "loginWorld", &Game::loginWorld, &g_game);
    g_lua.bindSingletonFunction(table, "playRecord", &Game::playRecord, &g_game);
    g_lua.bindSingletonFunction(table, "cancelLogin", &Game::cancelLogin, &g_game);
    g_lua.bindSingletonFunction(table, "forceLogout", &Game::forceLogout, &g_game);
    g_lua.bindSingletonFunction(table, "safeLogout", &Game::safeLogout, &g_game);
    // Walking.
    g_lua.bindSingletonFunction(table, "walk", &Game::walk, &g_game);
    g_lua.bindSingletonFunction(table, "autoWalk", &Game::autoWalk, &g_game);
    g_lua.bindSingletonFunction(table, "forceWalk", &Game::forceWalk, &g_game);
    g_lua.bindSingletonFunction(table, "turn", &Game::turn, &g_game);
    g_lua.bindSingletonFunction(table, "stop", &Game::stop, &g_game);
    // Things and container windows.
    g_lua.bindSingletonFunction(table, "look", &Game::look, &g_game);
    // The count comes in as an int and is bounded by Game::move, so a script's 0 moves one and
    // 70000 moves 65535. When no action can be performed, or the thing is null, the call returns
    // without sending and without an error the script could catch.
    g_lua.bindSingletonFunction(table, "move", &Game::move, &g_game);
    // Differs from move in how it treats a count below 1: nothing is sent, where move would send
    // 1.
    g_lua.bindSingletonFunction(table, "moveToParentContainer", &Game::moveToParentContainer, &g_game);
    g_lua.bindSingletonFunction(table, "rotate", &Game::rotate, &g_game);
    g_lua.bindSingletonFunction(table, "wrap", &Game::wrap, &g_game);
    // On success the script's own onUse handler runs before this call returns, so a handler that
    // calls use again recurses.
    g_lua.bindSingletonFunction(table, "use", &Game::use, &g_game);
    // The first argument must be an item, while the second may be any thing, creatures included.
    // Its onUseWith handler gets the target itself, not an id.
    g_lua.bindSingletonFunction(table, "useWith", &Game::useWith, &g_game);
    // Takes an item id instead of a thing, for items whose place the script does not know. Id 0
    // and ids past the end of the item types are dropped without a message or an onUse callback.
    g_lua.bindSingletonFunction(table, "useInventoryItem", &Game::useInventoryItem, &g_game);
    g_lua.bindSingletonFunction(table, "useInventoryItemWith", &Game::useInventoryItemWith, &g_game);
    g_lua.bindSingletonFunction(table, "findItemInContainers", &Game::findItemInContainers, &g_game);
    // Returns the window id asked for, or -1 when nothing was sent. The id is only a request: the
    // container exists once the server's answer reaches processOpenContainer. A previous container
    // passes its id on, so its window is reused; without one a free id is taken, and if there is
    // none the call gives -1.
    g_lua.bindSingletonFunction(table, "open", &Game::open, &g_game);
    g_lua.bindSingletonFunction(table, "openParent", &Game::openParent, &g_game);
    // Only asks the server. The window stays open until processCloseContainer runs, so a script
    // must not treat it as gone when this returns.
    g_lua.bindSingletonFunction(table, "close", &Game::close, &g_game);
    g_lua.bindSingletonFunction(table, "refreshContainer", &Game::refreshContainer, &g_game);
    // Combat targets.
    g_lua.bindSingletonFunction(table, "attack", &Game::attack, &g_game);
    g_lua.bindSingletonFunction(table, "cancelAttack", &Game::cancelAttack, &g_game);
    // Works as a switch, as attack does: following the same creature twice ends the follow, and
    // nil is the plain way to end it. Scripts that repeat the call to keep a target would turn it
    // off every second time.
    g_lua.bindSingletonFunction(table, "follow", &Game::follow, &g_game);
    g_lua.bindSingletonFunction(table, "cancelFollow", &Game::cancelFollow, &g_game);
    // Clears both targets with a single message, and raises onCancelAttackAndFollow even when
    // there was no target to clear. The change callbacks fire only for a target that was really
    // set.
    g_lua.bindSingletonFunction(table, "cancelAttackAndFollow", &Game::cancelAttackAndFollow, &g_game);
    // Speech, channels and the party.
    g_lua.bindSingletonFunction(table, "talk", &Game::talk, &g_game);
    g_lua.bindSingletonFunction(table, "talkChannel", &Game::talkChannel, &g_game);
    g_lua.bindSingletonFunction(table, "talkPrivate", &Game::talkPrivate, &g_game);
    g_lua.bindSingletonFunction(table, "openPrivateChannel", &Game::openPrivateChannel, &g_game);
    g_lua.bindSingletonFunction(table, "requestChannels", &Game::requestChannels, &g_game);
    g_lua.bindSingletonFunction(table, "joinChannel", &Game::joinChannel, &g_game);
    g_lua.bindSingletonFunction(table, "leaveChannel", &Game::leaveChannel, &g_game);
    g_lua.bindSingletonFunction(table, "closeNpcChannel", &Game::closeNpcChannel, &g_game);
    g_lua.bindSingletonFunction(table, "openOwnChannel", &Game::openOwnChannel, &g_game);
    g_lua.bindSingletonFunction(table, "inviteToOwnChannel", &Game::inviteToOwnChannel, &g_game);
    g_lua.bindSingletonFunction(table, "excludeFromOwnChannel", &Game::excludeFromOwnChannel, &g_game);
    g_lua.bindSingletonFunction(table, "partyInvite", &Game::partyInvite, &g_game);
    g_lua.bindSingletonFunction(table, "partyJoin", &Game::partyJoin, &g_game);
    g_lua.bindSingletonFunction(table, "partyRevokeInvitation", &Game::partyRevokeInvitation, &g_game);
    g_lua.bindSingletonFunction(table, "partyPassLeadership", &Game::partyPassLeadership, &g_game);
    g_lua.bindSingletonFunction(table, "partyLeave", &Game::partyLeave, &g_game);
    g_lua.bindSingletonFunction(table, "partyShareExperience", &Game::partyShareExperience, &g_game);
    g_lua.bindSingletonFunction(table, "sendPartyAnalyzerReset", &Game::sendPartyAnalyzerReset, &g_game);
    g_lua.bindSingletonFunction(table, "sendPartyAnalyzerPriceType", &Game::sendPartyAnalyzerPriceType, &g_game);
    g_lua.bindSingletonFunction(table, "sendPartyAnalyzerPriceValue", &Game::sendPartyAnalyzerPriceValue, &g_game);
    // The outfit window and the VIP list.
    g_lua.bindSingletonFunction(table, "requestOutfit", &Game::requestOutfit, &g_game);
    g_lua.bindSingletonFunction(table, "changeOutfit", &Game::changeOutfit, &g_game);
    g_lua.bindSingletonFunction(table, "addVip", &Game::addVip, &g_game);
    g_lua.bindSingletonFunction(table, "removeVip", &Game::removeVip, &g_game);
    g_lua.bindSingletonFunction(table, "editVip", &Game::editVip, &g_game);
    g_lua.bindSingletonFunction(table, "editVipGroups", &Game::editVipGroups, &g_game);
    // Modes.
    g_lua.bindSingletonFunction(table, "setChaseMode", &Game::setChaseMode, &g_game);
    g_lua.bindSingletonFunction(table, "setFightMode", &Game::setFightMode, &g_game);
    g_lua.bindSingletonFunction(table, "setPVPMode", &Game::setPVPMode, &g_game);
    g_lua.bindSingletonFunction(table, "setSafeFight", &Game::setSafeFight, &g_game);
    g_lua.bindSingletonFunction(table, "getChaseMode", &Game::getChaseMode, &g_game);
    g_lua.bindSingletonFunction(table, "getFightMode", &Game::getFightMode, &g_game);
    g_lua.bindSingletonFunction(table, "getPVPMode", &Game::getPVPMode, &g_game);
    g_lua.bindSingletonFunction(table, "getUnjustifiedPoints", &Game::getUnjustifiedPoints, &g_game);
    g_lua.bindSingletonFunction(table, "getOpenPvpSituations", &Game::getOpenPvpSituations, &g_game);
    g_lua.bindSingletonFunction(table, "isSafeFight", &Game::isSafeFight, &g_game);
    // Trade, reports, quests and items.
    g_lua.bindSingletonFunction(table, "inspectNpcTrade", &Game::inspectNpcTrade, &g_game);
    g_lua.bindSingletonFunction(table, "buyItem", &Game::buyItem, &g_game);
    g_lua.bindSingletonFunction(table, "sellItem", &Game::sellItem, &g_game);
    g_lua.bindSingletonFunction(table, "closeNpcTrade", &Game::closeNpcTrade, &g_game);
    g_lua.bindSingletonFunction(table, "requestTrade", &Game::requestTrade, &g_game);
    g_lua.bindSingletonFunction(table, "inspectTrade", &Game::inspectTrade, &g_game);
    g_lua.bindSingletonFunction(table, "acceptTrade", &Game::acceptTrade, &g_game);
    g_lua.bindSingletonFunction(table, "rejectTrade", &Game::rejectTrade, &g_game);
    g_lua.bindSingletonFunction(table, "openRuleViolation", &Game::openRuleViolation, &g_game);
    g_lua.bindSingletonFunction(table, "closeRuleViolation", &Game::closeRuleViolation, &g_game);
    g_lua.bindSingletonFunction(table, "cancelRuleViolation", &Game::cancelRuleViolation, &g_game);
    g_lua.bindSingletonFunction(table, "reportBug", &Game::reportBug, &g_game);
    g_lua.bindSingletonFunction(table, "reportRuleViolation", &Game::reportRuleViolation, &g_game);
    g_lua.bindSingletonFunction(table, "debugReport", &Game::debugReport, &g_game);
    g_lua.bindSingletonFunction(table, "editText", &Game::editText, &g_game);
    g_lua.bindSingletonFunction(table, "editList", &Game::editList, &g_game);
    g_lua.bindSingletonFunction(table, "requestQuestLog", &Game::requestQuestLog, &g_game);
    g_lua.bindSingletonFunction(table, "requestQuestLine", &Game::requestQuestLine, &g_game);
    g_lua.bindSingletonFunction(table, "equipItem", &Game::equipItem, &g_game);
    g_lua.bindSingletonFunction(table, "equipItemId", &Game::equipItemId, &g_game);
    g_lua.bindSingletonFunction(table, "mount", &Game::mount, &g_game);
    g_lua.bindSingletonFunction(table, "requestItemInfo", &Game::requestItemInfo, &g_game);
    g_lua.bindSingletonFunction(table, "ping", &Game::ping, &g_game);
    g_lua.bindSingletonFunction(table, "setPingDelay", &Game::setPingDelay, &g_game);
    g_lua.bindSingletonFunction(table, "setNewPingDelay", &Game::setNewPingDelay, &g_game);
    g_lua.bindSingletonFunction(table, "setConnectionStabilityOptimisation", &Game::setConnectionStabilityOptimisation, &g_game);
    g_lua.bindSingletonFunction(table, "isConnectionStabilityOptimisation", &Game::isConnectionStabilityOptimisation, &g_game);
    g_lua.bindSingletonFunction(table, "changeMapAwareRange", &Game::changeMapAwareRange, &g_game);
    g_lua.bindSingletonFunction(table, "resetLootHighlightVisibilityCache", &Game::resetLootHighlightVisibilityCache, &g_game);
    g_lua.bindSingletonFunction(table, "canReportBugs", &Game::canReportBugs, &g_game);
    g_lua.bindSingletonFunction(table, "canExivaOptions", &Game::canExivaOptions, &g_game);
    // Bound to the wrapper above, which takes the ten loose values. Free functions are given
    // without an object, since they name g_game themselves.
    g_lua.bindSingletonFunction(table, "sendExivaOptions", sendExivaOptions);
    g_lua.bindSingletonFunction(table, "isOnline", &Game::isOnline, &g_game);
    g_lua.bindSingletonFunction(table, "isLogging", &Game::isLogging, &g_game);
    g_lua.bindSingletonFunction(table, "isDead", &Game::isDead, &g_game);
    // False once the target has been removed from the game, even while the session still holds a
    // pointer to it, so this says more than a test for a target alone.
    g_lua.bindSingletonFunction(table, "isAttacking", &Game::isAttacking, &g_game);
    g_lua.bindSingletonFunction(table, "isFollowing", &Game::isFollowing, &g_game);
    g_lua.bindSingletonFunction(table, "isConnectionOk", &Game::isConnectionOk, &g_game);
    g_lua.bindSingletonFunction(table, "getPing", &Game::getPing, &g_game);
    // The spelling of the name is part of what scripts call, here and in the row below; it has to
    // match them letter for letter.
    g_lua.bindSingletonFunction(table, "getRecivedPacketsCount", &Game::getRecivedPacketsCount, &g_game);
    g_lua.bindSingletonFunction(table, "getRecivedPacketsSize", &Game::getRecivedPacketsSize, &g_game);
    g_lua.bindSingletonFunction(table, "getContainer", &Game::getContainer, &g_game);
    g_lua.bindSingletonFunction(table, "getContainers", &Game::getContainers, &g_game);
    g_lua.bindSingletonFunction(table, "getVips", &Game::getVips, &g_game);
    g_lua.bindSingletonFunction(table, "getAttackingCreature", &Game::getAttackingCreature, &g_game);
    g_lua.bindSingletonFunction(table, "getFollowingCreature", &Game::getFollowingCreature, &g_game);
    g_lua.bindSingletonFunction(table, "getServerBeat", &Game::getServerBeat, &g_game);
    // The session can be without a player: attack, follow and processInventoryChange test the
    // pointer before they use it, and scripts have to do the same.
    g_lua.bindSingletonFunction(table, "getLocalPlayer", &Game::getLocalPlayer, &g_game);
    g_lua.bindSingletonFunction(table, "getProtocolGame", &Game::getProtocolGame, &g_game);
    // The version steers what the actions send. From kLookCreatureVersion on, a look from the
    // battle list names the creature by id, and below kCreatureSequenceVersion attack and follow
    // send a running count instead of a creature id.
    g_lua.bindSingletonFunction(table, "getProtocolVersion", &Game::getProtocolVersion, &g_game);
    g_lua.bindSingletonFunction(table, "setProtocolVersion", &Game::setProtocolVersion, &g_game);
    g_lua.bindSingletonFunction(table, "getClientVersion", &Game::getClientVersion, &g_game);
    g_lua.bindSingletonFunction(table, "setClientVersion", &Game::setClientVersion, &g_game);
    g_lua.bindSingletonFunction(table, "setCustomOs", &Game::setCustomOs, &g_game);
    g_lua.bindSingletonFunction(table, "getOs", &Game::getOs, &g_game);
    g_lua.bindSingletonFunction(table, "getCharacterName", &Game::getCharacterName, &g_game);
    g_lua.bindSingletonFunction(table, "getWorldName", &Game::getWorldName, &g_game);
    g_lua.bindSingletonFunction(table, "getGMActions", &Game::getGMActions, &g_game);
    // This row and the three below bind the checked helpers, not the methods of Game. Bound
    // directly, a number would be narrowed to the method's own parameter type before any range
    // check.
    g_lua.bindSingletonFunction(table, "getFeature", getFeature);
    g_lua.bindSingletonFunction(table, "setFeature", setFeature);
    g_lua.bindSingletonFunction(table, "enableFeature", enableFeature);
    g_lua.bindSingletonFunction(table, "disableFeature", disableFeature);
    g_lua.bindSingletonFunction(table, "isGM", &Game::isGM, &g_game);
    // Dialogs, fields, container pages, the store and the market.
    g_lua.bindSingletonFunction(table, "answerModalDialog", &Game::answerModalDialog, &g_game);
    g_lua.bindSingletonFunction(table, "browseField", &Game::browseField, &g_game);
    g_lua.bindSingletonFunction(table, "seekInContainer", &Game::seekInContainer, &g_game);
    g_lua.bindSingletonFunction(table, "buyStoreOffer", &Game::buyStoreOffer, &g_game);
    g_lua.bindSingletonFunction(table, "sendRequestStoreSearch", &Game::sendRequestStoreSearch, &g_game);
    g_lua.bindSingletonFunction(table, "sendRequestStoreOfferById", &Game::sendRequestStoreOfferById, &g_game);
    g_lua.bindSingletonFunction(table, "sendRequestStorePremiumBoost", &Game::sendRequestStorePremiumBoost, &g_game);
    g_lua.bindSingletonFunction(table, "sendRequestUsefulThings", &Game::sendRequestUsefulThings, &g_game);
    g_lua.bindSingletonFunction(table, "sendRequestStoreHome", &Game::sendRequestStoreHome, &g_game);
    g_lua.bindSingletonFunction(table, "requestTransactionHistory", &Game::requestTransactionHistory, &g_game);
    g_lua.bindSingletonFunction(table, "requestStoreOffers", &Game::requestStoreOffers, &g_game);
    g_lua.bindSingletonFunction(table, "openStore", &Game::openStore, &g_game);
    // The script name stays transferCoins although the function behind it is the wrapper. An
    // amount out of range throws before the session is called, so no transfer of a cut amount can
    // go out.
    g_lua.bindSingletonFunction(table, "transferCoins", transferWholeCoins);
    g_lua.bindSingletonFunction(table, "openTransactionHistory", &Game::openTransactionHistory, &g_game);
    g_lua.bindSingletonFunction(table, "leaveMarket", &Game::leaveMarket, &g_game);
    g_lua.bindSingletonFunction(table, "browseMarket", &Game::browseMarket, &g_game);
    g_lua.bindSingletonFunction(table, "createMarketOffer", &Game::createMarketOffer, &g_game);
    g_lua.bindSingletonFunction(table, "cancelMarketOffer", &Game::cancelMarketOffer, &g_game);
    g_lua.bindSingletonFunction(table, "acceptMarketOffer", &Game::acceptMarketOffer, &g_game);
    // Prey, the forge, spell aim, imbuing and weapon proficiency.
    g_lua.bindSingletonFunction(table, "preyAction", &Game::preyAction, &g_game);
    g_lua.bindSingletonFunction(table, "preyRequest", &Game::preyRequest, &g_game);
    // A second script name for the method of the row above, so a change to preyRequest reaches
    // callers of both names.
    g_lua.bindSingletonFunction(table, "openPortableForgeRequest", &Game::preyRequest, &g_game);
    // Goes through the wrapper so that the second tier and the option keep their numbers; a method
    // with bool parameters there would turn a tier of 3 into 1.
    g_lua.bindSingletonFunction(table, "forgeRequest", forgeRequest);
    g_lua.bindSingletonFunction(table, "sendForgeBrowseHistoryRequest", &Game::sendForgeBrowseHistoryRequest, &g_game);
    // Bound to the wrapper for the sake of the aim, which a script may give as true, false or a
    // number.
    g_lua.bindSingletonFunction(table, "sendSelectSpellAim", sendSelectSpellAim);
    g_lua.bindSingletonFunction(table, "applyImbuement", &Game::applyImbuement, &g_game);
    g_lua.bindSingletonFunction(table, "clearImbuement", &Game::clearImbuement, &g_game);
    g_lua.bindSingletonFunction(table, "closeImbuingWindow", &Game::closeImbuingWindow, &g_game);
    g_lua.bindSingletonFunction(table, "selectImbuementItem", &Game::selectImbuementItem, &g_game);
    g_lua.bindSingletonFunction(table, "selectImbuementScroll", &Game::selectImbuementScroll, &g_game);
    g_lua.bindSingletonFunction(table, "sendWeaponProficiencyAction", &Game::sendWeaponProficiencyAction, &g_game);
    g_lua.bindSingletonFunction(table, "sendWeaponProficiencyApply", &Game::sendWeaponProficiencyApply, &g_game);
    g_lua.bindSingletonFunction(table, "sendWeaponProficiencySlotAction", &Game::sendWeaponProficiencySlotAction, &g_game);
    g_lua.bindSingletonFunction(table, "isUsingProtobuf", &Game::isUsingProtobuf, &g_game);
    g_lua.bindSingletonFunction(table, "enableTileThingLuaCallback", &Game::enableTileThingLuaCallback, &g_game);
    g_lua.bindSingletonFunction(table, "isTileThingLuaCallbackEnabled", &Game::isTileThingLuaCallbackEnabled, &g_game);
    // The supply stash, quick loot, teleport and inspection.
    g_lua.bindSingletonFunction(table, "stashWithdraw", &Game::stashWithdraw, &g_game);
    g_lua.bindSingletonFunction(table, "stashStowItem", &Game::stashStowItem, &g_game);
    g_lua.bindSingletonFunction(table, "requestHighscore", &Game::requestHighscore, &g_game);
    g_lua.bindSingletonFunction(table, "imbuementDurations", &Game::imbuementDurations, &g_game);
    g_lua.bindSingletonFunction(table, "openWheelOfDestiny", &Game::openWheelOfDestiny, &g_game);
    g_lua.bindSingletonFunction(table, "applyWheelOfDestiny", &Game::applyWheelOfDestiny, &g_game);
    g_lua.bindSingletonFunction(table, "requestBless", &Game::requestBless, &g_game);
    g_lua.bindSingletonFunction(table, "sendQuickLoot", &Game::sendQuickLoot, &g_game);
    g_lua.bindSingletonFunction(table, "requestQuickLootBlackWhiteList", &Game::requestQuickLootBlackWhiteList, &g_game);
    g_lua.bindSingletonFunction(table, "openContainerQuickLoot", &Game::openContainerQuickLoot, &g_game);
    g_lua.bindSingletonFunction(table, "sendGmTeleport", &Game::sendGmTeleport, &g_game);
    g_lua.bindSingletonFunction(table, "inspectionNormalObject", &Game::inspectionNormalObject, &g_game);
    g_lua.bindSingletonFunction(table, "inspectionObject", &Game::inspectionObject, &g_game);
    g_lua.bindSingletonFunction(table, "inspectCharacter", &Game::inspectCharacter, &g_game);
    g_lua.bindSingletonFunction(table, "inspectPlayer", &Game::inspectPlayer, &g_game);
    // The bestiary, the cyclopedia, the bosstiary, the reward wall, the
    // quest tracker and the wheel.
    g_lua.bindSingletonFunction(table, "requestBestiary", &Game::requestBestiary, &g_game);
    g_lua.bindSingletonFunction(table, "requestBestiaryOverview", &Game::requestBestiaryOverview, &g_game);
    g_lua.bindSingletonFunction(table, "requestBestiarySearch", &Game::requestBestiarySearch, &g_game);
    // Begins with a capital, unlike its neighbours. Lua names are case-sensitive, so scripts must
    // write it exactly so.
    g_lua.bindSingletonFunction(table, "BuyCharmRune", &Game::BuyCharmRune, &g_game);
    g_lua.bindSingletonFunction(table, "requestCharacterInfo", &Game::requestCharacterInfo, &g_game);
    g_lua.bindSingletonFunction(table, "requestSelectCharacterTitle", &Game::requestSelectCharacterTitle, &g_game);
    g_lua.bindSingletonFunction(table, "requestBosstiaryInfo", &Game::requestBosstiaryInfo, &g_game);
    g_lua.bindSingletonFunction(table, "requestBossSlootInfo", &Game::requestBossSlootInfo, &g_game);
    g_lua.bindSingletonFunction(table, "requestBossSlotAction", &Game::requestBossSlotAction, &g_game);
    g_lua.bindSingletonFunction(table, "sendStatusTrackerBestiary", &Game::sendStatusTrackerBestiary, &g_game);
    g_lua.bindSingletonFunction(table, "sendCyclopediaHouseAuction", &Game::sendCyclopediaHouseAuction, &g_game);
    g_lua.bindSingletonFunction(table, "getWalkMaxSteps", &Game::getWalkMaxSteps, &g_game);
    g_lua.bindSingletonFunction(table, "setWalkMaxSteps", &Game::setWalkMaxSteps, &g_game);
    g_lua.bindSingletonFunction(table, "sendOpenRewardWall", &Game::sendOpenRewardWall, &g_game);
    g_lua.bindSingletonFunction(table, "requestOpenRewardHistory", &Game::requestOpenRewardHistory, &g_game);
    g_lua.bindSingletonFunction(table, "requestGetRewardDaily", &Game::requestGetRewardDaily, &g_game);
    // Uses the wrapper, so older calls with true or false and newer ones with numbers both reach
    // the session as bytes.
    g_lua.bindSingletonFunction(table, "sendRequestTrackerQuestLog", sendRequestTrackerQuestLog);
    // This name and openWheelOfDestiny lead to separate methods, as do sendApplyWheelPoints and
    // applyWheelOfDestiny. A change made behind one name does not by itself reach the other.
    g_lua.bindSingletonFunction(table, "openWheel", &Game::openWheel, &g_game);
    g_lua.bindSingletonFunction(table, "sendApplyWheelPoints", &Game::sendApplyWheelPoints, &g_game);
    g_lua.bindSingletonFunction(table, "gemAction", &Game::gemAction, &g_game);
}
