// The character's progression windows: prey, the forge, spell aim, exiva
// options, imbuing, weapon proficiency, the wheel of destiny and its gems,
// highscores, blessings, the bestiary and charms, the cyclopedia and house
// auctions, the bosstiary, the reward wall and daily reward, and the quest
// tracker. None changes the session; the answers come as messages.

#include "game.h"

#include <framework/core/logger.h>

namespace {

// A spell-aim message counts its spells in one byte, and says nothing
// without one.
constexpr size_t kMaxSpellAimIds = 255;

}

void Game::preyAction(uint8_t slot, uint8_t action, uint16_t option)
{
    // Slot, action and option go out as given; no range is checked on this side.
    if (canPerformGameAction())
        m_protocol->sendPreyAction(slot, action, option);
}

void Game::preyRequest()
{
    if (canPerformGameAction())
        m_protocol->sendPreyRequest();
}

void Game::forgeRequest(
    uint8_t action, bool flag, uint16_t firstId, uint8_t firstTier, uint16_t secondId, uint8_t secondTier, uint8_t option)
{
    // The ids and tiers travel as two pairs, first id with first tier, then second id with second
    // tier. Integer types convert silently, so a swapped id and tier would compile and cut the id
    // to one byte.
    if (canPerformGameAction())
        m_protocol->sendForgeRequest(action, flag, firstId, firstTier, secondId, secondTier, option);
}

void Game::sendForgeBrowseHistoryRequest(uint8_t page)
{
    if (canPerformGameAction())
        m_protocol->sendForgeBrowseHistoryRequest(page);
}

// Aiming is set up before the game starts and stays while the player is
// dead, so the connection is all it needs.
void Game::sendSelectSpellAim(const std::vector<uint16_t>& spellIds, uint8_t aim)
{
    // The null test has to come first, since isConnected is called through the pointer. The size
    // must lie between 1 and 255: a list of 256 ids is dropped whole, not shortened, and the
    // caller is not told.
    if (m_protocol && m_protocol->isConnected() && !spellIds.empty() && spellIds.size() <= kMaxSpellAimIds)
        m_protocol->sendSelectSpellAim(spellIds, aim);
}

void Game::sendExivaOptions(const std::array<uint8_t, 6>& options, const std::array<std::vector<std::string>, 4>& nameLists)
{
    // Two gates apply: the usual game state and m_canExivaOptions. While either is false, the
    // choices are dropped silently. The fixed arrays make the compiler hold callers to exactly six
    // options and four name lists.
    if (canPerformGameAction() && m_canExivaOptions)
        m_protocol->sendExivaOptions(options, nameLists);
}

void Game::applyImbuement(uint8_t slot, uint32_t imbuementId, bool flag)
{
    if (canPerformGameAction())
        m_protocol->sendApplyImbuement(slot, imbuementId, flag);
}

void Game::clearImbuement(uint8_t slot)
{
    if (canPerformGameAction())
        m_protocol->sendClearImbuement(slot);
}

void Game::closeImbuingWindow()
{
    // Closing is a message of its own, so a script that merely hides its window tells the server
    // nothing; it has to call this too.
    if (canPerformGameAction())
        m_protocol->sendCloseImbuingWindow();
}

void Game::selectImbuementItem(uint16_t itemId, const Position& position, uint8_t stackPos)
{
    if (canPerformGameAction())
        m_protocol->sendSelectImbuementItem(itemId, position, stackPos);
}

void Game::selectImbuementScroll()
{
    if (canPerformGameAction())
        m_protocol->sendSelectImbuementScroll();
}

void Game::imbuementDurations(bool flag)
{
    if (canPerformGameAction())
        m_protocol->sendImbuementDurations(flag);
}

void Game::sendWeaponProficiencyAction(uint8_t action, uint16_t id)
{
    if (canPerformGameAction())
        m_protocol->sendWeaponProficiencyAction(action, id);
}

void Game::sendWeaponProficiencyApply(uint16_t id, const std::vector<uint8_t>& first, const std::vector<uint8_t>& second)
{
    // The two lists are separate arguments of the same type, and their lengths are not compared
    // here. Their order must be kept, as the compiler cannot notice a swap.
    if (canPerformGameAction())
        m_protocol->sendWeaponProficiencyApply(id, first, second);
}

void Game::sendWeaponProficiencySlotAction(uint8_t action, uint16_t id, uint8_t first, uint8_t second, uint8_t extra)
{
    if (canPerformGameAction())
        m_protocol->sendWeaponProficiencySlotAction(action, id, first, second, extra);
}

void Game::requestHighscore(uint8_t action, uint8_t firstOption, uint32_t number, const std::string& text, uint8_t secondOption,
    uint8_t thirdOption, uint16_t page, uint8_t count)
{
    // Eight values go through in the declared order. The page has 16 bits and the count 8, so a
    // count above 255 would already have been cut when this method was called.
    if (canPerformGameAction())
        m_protocol->sendHighscoreInfo(action, firstOption, number, text, secondOption, thirdOption, page, count);
}

void Game::openWheelOfDestiny(uint32_t playerId)
{
    // Player id 0 ends the call before anything is logged or sent. openWheel sends the same
    // message without that test.
    if (!canPerformGameAction() || playerId == 0)
        return;
    g_logger.info("Sending Wheel of Destiny request for player ID {}", playerId);
    m_protocol->sendOpenWheel(playerId);
}

void Game::openWheel(uint32_t playerId)
{
    // Sends any id, 0 included, and writes no log line, so the choice between this and
    // openWheelOfDestiny decides whether a 0 reaches the server.
    if (canPerformGameAction())
        m_protocol->sendOpenWheel(playerId);
}

void Game::applyWheelOfDestiny(const std::vector<uint16_t>& points, const std::vector<uint16_t>& gems)
{
    // Takes the gems as a list of any length, while sendApplyWheelPoints takes exactly four values
    // and uses a different protocol call. The two are not interchangeable.
    if (canPerformGameAction())
        m_protocol->sendApplyWheel(points, gems);
}

void Game::sendApplyWheelPoints(
    const std::vector<uint16_t>& points, uint16_t greenGem, uint16_t redGem, uint16_t acquaGem, uint16_t purpleGem)
{
    // The order green, red, acqua, purple is the only thing that tells the gems apart, since all
    // four are plain 16-bit numbers.
    if (canPerformGameAction())
        m_protocol->sendApplyWheelPoints(points, greenGem, redGem, acquaGem, purpleGem);
}

void Game::gemAction(uint8_t action, uint8_t param, uint8_t pos)
{
    if (!canPerformGameAction())
        return;
    m_protocol->sendGemAction(action, param, pos);
    // Written once the protocol call has returned, so the line shows that the request was handed
    // over, not that the server accepted it.
    g_logger.debug("[Client Gem Action] sendWheelGemAction sent successfully -> actionType={} param={} pos={}", action, param, pos);
}

void Game::requestBless()
{
    if (canPerformGameAction())
        m_protocol->sendRequestBless();
}

void Game::requestBestiary()
{
    if (canPerformGameAction())
        m_protocol->sendBestiaryRequest();
}

void Game::requestBestiaryOverview(const std::string& category, bool search, const std::vector<uint16_t>& raceIds)
{
    // Category, search flag and race ids are all passed on whatever the flag says; no choice
    // between them is made here.
    if (canPerformGameAction())
        m_protocol->sendBestiaryOverview(category, search, raceIds);
}

void Game::requestBestiarySearch(uint16_t raceId)
{
    if (canPerformGameAction())
        m_protocol->sendBestiarySearch(raceId);
}

void Game::BuyCharmRune(uint8_t action, uint8_t charmId, uint16_t raceId)
{
    if (canPerformGameAction())
        m_protocol->sendBuyCharmRune(action, charmId, raceId);
}

void Game::sendStatusTrackerBestiary(uint16_t raceId, bool flag)
{
    if (canPerformGameAction())
        m_protocol->sendStatusTrackerBestiary(raceId, flag);
}

void Game::requestCharacterInfo(uint32_t playerId, uint8_t type, uint16_t count, uint16_t page)
{
    // The count comes before the page here, the reverse of requestTransactionHistory, and both are
    // 16 bits wide, so a swap would go unnoticed.
    if (canPerformGameAction())
        m_protocol->sendCyclopediaCharacterInfo(playerId, type, count, page);
}

void Game::requestSelectCharacterTitle(uint8_t titleId)
{
    if (canPerformGameAction())
        m_protocol->sendCyclopediaTitle(titleId);
}

void Game::sendCyclopediaHouseAuction(
    uint8_t type, uint32_t firstNumber, uint32_t secondNumber, uint64_t bigNumber, const std::string& text)
{
    // Only bigNumber has 64 bits. A value above 4294967295 would be cut if it were passed as one
    // of the other two numbers.
    if (canPerformGameAction())
        m_protocol->sendCyclopediaHouseAuction(type, firstNumber, secondNumber, bigNumber, text);
}

void Game::requestBosstiaryInfo()
{
    if (canPerformGameAction())
        m_protocol->sendBosstiaryInfo();
}

void Game::requestBossSlootInfo()
{
    if (canPerformGameAction())
        m_protocol->sendBossSlotInfo();
}

void Game::requestBossSlotAction(uint8_t action, uint32_t raceId)
{
    // The race id is 32 bits wide here, while the bestiary requests take 16.
    if (canPerformGameAction())
        m_protocol->sendBossSlotAction(action, raceId);
}

void Game::sendOpenRewardWall()
{
    if (canPerformGameAction())
        m_protocol->sendOpenRewardWall();
}

void Game::requestOpenRewardHistory()
{
    if (canPerformGameAction())
        m_protocol->sendOpenRewardHistory();
}

void Game::requestGetRewardDaily(uint8_t flag, const std::map<uint16_t, uint8_t>& items)
{
    // The map holds one count per item id, in ascending order of id. Picking the same item twice
    // must therefore be added up by the caller, and a count cannot exceed 255.
    if (canPerformGameAction())
        m_protocol->sendGetRewardDaily(flag, items);
}

void Game::sendRequestTrackerQuestLog(const std::vector<uint16_t>& questIds, uint8_t a, uint8_t b, uint8_t c)
{
    // An empty list is sent too, and no upper size is tested here, unlike the spell-aim request.
    // The three bytes after the list share one type and must keep their order.
    if (canPerformGameAction())
        m_protocol->sendRequestTrackerQuestLog(questIds, a, b, c);
}
