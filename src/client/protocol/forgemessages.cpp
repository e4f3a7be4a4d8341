/*
 * Reads the forge's four server messages and hands each to the scripts as one callback. A parser
 * fills its records through the small read helpers and raises the callback last, so a message that
 * ends early throws before scripts see anything. No state is kept between messages, but the game's
 * features and client version decide which fields are present and how wide they are. The fields
 * carry no markers, so the reads must keep the wire's order: one wrong width shifts all that
 * follows.
 */
#include "forgemessages.h"

#include "forgedata.h"
#include "forgerecordpushes.h"
#include "gamecallbacks.h"
#include "opcodetable.h"

#include <client/game/game.h>
#include <framework/lua/luacontainercasts.h>
#include <framework/net/inputmessage.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace {

constexpr uint16_t kWideDustLimitsVersion = 1316;
// The bytes after the class prices that a server without the grades sends
// and the client skips: from 1316 the dust limits are words, and the
// convergence adds its two dust values.
constexpr int kSkippedForgeRulesSize = 11;
constexpr int kWideDustLimitsExtraSize = 2;
constexpr int kConvergenceRulesExtraSize = 2;

constexpr uint8_t kTransferAction = 1;
constexpr uint8_t kCoresBonus = 2;
constexpr uint8_t kFirstItemBonus = 4;
constexpr uint8_t kLastItemBonus = 8;

bool convergenceOn()
{
    return g_game.getFeature(Zmb::GameForgeConvergence);
}

bool wideDustLimits()
{
    return g_game.getClientVersion() >= kWideDustLimitsVersion;
}

// Below 1316 a limit is one byte and cannot exceed 255; from 1316 it is a word. skipForgeRules
// allows for the same change with its two extra bytes, so the two must change together.
uint16_t readDustLimit(InputMessage& message)
{
    return wideDustLimits() ? message.getU16() : message.getU8();
}

std::vector<ForgeTierPrice> readForgeTierPrices(InputMessage& message)
{
    const uint8_t count = message.getU8();
    std::vector<ForgeTierPrice> prices;
    for (int entry = 0; entry < count; ++entry) {
        const uint8_t tier = message.getU8();
        const uint64_t price = message.getU64();
        prices.push_back({tier, price});
    }
    return prices;
}

ForgeItemInfo readForgeItem(InputMessage& message)
{
    ForgeItemInfo item;
    item.id = message.getU16();
    item.tier = message.getU8();
    item.count = message.getU16();
    return item;
}

// Counts from the wire reserve nothing: the lists grow as they are read.
std::vector<ForgeItemInfo> readForgeItems(InputMessage& message, int count)
{
    // The caller reads the count, because its width differs: a donor list has a uint16 count, a
    // convergence fusion group a uint8 one.
    std::vector<ForgeItemInfo> items;
    for (int entry = 0; entry < count; ++entry)
        items.push_back(readForgeItem(message));
    return items;
}

// A receiver has no tier.
std::vector<ForgeItemInfo> readForgeReceivers(InputMessage& message)
{
    const uint16_t count = message.getU16();
    std::vector<ForgeItemInfo> receivers;
    for (int entry = 0; entry < count; ++entry) {
        // The tier keeps its default of 0; readForgeItem would take a tier byte that is not there.
        ForgeItemInfo receiver;
        receiver.id = message.getU16();
        receiver.count = message.getU16();
        receivers.push_back(receiver);
    }
    return receivers;
}

std::vector<ForgeTransferData> readForgeTransfers(InputMessage& message)
{
    const uint8_t count = message.getU8();
    std::vector<ForgeTransferData> transfers;
    for (int entry = 0; entry < count; ++entry) {
        ForgeTransferData transfer;
        transfer.donors = readForgeItems(message, message.getU16());
        transfer.receivers = readForgeReceivers(message);
        transfers.push_back(std::move(transfer));
    }
    return transfers;
}

// Fills in what follows the class prices. hasConvergence must be set before the call, as it
// decides whether two price lists and two single bytes are read in between the other fields.
void readForgeRules(InputMessage& message, ForgeConfigData& config)
{
    const uint8_t gradeCount = message.getU8();
    for (int entry = 0; entry < gradeCount; ++entry) {
        const uint8_t tier = message.getU8();
        const uint8_t exaltedCores = message.getU8();
        config.fusionGrades.push_back({tier, exaltedCores});
    }
    if (config.hasConvergence) {
        config.convergenceFusionPrices = readForgeTierPrices(message);
        config.convergenceTransferPrices = readForgeTierPrices(message);
    }
    config.dustPercent = message.getU8();
    config.dustToSliver = message.getU8();
    config.sliverToCore = message.getU8();
    config.dustPercentUpgrade = message.getU8();
    config.maxDustLevel = readDustLimit(message);
    config.maxDustCap = readDustLimit(message);
    config.normalDustFusion = message.getU8();
    // This byte sits between the two normal dust values, not at the end; read out of turn, it
    // would shift the transfer and chance values.
    if (config.hasConvergence)
        config.convergenceDustFusion = message.getU8();
    config.normalDustTransfer = message.getU8();
    if (config.hasConvergence)
        config.convergenceDustTransfer = message.getU8();
    config.fusionChanceBase = message.getU8();
    config.fusionChanceImproved = message.getU8();
    config.fusionReduceTierLoss = message.getU8();
}

// Read byte by byte, so that a message too short for them throws.
void skipForgeRules(InputMessage& message, bool hasConvergence)
{
    // Below 1316 without convergence this is 11: four dust and sliver bytes, two limits, two
    // normal dust values and the three last fusion values. From 1316 with convergence it is 11 + 2
    // + 2 = 15. The grade list and the convergence price lists are not counted, not even their
    // count bytes.
    const int size =
        kSkippedForgeRulesSize + (wideDustLimits() ? kWideDustLimitsExtraSize : 0) + (hasConvergence ? kConvergenceRulesExtraSize : 0);
    for (int byte = 0; byte < size; ++byte)
        message.getU8();
}

}

namespace ForgeMessages {

void registerIn(OpcodeTable& table)
{
    table.set(0x86, OpcodeTable::Form::WhenTested, parseForgeData);
    table.set(0x87, OpcodeTable::Form::WhenTested, parseOpenForge);
    table.set(0x88, parseBrowseForgeHistory);
    table.set(0x8A, OpcodeTable::Form::WhenTested, parseForgeResultData);
}

void parseForgeData(ProtocolGame&, InputMessage& message)
{
    ForgeConfigData config;
    // Taken once and kept in the record, so that reading, skipping and later the push follow the
    // same answer.
    config.hasConvergence = convergenceOn();
    const uint8_t classCount = message.getU8();
    for (int entry = 0; entry < classCount; ++entry) {
        ForgeClassPrices prices;
        prices.classId = message.getU8();
        const uint8_t tierCount = message.getU8();
        for (int tier = 0; tier < tierCount; ++tier) {
            const uint8_t tierId = message.getU8();
            const uint64_t price = message.getU64();
            prices.tiers.push_back({tierId, price});
        }
        config.classPrices.push_back(std::move(prices));
    }
    // Both branches move past the rules, so that reading can go on behind them. After a skip the
    // rule fields keep their zeros and empty lists, and the callback is raised all the same.
    if (g_game.getFeature(Zmb::GameForgeFusionGrades))
        readForgeRules(message, config);
    else
        skipForgeRules(message, config.hasConvergence);
    GameCallbacks::raise("forgeData", config);
}

void parseOpenForge(ProtocolGame&, InputMessage& message)
{
    ForgeOpenData window;
    const uint16_t fusionCount = message.getU16();
    for (int entry = 0; entry < fusionCount; ++entry) {
        // Only the entries of this first list open with an extra byte; dropping it puts
        // readForgeItem on the id.
        message.getU8();
        window.fusionItems.push_back(readForgeItem(message));
    }
    const uint16_t groupCount = message.getU16();
    for (int group = 0; group < groupCount; ++group)
        window.convergenceFusion.push_back(readForgeItems(message, message.getU8()));
    window.transfers = readForgeTransfers(message);
    window.convergenceTransfers = readForgeTransfers(message);
    window.dustLevel = message.getU16();
    GameCallbacks::raise("onOpenForge", window);
}

void parseBrowseForgeHistory(ProtocolGame&, InputMessage& message)
{
    const uint16_t page = message.getU16();
    const uint16_t lastPage = message.getU16();
    const uint8_t count = message.getU8();
    std::vector<ForgeHistoryEntry> entries;
    for (int line = 0; line < count; ++line) {
        ForgeHistoryEntry entry;
        // Values from 2^31 up turn negative: 0xFFFFFFFF becomes -1.
        entry.createdAt = static_cast<int32_t>(message.getU32());
        entry.actionType = message.getU8();
        entry.description = message.getString();
        entry.bonus = message.getU8();
        entries.push_back(std::move(entry));
    }
    GameCallbacks::raise("onBrowseForgeHistory", page, lastPage, count, entries);
}

void parseForgeResultData(ProtocolGame&, InputMessage& message)
{
    ForgeResultData result;
    result.actionType = message.getU8();
    result.convergence = message.getU8() == 1;
    result.success = message.getU8() == 1;
    result.leftItemId = message.getU16();
    result.leftTier = message.getU8();
    result.rightItemId = message.getU16();
    result.rightTier = message.getU8();
    // Read for every action, since the byte is there in each case, but kept only outside a
    // transfer; for a transfer the bonus and the core count stay 0.
    const uint8_t last = message.getU8();
    if (result.actionType != kTransferAction) {
        result.bonus = last;
        // The bonus decides how much follows: 2 brings one byte, 4 to 8 bring three, and others
        // such as 0, 1, 3 or 9 bring none. With bonus 5, for example, the left item and tier read
        // above are overwritten while the right ones stay.
        if (result.bonus == kCoresBonus) {
            result.coreCount = message.getU8();
        } else if (result.bonus >= kFirstItemBonus && result.bonus <= kLastItemBonus) {
            result.leftItemId = message.getU16();
            result.leftTier = message.getU8();
        }
    }
    GameCallbacks::raise("forgeResultData", result);
}

}
