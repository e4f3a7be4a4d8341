/*
 * Builds the outgoing messages for character progression, one free function per request, and
 * leaves the sending to the caller. A builder whose list or value could overflow its field checks
 * that first and returns null before a message exists; then it takes a message started with its
 * opcode and appends the fields in wire order. Nothing is kept between calls, but some layouts
 * depend on g_game's client version or a feature, so the session must be set up before those
 * builders run.
 */
#include "progressionrequests.h"

#include "clientmessage.h"
#include "protocolgame.h"

#include <client/game/game.h>
#include <framework/core/logger.h>
#include <framework/core/position.h>
#include <framework/net/outputmessage.h>

#include <fmt/format.h>

#include <algorithm>
#include <iterator>

namespace {

// The underlying type is one byte because the value goes out as the message's first byte.
// ApplyWheel, ImbuementSelection and WeaponProficiency each serve more than one builder. The using
// enum below lets the builders name these without the type, so PreyAction is the opcode and
// preyAction the function.
enum class ProgressionOpcode : uint8_t {
    StatusTrackerBestiary = 0x2A,
    ImbuementDurations = 0x60,
    OpenWheel = 0x61,
    ApplyWheel = 0x62,
    CyclopediaTitle = 0x81,
    CyclopediaHouseAuction = 0xAD,
    BosstiaryInfo = 0xAE,
    BossSlotInfo = 0xAF,
    BossSlotAction = 0xB0,
    HighscoreInfo = 0xB1,
    ImbuementSelection = 0xB2,
    WeaponProficiency = 0xB3,
    ForgeRequest = 0xBF,
    ForgeBrowseHistory = 0xC0,
    SelectSpellAim = 0xC8,
    ExivaOptions = 0xCA,
    RequestBless = 0xCF,
    TrackerQuestLog = 0xD0,
    ApplyImbuement = 0xD5,
    ClearImbuement = 0xD6,
    CloseImbuingWindow = 0xD7,
    OpenRewardWall = 0xD8,
    OpenRewardHistory = 0xD9,
    GetRewardDaily = 0xDA,
    BestiaryRequest = 0xE1,
    BestiaryOverview = 0xE2,
    BestiarySearch = 0xE3,
    BuyCharmRune = 0xE4,
    CyclopediaCharacterInfo = 0xE5,
    GemAction = 0xE7,
    PreyAction = 0xEB,
    PreyRequest = 0xED,
};

// The first bytes of the imbuement selections and of the proficiency's
// apply form, and the cyclopedia's title choice.
constexpr uint8_t kSelectImbuementItem = 1;
constexpr uint8_t kSelectImbuementScroll = 2;
constexpr uint8_t kWeaponProficiencyApply = 3;
constexpr uint8_t kCyclopediaTitleChoice = 14;
// From this client version an imbuement's application has no flag.
constexpr uint16_t kImbuementWithoutFlagVersion = 1510;
// From this client version the quest tracker's request ends with three bytes.
constexpr uint16_t kTrackerQuestBytesVersion = 1410;
// The wheel's fixed layout holds this many slots.
constexpr size_t kWheelSlots = 36;

// Some requests are complete with this one byte, such as clearImbuement; others append to the
// message returned, so the byte stays directly behind the opcode.
OutputMessagePtr progressionByteMessage(ProgressionOpcode opcode, uint8_t value)
{
    OutputMessagePtr message = newClientMessage(opcode);
    message->addU8(value);
    return message;
}

// A gem of the wheel: 0 for none, else 1 and its id.
void addWheelGem(OutputMessage& message, uint16_t gemId)
{
    // Id 0 means no gem and takes one byte, 00; gem 300 takes three, 01 2C 01. The leading byte
    // tells the reader whether an id follows.
    if (gemId == 0) {
        message.addU8(0);
        return;
    }
    message.addU8(1);
    message.addU16(gemId);
}

// Writes two hex digits and a space per byte, the last one included, hence the three characters
// reserved for each: the bytes 62 and 00 give "62 00 ". The cast to uint8_t keeps bytes from 0x80
// up from being taken as negative where char is signed.
std::string upperHexBytes(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size() * 3);
    for (const char byte : bytes)
        fmt::format_to(std::back_inserter(text), "{:02X} ", static_cast<uint8_t>(byte));
    return text;
}

}

namespace ProgressionRequests {

using enum ProgressionOpcode;

OutputMessagePtr preyAction(uint8_t slot, uint8_t action, uint16_t option)
{
    // Decides both the check and the width, so the two can't disagree. Option 300 is refused for
    // actions 2 and 5, goes out as 2C 01 for action 4, and is ignored for the rest.
    const bool byteOption = action == 2 || action == 5;
    if (byteOption && !fitsField<uint8_t>("ProtocolGame::sendPreyAction", "option", option))
        return nullptr;
    OutputMessagePtr message = newClientMessage(PreyAction);
    message->addU8(slot);
    message->addU8(action);
    if (byteOption)
        message->addU8(static_cast<uint8_t>(option));
    else if (action == 4)
        message->addU16(option);
    return message;
}

OutputMessagePtr preyRequest()
{
    return newClientMessage(PreyRequest);
}

OutputMessagePtr forgeRequest(
    uint8_t action, bool flag, uint16_t firstId, uint8_t firstTier, uint16_t secondId, uint8_t secondTier, uint8_t option)
{
    OutputMessagePtr message = newClientMessage(ForgeRequest);
    message->addU8(action);
    // Actions 0 and 1 put nine bytes after the opcode (1+1+2+1+2+1+1); others send the action byte
    // alone and the remaining arguments are dropped.
    if (action == 0 || action == 1) {
        message->addU8(flag ? 1 : 0);
        message->addU16(firstId);
        message->addU8(firstTier);
        message->addU16(secondId);
        message->addU8(secondTier);
        message->addU8(option);
    }
    return message;
}

OutputMessagePtr forgeBrowseHistoryRequest(uint8_t page)
{
    return progressionByteMessage(ForgeBrowseHistory, page);
}

OutputMessagePtr selectSpellAim(const std::vector<uint16_t>& spellIds, uint8_t aim)
{
    // An empty list is refused just like one of 256. With the count checked here, the cast below
    // loses nothing; three spells give the count 3 and then three groups of an id and the same
    // aim.
    if (spellIds.empty() || !fitsField<uint8_t>("ProtocolGame::sendSelectSpellAim", "list of spells", spellIds.size()))
        return nullptr;
    OutputMessagePtr message = newClientMessage(SelectSpellAim);
    message->addU8(static_cast<uint8_t>(spellIds.size()));
    for (const uint16_t spellId : spellIds) {
        message->addU16(spellId);
        message->addU8(aim);
    }
    return message;
}

OutputMessagePtr exivaOptions(const std::array<uint8_t, 6>& options, const std::array<std::vector<std::string>, 4>& nameLists)
{
    // The four lists are checked before the message is made, so one list too long refuses the
    // whole request, not just its own part.
    for (const std::vector<std::string>& names : nameLists) {
        if (!fitsField<uint16_t>("ProtocolGame::sendExivaOptions", "list of names", names.size()))
            return nullptr;
    }
    OutputMessagePtr message = newClientMessage(ExivaOptions);
    for (const uint8_t option : options)
        message->addU8(option);
    for (const std::vector<std::string>& names : nameLists) {
        message->addU16(static_cast<uint16_t>(names.size()));
        for (const std::string& name : names)
            message->addString(name);
    }
    return message;
}

OutputMessagePtr applyImbuement(uint8_t slot, uint32_t imbuementId, bool flag)
{
    OutputMessagePtr message = newClientMessage(ApplyImbuement);
    message->addU8(slot);
    message->addU32(imbuementId);
    if (g_game.getClientVersion() < kImbuementWithoutFlagVersion)
        message->addU8(flag ? 1 : 0);
    return message;
}

OutputMessagePtr clearImbuement(uint8_t slot)
{
    return progressionByteMessage(ClearImbuement, slot);
}

OutputMessagePtr closeImbuingWindow()
{
    return newClientMessage(CloseImbuingWindow);
}

OutputMessagePtr selectImbuementItem(uint16_t itemId, const Position& position, uint8_t stackPos)
{
    OutputMessagePtr message = progressionByteMessage(ImbuementSelection, kSelectImbuementItem);
    // The wire order is position, item id, stack position, which is not the order of the
    // parameters.
    ProtocolGame::addPosition(*message, position);
    message->addU16(itemId);
    message->addU8(stackPos);
    return message;
}

OutputMessagePtr selectImbuementScroll()
{
    return progressionByteMessage(ImbuementSelection, kSelectImbuementScroll);
}

OutputMessagePtr imbuementDurations(bool flag)
{
    return progressionByteMessage(ImbuementDurations, flag ? 1 : 0);
}

OutputMessagePtr weaponProficiencyAction(uint8_t action, uint16_t id)
{
    OutputMessagePtr message = progressionByteMessage(WeaponProficiency, action);
    // Action 1, for example, goes out as the action byte alone and its id is dropped. Action 3 has
    // a longer body and belongs to weaponProficiencyApply.
    if (action == 0 || action == 2)
        message->addU16(id);
    return message;
}

OutputMessagePtr weaponProficiencyApply(uint16_t id, const std::vector<uint8_t>& first, const std::vector<uint8_t>& second)
{
    // Both lists are read at the same index, so the shorter one sets the count: 3 and 2 entries
    // give 2 pairs and the third entry is left out. The limit of 255 applies to this count, so one
    // list may be longer than that.
    const size_t pairs = std::min(first.size(), second.size());
    if (!fitsField<uint8_t>("ProtocolGame::sendWeaponProficiencyApply", "count of pairs", pairs))
        return nullptr;
    OutputMessagePtr message = progressionByteMessage(WeaponProficiency, kWeaponProficiencyApply);
    message->addU16(id);
    message->addU8(static_cast<uint8_t>(pairs));
    for (size_t pair = 0; pair < pairs; ++pair) {
        message->addU8(first[pair]);
        message->addU8(second[pair]);
    }
    return message;
}

OutputMessagePtr weaponProficiencySlotAction(uint8_t action, uint16_t id, uint8_t first, uint8_t second, uint8_t extra)
{
    OutputMessagePtr message = progressionByteMessage(WeaponProficiency, action);
    message->addU16(id);
    message->addU8(first);
    message->addU8(second);
    if (action == 8)
        message->addU8(extra);
    return message;
}

OutputMessagePtr openWheel(uint32_t playerId)
{
    OutputMessagePtr message = newClientMessage(OpenWheel);
    message->addU32(playerId);
    return message;
}

OutputMessagePtr applyWheel(const std::vector<uint16_t>& points, const std::vector<uint16_t>& gems)
{
    OutputMessagePtr message = newClientMessage(ApplyWheel);
    // Neither list has a count ahead of it, so the reader must know both lengths beforehand and
    // the caller must pass exactly the points and gems expected. Nothing is filled up, cut or
    // refused here.
    for (const uint16_t point : points)
        message->addU16(point);
    for (const uint16_t gemId : gems)
        addWheelGem(*message, gemId);
    return message;
}

OutputMessagePtr applyWheelPoints(
    const std::vector<uint16_t>& points, uint16_t greenGem, uint16_t redGem, uint16_t acquaGem, uint16_t purpleGem)
{
    g_logger.debug("ProtocolGame::sendApplyWheelPoints: building the wheel's 36 slots and four gems");
    OutputMessagePtr message = newClientMessage(ApplyWheel);
    for (size_t slot = 0; slot < kWheelSlots; ++slot) {
        // A list of 10 points fills slots 0 to 9 and the other 26 get 0; points from the 37th on
        // are not read. The test on the size keeps a short list from being read past its end.
        const uint16_t value = slot < points.size() ? points[slot] : 0;
        g_logger.debug("ProtocolGame::sendApplyWheelPoints: slot {:02}: {}", slot, value);
        message->addU16(value);
    }
    const std::pair<const char*, uint16_t> gems[] = {{"green", greenGem}, {"red", redGem}, {"acqua", acquaGem}, {"purple", purpleGem}};
    // On the wire a gem is known by its place, so the order green, red, acqua, purple is part of
    // the layout; the names serve the trace only.
    for (const auto& [colour, gemId] : gems) {
        g_logger.debug("ProtocolGame::sendApplyWheelPoints: {} gem: {} (id {})", colour, gemId != 0, gemId);
        addWheelGem(*message, gemId);
    }
    message->addU8(0);
    g_logger.debug("ProtocolGame::sendApplyWheelPoints: {} point values given; gems green {}, red {}, acqua {}, purple {}", points.size(),
        greenGem, redGem, acquaGem, purpleGem);
    g_logger.debug("ProtocolGame::sendApplyWheelPoints: sending");
    // Traced when the message is complete: opcode, 72 bytes of slots, four gems of one or three
    // bytes and the closing byte, so 78 bytes without gems and 86 with all four.
    const std::string_view bytes = message->getBuffer();
    g_logger.debug("ProtocolGame::sendApplyWheelPoints: {} bytes: {}", bytes.size(), upperHexBytes(bytes));
    return message;
}

OutputMessagePtr gemAction(uint8_t action, uint8_t param, uint8_t pos)
{
    OutputMessagePtr message = progressionByteMessage(GemAction, action);
    message->addU8(param);
    if (action == 4)
        message->addU8(pos);
    return message;
}

OutputMessagePtr highscoreInfo(uint8_t action, uint8_t firstOption, uint32_t number, std::string_view text, uint8_t secondOption,
    uint8_t thirdOption, uint16_t page, uint8_t count)
{
    OutputMessagePtr message = progressionByteMessage(HighscoreInfo, action);
    message->addU8(firstOption);
    message->addU32(number);
    message->addString(text);
    message->addU8(secondOption);
    message->addU8(thirdOption);
    if (action == 0)
        message->addU16(page);
    message->addU8(count);
    return message;
}

OutputMessagePtr requestBless()
{
    return newClientMessage(RequestBless);
}

OutputMessagePtr bestiaryRequest()
{
    return newClientMessage(BestiaryRequest);
}

OutputMessagePtr bestiaryOverview(std::string_view category, bool search, const std::vector<uint16_t>& raceIds)
{
    // The list matters to a search alone, so without one even an oversized list is no reason to
    // refuse.
    if (search && !fitsField<uint16_t>("ProtocolGame::sendBestiaryOverview", "list of races", raceIds.size()))
        return nullptr;
    OutputMessagePtr message = progressionByteMessage(BestiaryOverview, search ? 1 : 0);
    // The byte just written tells the reader which body follows: 0 a string, 1 a counted list. The
    // argument of the other body is ignored.
    if (!search) {
        message->addString(category);
        return message;
    }
    message->addU16(static_cast<uint16_t>(raceIds.size()));
    for (const uint16_t raceId : raceIds)
        message->addU16(raceId);
    return message;
}

OutputMessagePtr bestiarySearch(uint16_t raceId)
{
    OutputMessagePtr message = newClientMessage(BestiarySearch);
    message->addU16(raceId);
    return message;
}

OutputMessagePtr buyCharmRune(uint8_t action, uint8_t charmId, uint16_t raceId)
{
    OutputMessagePtr message = progressionByteMessage(BuyCharmRune, action);
    message->addU8(charmId);
    message->addU16(raceId);
    return message;
}

OutputMessagePtr statusTrackerBestiary(uint16_t raceId, bool flag)
{
    OutputMessagePtr message = newClientMessage(StatusTrackerBestiary);
    // The width has to follow the session's feature, or the flag behind it would be read from the
    // wrong place: race 5 is 05 00 00 00 with it and 05 00 without.
    if (g_game.getFeature(Zmb::GameWidePreyFields))
        message->addU32(raceId);
    else
        message->addU16(raceId);
    message->addU8(flag ? 1 : 0);
    return message;
}

OutputMessagePtr cyclopediaCharacterInfo(uint32_t playerId, uint8_t type, uint16_t count, uint16_t page)
{
    OutputMessagePtr message = newClientMessage(CyclopediaCharacterInfo);
    message->addU32(playerId);
    message->addU8(type);
    if (type == 3 || type == 4) {
        message->addU16(count);
        message->addU16(page);
    }
    return message;
}

OutputMessagePtr cyclopediaTitle(uint8_t titleId)
{
    OutputMessagePtr message = progressionByteMessage(CyclopediaTitle, kCyclopediaTitleChoice);
    message->addU8(titleId);
    return message;
}

OutputMessagePtr cyclopediaHouseAuction(
    uint8_t type, uint32_t firstNumber, uint32_t secondNumber, uint64_t bigNumber, std::string_view text)
{
    OutputMessagePtr message = progressionByteMessage(CyclopediaHouseAuction, type);
    // The type picks the fields and their order: type 1 is a 32-bit then a 64-bit number, while
    // type 3 has the text between its second number and the 64-bit one. A type above 7 is not
    // refused; its message ends with the type byte.
    switch (type) {
    case 0: message->addString(text); break;
    case 1:
        message->addU32(firstNumber);
        message->addU64(bigNumber);
        break;
    case 2:
        message->addU32(firstNumber);
        message->addU32(secondNumber);
        break;
    case 3:
        message->addU32(firstNumber);
        message->addU32(secondNumber);
        message->addString(text);
        message->addU64(bigNumber);
        break;
    case 4:
    case 5:
    case 6:
    case 7: message->addU32(firstNumber); break;
    default: break;
    }
    return message;
}

OutputMessagePtr bosstiaryInfo()
{
    return newClientMessage(BosstiaryInfo);
}

OutputMessagePtr bossSlotInfo()
{
    return newClientMessage(BossSlotInfo);
}

OutputMessagePtr bossSlotAction(uint8_t action, uint32_t raceId)
{
    OutputMessagePtr message = progressionByteMessage(BossSlotAction, action);
    message->addU32(raceId);
    return message;
}

OutputMessagePtr openRewardWall()
{
    return newClientMessage(OpenRewardWall);
}

OutputMessagePtr openRewardHistory()
{
    return newClientMessage(OpenRewardHistory);
}

OutputMessagePtr getRewardDaily(uint8_t flag, const std::map<uint16_t, uint8_t>& items)
{
    if (!fitsField<uint8_t>("ProtocolGame::sendGetRewardDaily", "count of items", items.size()))
        return nullptr;
    OutputMessagePtr message = progressionByteMessage(GetRewardDaily, flag);
    message->addU8(static_cast<uint8_t>(items.size()));
    // A map holds an id once and iterates in ascending order, so the same choice gives the same
    // bytes. Two of item 10 and one of item 20 go out as 0A 00 02 14 00 01.
    for (const auto& [itemId, count] : items) {
        message->addU16(itemId);
        message->addU8(count);
    }
    return message;
}

// An empty list is still sent, with count 0. Unlike getRewardDaily, this builder has no refusal.
OutputMessagePtr requestTrackerQuestLog(const std::vector<uint16_t>& questIds, uint8_t a, uint8_t b, uint8_t c)
{
    // The server reads as many ids as the count says: the ones past the
    // 255th stay unasked.
    const size_t sent = std::min<size_t>(questIds.size(), 255);
    OutputMessagePtr message = progressionByteMessage(TrackerQuestLog, static_cast<uint8_t>(sent));
    for (size_t index = 0; index < sent; ++index)
        message->addU16(questIds[index]);
    if (g_game.getClientVersion() >= kTrackerQuestBytesVersion) {
        message->addU8(a);
        message->addU8(b);
        message->addU8(c);
    }
    return message;
}

}
