/*
 * Carries the forge's server messages as plain records from the parsers that fill them to the
 * pushes that turn them into Lua tables. The small records, such as an item or a tier price, are
 * the list elements of the larger ones. All data is held by value, and numbers start at 0 and
 * flags at false, so a field that the message lacks reads as that.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ForgeItemInfo
{
    uint16_t id = 0;
    // Stays 0 for a transfer receiver, whose entry on the wire has no tier.
    uint8_t tier = 0;
    uint16_t count = 0;
};

struct ForgeTierPrice
{
    uint8_t tier = 0;
    uint64_t price = 0;
};

struct ForgeTransferData
{
    std::vector<ForgeItemInfo> donors;
    std::vector<ForgeItemInfo> receivers;
};

// What the forge window offers when it opens.
struct ForgeOpenData
{
    std::vector<ForgeItemInfo> fusionItems;
    // Each inner list is one group in the server's order; an empty group keeps its place as an
    // empty list.
    std::vector<std::vector<ForgeItemInfo>> convergenceFusion;
    std::vector<ForgeTransferData> transfers;
    std::vector<ForgeTransferData> convergenceTransfers;
    uint16_t dustLevel = 0;
};

struct ForgeClassPrices
{
    uint8_t classId = 0;
    std::vector<ForgeTierPrice> tiers;
};

struct ForgeFusionGrade
{
    uint8_t tier = 0;
    uint8_t exaltedCores = 0;
};

// The forge's prices and rules.
struct ForgeConfigData
{
    std::vector<ForgeClassPrices> classPrices;
    std::vector<ForgeFusionGrade> fusionGrades;
    std::vector<ForgeTierPrice> convergenceFusionPrices;
    std::vector<ForgeTierPrice> convergenceTransferPrices;
    uint8_t dustPercent = 0;
    uint8_t dustToSliver = 0;
    uint8_t sliverToCore = 0;
    uint8_t dustPercentUpgrade = 0;
    uint16_t maxDustLevel = 0;
    uint16_t maxDustCap = 0;
    uint8_t normalDustFusion = 0;
    uint8_t convergenceDustFusion = 0;
    uint8_t normalDustTransfer = 0;
    uint8_t convergenceDustTransfer = 0;
    uint8_t fusionChanceBase = 0;
    uint8_t fusionChanceImproved = 0;
    uint8_t fusionReduceTierLoss = 0;
    // Comes from the client feature, not from the message, and decides which fields are read and
    // pushed.
    bool hasConvergence = false;
};

// The outcome of a fusion or a transfer; the bonus kind decides what the
// other fields mean.
struct ForgeResultData
{
    uint8_t actionType = 0;
    bool convergence = false;
    bool success = false;
    uint16_t leftItemId = 0;
    uint8_t leftTier = 0;
    uint16_t rightItemId = 0;
    uint8_t rightTier = 0;
    uint8_t bonus = 0;
    uint8_t coreCount = 0;
};

// One line of the forge history.
struct ForgeHistoryEntry
{
    int32_t createdAt = 0;
    uint8_t actionType = 0;
    std::string description;
    uint8_t bonus = 0;
};
