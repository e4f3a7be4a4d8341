#pragma once

// The client messages of the character's progression requests: prey, the
// forge, spell aim, exiva options, imbuing, weapon proficiency, the wheel of
// destiny and its gems, highscores, blessings, the bestiary and charms, the
// cyclopedia and house auctions, the bosstiary, the reward wall and daily
// reward, and the quest tracker. Each is a fresh message, its opcode first
// and its fields after it in order (integers little-endian, strings with a
// 16-bit length, positions as ProtocolGame::addPosition writes them); the
// protocol sends it framed. A list goes as its elements alone unless the
// message counts it, and then the count is always the number of elements
// written. Fields that depend on the game version read it from the session
// when the message is made.
//
// A list or a value that does not fit its field gives no message: null
// (see clientmessage.h).

#include <framework/net/declarations.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class Position;

namespace ProgressionRequests {

// Actions 2 and 5 name a one-byte option, action 4 a 16-bit one, the others
// none.
OutputMessagePtr preyAction(uint8_t slot, uint8_t action, uint16_t option);
// Also the portable forge's request.
OutputMessagePtr preyRequest();
// Actions 0 and 1 name the two items and the options.
OutputMessagePtr forgeRequest(
    uint8_t action, bool flag, uint16_t firstId, uint8_t firstTier, uint16_t secondId, uint8_t secondTier, uint8_t option);
OutputMessagePtr forgeBrowseHistoryRequest(uint8_t page);
// 1 to 255 spells, each with the same aim.
OutputMessagePtr selectSpellAim(const std::vector<uint16_t>& spellIds, uint8_t aim);
// Each name list counted in 16 bits.
OutputMessagePtr exivaOptions(const std::array<uint8_t, 6>& options, const std::array<std::vector<std::string>, 4>& nameLists);

// Imbuing. The flag of an application only below client version 1510.
OutputMessagePtr applyImbuement(uint8_t slot, uint32_t imbuementId, bool flag);
OutputMessagePtr clearImbuement(uint8_t slot);
OutputMessagePtr closeImbuingWindow();
OutputMessagePtr selectImbuementItem(uint16_t itemId, const Position& position, uint8_t stackPos);
OutputMessagePtr selectImbuementScroll();
OutputMessagePtr imbuementDurations(bool flag);

// Weapon proficiency: three forms of one opcode, told apart by their first
// byte. Actions 0 and 2 name the id; the apply form (3) counts its pairs
// in one byte, as many as the shorter list has; slot action 8 names an
// extra byte.
OutputMessagePtr weaponProficiencyAction(uint8_t action, uint16_t id);
OutputMessagePtr weaponProficiencyApply(uint16_t id, const std::vector<uint8_t>& first, const std::vector<uint8_t>& second);
OutputMessagePtr weaponProficiencySlotAction(uint8_t action, uint16_t id, uint8_t first, uint8_t second, uint8_t extra);

// The wheel of destiny: two layouts of one opcode. A gem is 0 for none, or
// 1 and its id.
OutputMessagePtr openWheel(uint32_t playerId);
OutputMessagePtr applyWheel(const std::vector<uint16_t>& points, const std::vector<uint16_t>& gems);
// Exactly 36 slots (0 for missing points, extra ones left out), the green,
// red, acqua and purple gems, and a closing 0. Traced at debug level.
OutputMessagePtr applyWheelPoints(
    const std::vector<uint16_t>& points, uint16_t greenGem, uint16_t redGem, uint16_t acquaGem, uint16_t purpleGem);
// Action 4 names the position.
OutputMessagePtr gemAction(uint8_t action, uint8_t param, uint8_t pos);

// Highscores (action 0 names the page), blessings, the bestiary and charms.
OutputMessagePtr highscoreInfo(uint8_t action, uint8_t firstOption, uint32_t number, std::string_view text, uint8_t secondOption,
    uint8_t thirdOption, uint16_t page, uint8_t count);
OutputMessagePtr requestBless();
OutputMessagePtr bestiaryRequest();
// A search names its race ids (counted in 16 bits), a page its category.
OutputMessagePtr bestiaryOverview(std::string_view category, bool search, const std::vector<uint16_t>& raceIds);
OutputMessagePtr bestiarySearch(uint16_t raceId);
OutputMessagePtr buyCharmRune(uint8_t action, uint8_t charmId, uint16_t raceId);
// The race id is 32-bit with feature 97.
OutputMessagePtr statusTrackerBestiary(uint16_t raceId, bool flag);

// The cyclopedia: types 3 and 4 of the character info name a count and a
// page; house auctions types 0 to 7 their fields, above 7 none.
OutputMessagePtr cyclopediaCharacterInfo(uint32_t playerId, uint8_t type, uint16_t count, uint16_t page);
OutputMessagePtr cyclopediaTitle(uint8_t titleId);
OutputMessagePtr cyclopediaHouseAuction(
    uint8_t type, uint32_t firstNumber, uint32_t secondNumber, uint64_t bigNumber, std::string_view text);

// The bosstiary, the reward wall and daily reward, the quest tracker.
OutputMessagePtr bosstiaryInfo();
OutputMessagePtr bossSlotInfo();
OutputMessagePtr bossSlotAction(uint8_t action, uint32_t raceId);
OutputMessagePtr openRewardWall();
OutputMessagePtr openRewardHistory();
// The items in ascending id, counted in one byte: more than 255 are
// refused, since a part of the choice would claim other items.
OutputMessagePtr getRewardDaily(uint8_t flag, const std::map<uint16_t, uint8_t>& items);
// The first 255 quest ids, counted; from client version 1410 three bytes
// more.
OutputMessagePtr requestTrackerQuestLog(const std::vector<uint16_t>& questIds, uint8_t a, uint8_t b, uint8_t c);

}
