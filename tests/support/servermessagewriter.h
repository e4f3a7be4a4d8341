#pragma once

// Writes what a game server sends, message by message from the layouts of
// the server messages, in the form that the profile's versions and
// features give each one. It is written apart from the client's readers
// and shares no header with them, so that a field the client misreads is
// not written the same wrong way here.
//
// A server packs messages back to back: each call appends one to the
// buffer, and take() hands the buffer over (to GamePeer::send, a script
// step or a fuzz seed) and starts the next.

#include "gameprofiles.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class ServerMessageWriter
{
public:
    explicit ServerMessageWriter(const GameProfile& profile) : m_profile(profile) {}

    const GameProfile& profile() const { return m_profile; }

    // Fields, little-endian; a string is a 16-bit length and the bytes.
    ServerMessageWriter& u8(uint8_t value);
    ServerMessageWriter& u16(uint16_t value);
    ServerMessageWriter& u32(uint32_t value);
    ServerMessageWriter& u64(uint64_t value);
    ServerMessageWriter& string(std::string_view text);
    ServerMessageWriter& raw(std::string_view bytes);
    // The protocol's decimal number: the precision byte, then the value
    // times 10^precision biased by 0x7FFFFFFF.
    ServerMessageWriter& decimal(double value, uint8_t precision);

    // The login phase.
    // 0x1F: the timestamp and the random byte that the login echoes; from
    // client version 1405 one more byte follows.
    ServerMessageWriter& challenge(uint32_t timestamp, uint8_t random);
    // 0x17: what the login answer carries, in the fields that the profile's
    // version and features give it (36: the speed coefficients, 111: no
    // bug-report byte, 73: the store, 92: a byte after the Exiva flag).
    struct LoginAnswer
    {
        uint32_t playerId = 0x10000001;
        uint16_t serverBeat = 50;
        double speedA = 857.36;
        double speedB = 261.29;
        double speedC = -4795.01;
        bool canReportBugs = true;
        std::string storeText = "store.morvane.test";
        uint16_t storeNumber = 25;
        bool exivaOptions = true;
    };
    ServerMessageWriter& loginAnswer(const LoginAnswer& answer);
    // 0x0F.
    ServerMessageWriter& enterGame();

    // The map: a position, and the end marker of a tile with the number of
    // empty tiles after it.
    ServerMessageWriter& position(uint16_t x, uint16_t y, uint8_t z);
    ServerMessageWriter& tileEnd(uint8_t emptyAfter = 0);
    // So many tiles in a row empty, from a tile's start, in as few markers
    // as they take.
    ServerMessageWriter& emptyTiles(int count);

    // The player's state and character sheet, its cooldowns and the window
    // signals: each message in the fields that the profile's version and
    // features give it.
    //
    // 0x9F.
    struct PlayerBasicData
    {
        bool premium = true;
        uint8_t vocation = 4;
        // One byte each without feature 91.
        std::vector<uint16_t> spells = {1, 23, 120};
    };
    ServerMessageWriter& playerBasicData(const PlayerBasicData& data);
    // 0xA0. Capacities as the server keeps them, in hundredths; a percent
    // whole.
    struct PlayerStats
    {
        uint32_t health = 450;
        uint32_t maxHealth = 500;
        uint32_t freeCapacity = 15000;
        uint32_t totalCapacity = 200000;
        uint64_t experience = 4200;
        uint16_t level = 12;
        uint8_t levelPercent = 40;
        // Rates 0 to 4, and rate 0 as the decimal of the versions that send
        // one.
        std::array<uint16_t, 5> experienceRates = {100, 50, 150, 0, 75};
        double decimalRate = 1.5;
        uint32_t mana = 90;
        uint32_t maxMana = 120;
        uint8_t magicLevel = 5;
        uint8_t baseMagicLevel = 4;
        uint8_t magicLevelPercent = 30;
        uint8_t soul = 100;
        uint16_t stamina = 2520;
        uint16_t baseSpeed = 220;
        uint16_t regenerationTime = 300;
        uint16_t offlineTrainingTime = 720;
        uint16_t experienceBoostTime = 3600;
        bool canBuyExperienceBoost = false;
        uint32_t manaShield = 10;
        uint32_t maxManaShield = 20;
    };
    ServerMessageWriter& playerStats(const PlayerStats& stats);
    // 0xA1. Percents whole (the newer sheet sends hundredths).
    struct PlayerSkill
    {
        uint16_t level = 0;
        uint16_t baseLevel = 0;
        uint8_t percent = 0;
    };
    struct PlayerSkills
    {
        uint16_t magicLevel = 70;
        uint16_t baseMagicLevel = 65;
        uint8_t magicLevelPercent = 45;
        // Skills 0 to 16: the first seven with a percent, the others without.
        std::array<PlayerSkill, 17> skills = {{{10, 9, 1}, {11, 10, 2}, {12, 11, 3}, {13, 12, 4}, {14, 13, 5}, {15, 14, 6}, {16, 15, 7},
            {107, 7}, {108, 8}, {109, 9}, {110, 10}, {111, 11}, {112, 12}, {113, 13}, {114, 14}, {115, 15}, {116, 16}}};
        uint32_t totalCapacity = 400000;
        uint32_t baseCapacity = 390000;
        // With feature 127 the capacities come once more.
        uint32_t combatTotalCapacity = 410000;
        uint32_t combatBaseCapacity = 395000;
        uint16_t flatDamageHealing = 33;
        uint16_t attackValue = 48;
        uint8_t attackElement = 2;
        double convertedDamage = 0.25;
        uint8_t convertedDamageElement = 3;
        std::array<double, 5> imbuements = {0.1, 0.2, 0.3, 0.4, 0.5};
        // The defense's words in the message's order (the third only from
        // client version 1500) and its two decimals.
        std::array<uint16_t, 4> defenseWords = {20, 21, 22, 23};
        std::array<double, 2> defenseDecimals = {0.05, 0.06};
        // Element and value, as many pairs as there are.
        std::vector<std::pair<uint8_t, double>> absorbValues = {{1, 0.1}, {4, 0.25}};
        std::array<double, 3> forgeBonuses = {0.01, 0.02, 0.03};
    };
    ServerMessageWriter& playerSkills(const PlayerSkills& skills);
    // 0x28: the type with feature 70; the penalty with feature 4, of a
    // death of type 0.
    ServerMessageWriter& death(uint8_t type, uint8_t penalty);
    // 0x2A.
    ServerMessageWriter& supplyStashAvailability(bool available);
    // 0x5E: a and b and the flag only for kind 0; kind 1 has two bytes.
    ServerMessageWriter& passiveData(uint8_t kind, uint32_t a = 0, uint32_t b = 0, bool flag = false);
    // 0x75.
    ServerMessageWriter& takeScreenshot(uint8_t type);
    // 0x9C: the status from client version 860.
    ServerMessageWriter& blessings(uint16_t blessings, uint8_t status);
    // 0xA2: as wide as the version has them.
    ServerMessageWriter& playerStates(uint64_t states);
    // 0xA3: the sequence with feature 32.
    ServerMessageWriter& cancelAttack(uint32_t sequence);
    // 0xB5, 0xB6, 0xB8.
    ServerMessageWriter& cancelWalk(uint8_t direction);
    ServerMessageWriter& walkWait(uint16_t milliseconds);
    ServerMessageWriter& openPvpSituations(uint8_t count);
    // 0xEE: four bytes of value for types 30 to 33, else eight.
    ServerMessageWriter& resourceBalance(uint8_t type, uint64_t value);
    // 0xF2: from client version 1291 the flag, and the coins unless it is 0.
    ServerMessageWriter& storeCoins(bool flag, uint32_t coins, uint32_t transferableCoins);
    // The messages the scripts hear of and nothing else keeps.
    ServerMessageWriter& weaponProficiencyExperience(uint16_t itemId, uint32_t experience, bool flag);
    ServerMessageWriter& inspectionState(uint32_t a, uint8_t b);
    ServerMessageWriter& closeNpcTrade();
    ServerMessageWriter& closeTrade();
    ServerMessageWriter& closeForgeWindows();
    // One byte of id without feature 91.
    ServerMessageWriter& spellCooldown(uint16_t spellId, uint32_t milliseconds);
    ServerMessageWriter& spellGroupCooldown(uint8_t group, uint32_t milliseconds);
    ServerMessageWriter& multiUseCooldown(uint32_t milliseconds);
    ServerMessageWriter& ruleViolationChannel(uint16_t channelId);
    // From client version 1200 the message holds two positions, no name.
    ServerMessageWriter& ruleViolationRemove(std::string_view name);
    ServerMessageWriter& ruleViolationCancel(std::string_view name);
    ServerMessageWriter& openOwnPrivateChannel(uint16_t channelId, std::string_view name);
    ServerMessageWriter& closeChannel(uint16_t channelId);
    ServerMessageWriter& supplyTracker(uint16_t itemId);
    ServerMessageWriter& tutorialHint(uint8_t hintId);
    ServerMessageWriter& dailyRewardCollectionState(uint8_t state);
    ServerMessageWriter& storeError(uint8_t errorType, std::string_view message);
    // With feature 97 the message is one double word.
    ServerMessageWriter& preyFreeRerolls(uint8_t slot, uint16_t value);
    ServerMessageWriter& preyTimeLeft(uint8_t slot, uint16_t timeLeft);
    // From protocol version 1230 a and b, and four fields more.
    ServerMessageWriter& preyRerollPrice(uint32_t price, uint8_t a, uint8_t b);
    ServerMessageWriter& storeOfferDescription(uint32_t offerId, std::string_view description);
    ServerMessageWriter& closeImbuementWindow();
    ServerMessageWriter& worldTime(uint8_t hour, uint8_t minute);

    std::string take();
    // The buffer as the connection's first message: before client version
    // 1405, with feature 61, behind the word of its size (or of the size
    // given, to write a wrong one). From 1405 the byte that leads it is the
    // padding count of its frame, which the framing writes: the first
    // message comes before XTEA is on, and only deciphering takes the count
    // off.
    std::string takeFirstMessage(std::optional<uint16_t> sizeWord = std::nullopt);

private:
    const GameProfile& m_profile;
    std::string m_buffer;
};
