/*
 * Plain records for the blessing dialog: BlessDialogData owns its blessings and log entries by
 * value, and every number starts at 0, so a fresh record is an empty dialog until it is filled.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct BlessingEntry
{
    uint16_t blessBitwise = 0;
    uint8_t playerBlessCount = 0;
    uint8_t store = 0;
};

struct BlessLogEntry
{
    int32_t timestamp = 0;
    uint8_t colorMessage = 0;
    std::string historyMessage;
};

// What the blessing dialog shows: the blessings held and the losses on death.
struct BlessDialogData
{
    uint8_t totalBless = 0;
    std::vector<BlessingEntry> blesses;
    uint8_t premium = 0;
    uint8_t promotion = 0;
    uint8_t pvpMinXpLoss = 0;
    uint8_t pvpMaxXpLoss = 0;
    uint8_t pveExpLoss = 0;
    uint8_t equipPvpLoss = 0;
    uint8_t equipPveLoss = 0;
    uint8_t skull = 0;
    uint8_t aol = 0;
    std::vector<BlessLogEntry> logs;
};
