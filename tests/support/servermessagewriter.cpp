#include "servermessagewriter.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr uint16_t kChallengeExtraByteVersion = 1405;
constexpr uint16_t kNewFramingVersion = 1405;

enum ServerOpcode : uint8_t {
    EnterGameMessage = 0x0F,
    LoginAnswerMessage = 0x17,
    Challenge = 0x1F,
};

void appendServerField(std::string& buffer, uint64_t value, int width)
{
    for (int i = 0; i < width; ++i)
        buffer += static_cast<char>(value >> (8 * i) & 0xFF);
}

}

ServerMessageWriter& ServerMessageWriter::u8(uint8_t value)
{
    appendServerField(m_buffer, value, 1);
    return *this;
}

ServerMessageWriter& ServerMessageWriter::u16(uint16_t value)
{
    appendServerField(m_buffer, value, 2);
    return *this;
}

ServerMessageWriter& ServerMessageWriter::u32(uint32_t value)
{
    appendServerField(m_buffer, value, 4);
    return *this;
}

ServerMessageWriter& ServerMessageWriter::u64(uint64_t value)
{
    appendServerField(m_buffer, value, 8);
    return *this;
}

ServerMessageWriter& ServerMessageWriter::string(std::string_view text)
{
    u16(static_cast<uint16_t>(text.size()));
    return raw(text);
}

ServerMessageWriter& ServerMessageWriter::raw(std::string_view bytes)
{
    m_buffer += bytes;
    return *this;
}

ServerMessageWriter& ServerMessageWriter::decimal(double value, uint8_t precision)
{
    constexpr int64_t kBias = 0x7FFFFFFF;
    const auto scaled = static_cast<int64_t>(std::llround(value * std::pow(10.0, precision)));
    return u8(precision).u32(static_cast<uint32_t>(scaled + kBias));
}

ServerMessageWriter& ServerMessageWriter::loginAnswer(const LoginAnswer& answer)
{
    u8(LoginAnswerMessage).u32(answer.playerId).u16(answer.serverBeat);
    if (m_profile.has(Zmb::GameNewSpeedLaw))
        decimal(answer.speedA, 2).decimal(answer.speedB, 2).decimal(answer.speedC, 2);
    if (!m_profile.has(Zmb::GameNoBugReportFlag))
        u8(answer.canReportBugs ? 1 : 0);
    if (m_profile.clientVersion >= 1054)
        u8(0);
    if (m_profile.clientVersion >= 1058)
        u8(0);
    if (m_profile.has(Zmb::GameIngameStore))
        string(answer.storeText).u16(answer.storeNumber);
    if (m_profile.clientVersion >= 1281) {
        u8(answer.exivaOptions ? 1 : 0);
        if (m_profile.has(Zmb::GameExtraSessionFields))
            u8(0);
    }
    return *this;
}

ServerMessageWriter& ServerMessageWriter::enterGame()
{
    return u8(EnterGameMessage);
}

ServerMessageWriter& ServerMessageWriter::challenge(uint32_t timestamp, uint8_t random)
{
    u8(Challenge).u32(timestamp).u8(random);
    if (m_profile.clientVersion >= kChallengeExtraByteVersion)
        u8(0);
    return *this;
}

ServerMessageWriter& ServerMessageWriter::position(uint16_t x, uint16_t y, uint8_t z)
{
    return u16(x).u16(y).u8(z);
}

ServerMessageWriter& ServerMessageWriter::tileEnd(uint8_t emptyAfter)
{
    return u16(static_cast<uint16_t>(0xFF00 + emptyAfter));
}

ServerMessageWriter& ServerMessageWriter::emptyTiles(int count)
{
    constexpr int kMostPerMarker = 256;
    while (count > 0) {
        const int covered = std::min(count, kMostPerMarker);
        tileEnd(static_cast<uint8_t>(covered - 1));
        count -= covered;
    }
    return *this;
}

std::string ServerMessageWriter::take()
{
    return std::exchange(m_buffer, {});
}

std::string ServerMessageWriter::takeFirstMessage(std::optional<uint16_t> sizeWord)
{
    std::string content = take();
    if (m_profile.clientVersion >= kNewFramingVersion || !m_profile.has(Zmb::GameMessageSizeCheck))
        return content;
    std::string word;
    appendServerField(word, sizeWord.value_or(static_cast<uint16_t>(content.size())), 2);
    return word + content;
}

// The player's state and sheet, cooldowns and window signals.

namespace {

enum PlayerMessageOpcode : uint8_t {
    DeathMessage = 0x28,
    SupplyStashMessage = 0x2A,
    WeaponProficiencyExperienceMessage = 0x5C,
    PassiveDataMessage = 0x5E,
    TakeScreenshotMessage = 0x75,
    InspectionStateMessage = 0x77,
    CloseNpcTradeMessage = 0x7C,
    CloseTradeMessage = 0x7F,
    CloseForgeWindowsMessage = 0x89,
    BlessingsMessage = 0x9C,
    BasicDataMessage = 0x9F,
    StatsMessage = 0xA0,
    SkillsMessage = 0xA1,
    PlayerStatesMessage = 0xA2,
    CancelAttackMessage = 0xA3,
    SpellCooldownMessage = 0xA4,
    SpellGroupCooldownMessage = 0xA5,
    MultiUseCooldownMessage = 0xA6,
    RuleViolationChannelMessage = 0xAE,
    RuleViolationRemoveMessage = 0xAF,
    RuleViolationCancelMessage = 0xB0,
    OpenOwnPrivateChannelMessage = 0xB2,
    CloseChannelMessage = 0xB3,
    CancelWalkMessage = 0xB5,
    WalkWaitMessage = 0xB6,
    OpenPvpSituationsMessage = 0xB8,
    SupplyTrackerMessage = 0xCE,
    TutorialHintMessage = 0xDC,
    DailyRewardStateMessage = 0xDE,
    StoreErrorMessage = 0xE0,
    PreyFreeRerollsMessage = 0xE6,
    PreyTimeLeftMessage = 0xE7,
    PreyRerollPriceMessage = 0xE9,
    StoreOfferDescriptionMessage = 0xEA,
    CloseImbuementWindowMessage = 0xEC,
    ResourceBalanceMessage = 0xEE,
    WorldTimeMessage = 0xEF,
    StoreCoinsMessage = 0xF2,
};

// The decimals of the sheet go with two places.
constexpr uint8_t kSheetDecimalPlaces = 2;

}

ServerMessageWriter& ServerMessageWriter::playerBasicData(const PlayerBasicData& data)
{
    const bool wideSpells = m_profile.has(Zmb::GameWideSpellIds);
    u8(BasicDataMessage).u8(data.premium ? 1 : 0);
    if (m_profile.has(Zmb::GamePremiumExpiry))
        u32(0);
    u8(data.vocation);
    if (m_profile.has(Zmb::GameBasicDataExtraByte))
        u8(0);
    u16(static_cast<uint16_t>(data.spells.size()));
    for (const uint16_t spell : data.spells)
        wideSpells ? u16(spell) : u8(static_cast<uint8_t>(spell));
    if (m_profile.clientVersion >= 1281)
        u8(0);
    return *this;
}

ServerMessageWriter& ServerMessageWriter::playerStats(const PlayerStats& stats)
{
    const uint16_t version = m_profile.clientVersion;
    const bool newerSheet = version >= 1281;
    const auto pointsField = [&](uint32_t value) -> ServerMessageWriter& {
        return m_profile.has(Zmb::GameWideHealthAndMana) ? u32(value) : u16(static_cast<uint16_t>(value));
    };
    const auto optionalWord = [&](Zmb::GameFeature feature, uint16_t value) {
        if (m_profile.has(feature))
            u16(value);
    };

    u8(StatsMessage);
    pointsField(stats.health);
    pointsField(stats.maxHealth);
    if (m_profile.has(Zmb::GameWideFreeCapacity))
        u32(stats.freeCapacity);
    else
        u16(static_cast<uint16_t>(stats.freeCapacity));
    if (!newerSheet && m_profile.has(Zmb::GameTotalCapacity))
        u32(stats.totalCapacity);
    if (m_profile.has(Zmb::GameWideExperience))
        u64(stats.experience);
    else
        u32(static_cast<uint32_t>(stats.experience));
    if (m_profile.has(Zmb::GameWideLevel))
        u16(stats.level);
    else
        u8(static_cast<uint8_t>(stats.level));
    u8(stats.levelPercent);
    if (m_profile.has(Zmb::GameExperienceRates)) {
        if (version == 860 || version >= 1097) {
            for (size_t type = 0; type < stats.experienceRates.size(); ++type) {
                if (!(type == 1 && newerSheet))
                    u16(stats.experienceRates[type]);
            }
        } else {
            decimal(stats.decimalRate, kSheetDecimalPlaces);
        }
    }
    pointsField(stats.mana);
    pointsField(stats.maxMana);
    if (!newerSheet) {
        u8(stats.magicLevel);
        if (m_profile.has(Zmb::GameBaseValues))
            u8(stats.baseMagicLevel);
        u8(stats.magicLevelPercent);
    }
    if (m_profile.has(Zmb::GameSoul))
        u8(stats.soul);
    optionalWord(Zmb::GameStamina, stats.stamina);
    optionalWord(Zmb::GameBaseValues, stats.baseSpeed);
    optionalWord(Zmb::GameRegenerationTime, stats.regenerationTime);
    optionalWord(Zmb::GameOfflineTrainingTime, stats.offlineTrainingTime);
    if (version >= 1097 || (version == 860 && m_profile.has(Zmb::GameExperienceRates)))
        u16(stats.experienceBoostTime).u8(stats.canBuyExperienceBoost ? 1 : 0);
    if (newerSheet) {
        pointsField(stats.manaShield);
        pointsField(stats.maxManaShield);
    }
    return *this;
}

ServerMessageWriter& ServerMessageWriter::playerSkills(const PlayerSkills& skills)
{
    const uint16_t version = m_profile.clientVersion;
    const bool newerSheet = version >= 1281;
    const auto levelField = [&](Zmb::GameFeature wide, uint16_t value) {
        if (m_profile.has(wide))
            u16(value);
        else
            u8(static_cast<uint8_t>(value));
    };
    const auto skillWithoutPercent = [&](int skill) { u16(skills.skills[skill].level).u16(skills.skills[skill].baseLevel); };

    u8(SkillsMessage);
    if (newerSheet)
        u16(skills.magicLevel).u16(skills.baseMagicLevel).u16(0).u16(static_cast<uint16_t>(skills.magicLevelPercent * 100));
    for (int skill = 0; skill < 7; ++skill) {
        const PlayerSkill& values = skills.skills[skill];
        levelField(Zmb::GameWideSkillLevels, values.level);
        if (m_profile.has(Zmb::GameBaseValues))
            levelField(Zmb::GameWideBaseSkillLevels, values.baseLevel);
        if (newerSheet)
            u16(0).u16(static_cast<uint16_t>(values.percent * 100));
        else
            u8(values.percent);
    }
    if (m_profile.has(Zmb::GameExtraSkills)) {
        for (const int skill : {7, 8, 9, 10, 11, 12}) {
            const bool onlyWithAll = skill == 10 || skill == 12;
            if (!onlyWithAll || m_profile.has(Zmb::GameAllExtraSkills))
                skillWithoutPercent(skill);
        }
    }
    if (m_profile.has(Zmb::GameSkillsExtraByte))
        u8(0);
    if (m_profile.has(Zmb::GameSkillsWithCapacity)) {
        const int lastSkill = version >= 1332 ? 16 : 15;
        for (int skill = 13; skill <= lastSkill; ++skill)
            skillWithoutPercent(skill);
        u32(skills.totalCapacity).u32(skills.baseCapacity);
    }
    if (m_profile.has(Zmb::GameCombatValues)) {
        u32(skills.combatTotalCapacity).u32(skills.combatBaseCapacity);
        u16(skills.flatDamageHealing).u16(skills.attackValue).u8(skills.attackElement);
        decimal(skills.convertedDamage, kSheetDecimalPlaces).u8(skills.convertedDamageElement);
        for (const double imbuement : skills.imbuements)
            decimal(imbuement, kSheetDecimalPlaces);
        u16(skills.defenseWords[0]).u16(skills.defenseWords[1]);
        if (version >= 1500)
            u16(skills.defenseWords[2]);
        decimal(skills.defenseDecimals[0], kSheetDecimalPlaces).decimal(skills.defenseDecimals[1], kSheetDecimalPlaces);
        u16(skills.defenseWords[3]);
        u8(static_cast<uint8_t>(skills.absorbValues.size()));
        for (const auto& [element, value] : skills.absorbValues)
            u8(element).decimal(value, kSheetDecimalPlaces);
        for (const double bonus : skills.forgeBonuses)
            decimal(bonus, kSheetDecimalPlaces);
    }
    return *this;
}

ServerMessageWriter& ServerMessageWriter::death(uint8_t type, uint8_t penalty)
{
    u8(DeathMessage);
    if (m_profile.has(Zmb::GameDeathType))
        u8(type);
    const uint8_t sentType = m_profile.has(Zmb::GameDeathType) ? type : 0;
    if (m_profile.has(Zmb::GameDeathPenalty) && sentType == 0)
        u8(penalty);
    if (m_profile.clientVersion >= 1281)
        u8(0);
    return *this;
}

ServerMessageWriter& ServerMessageWriter::supplyStashAvailability(bool available)
{
    u8(SupplyStashMessage).u8(available ? 1 : 0);
    if (m_profile.protocolVersion >= 1220)
        u8(0);
    return *this;
}

ServerMessageWriter& ServerMessageWriter::passiveData(uint8_t kind, uint32_t a, uint32_t b, bool flag)
{
    u8(PassiveDataMessage).u8(0).u8(kind);
    if (kind == 0)
        u32(a).u32(b).u8(flag ? 1 : 0);
    else if (kind == 1)
        u8(0).u8(0);
    return *this;
}

ServerMessageWriter& ServerMessageWriter::takeScreenshot(uint8_t type)
{
    return u8(TakeScreenshotMessage).u8(type);
}

ServerMessageWriter& ServerMessageWriter::blessings(uint16_t blessings, uint8_t status)
{
    u8(BlessingsMessage).u16(blessings);
    if (m_profile.clientVersion >= 860)
        u8(status);
    return *this;
}

ServerMessageWriter& ServerMessageWriter::playerStates(uint64_t states)
{
    const uint16_t version = m_profile.clientVersion;
    u8(PlayerStatesMessage);
    if (version >= 1405)
        u64(states);
    else if (version >= 1281)
        u32(static_cast<uint32_t>(states));
    else if (m_profile.has(Zmb::GameWidePlayerStates))
        u16(static_cast<uint16_t>(states));
    else
        u8(static_cast<uint8_t>(states));
    if (version >= 1281 && m_profile.has(Zmb::GamePlayerStatesExtraByte))
        u8(0);
    return *this;
}

ServerMessageWriter& ServerMessageWriter::cancelAttack(uint32_t sequence)
{
    u8(CancelAttackMessage);
    if (m_profile.has(Zmb::GameAttackSequence))
        u32(sequence);
    return *this;
}

ServerMessageWriter& ServerMessageWriter::cancelWalk(uint8_t direction)
{
    return u8(CancelWalkMessage).u8(direction);
}

ServerMessageWriter& ServerMessageWriter::walkWait(uint16_t milliseconds)
{
    return u8(WalkWaitMessage).u16(milliseconds);
}

ServerMessageWriter& ServerMessageWriter::openPvpSituations(uint8_t count)
{
    return u8(OpenPvpSituationsMessage).u8(count);
}

ServerMessageWriter& ServerMessageWriter::resourceBalance(uint8_t type, uint64_t value)
{
    u8(ResourceBalanceMessage).u8(type);
    const bool fourBytes = type >= 30 && type <= 33;
    return fourBytes ? u32(static_cast<uint32_t>(value)) : u64(value);
}

ServerMessageWriter& ServerMessageWriter::storeCoins(bool flag, uint32_t coins, uint32_t transferableCoins)
{
    u8(StoreCoinsMessage);
    if (m_profile.clientVersion < 1291)
        return u8(0);
    u8(flag ? 1 : 0);
    if (!flag)
        return *this;
    u8(0).u8(0).u32(coins).u32(transferableCoins).u32(0);
    if (m_profile.has(Zmb::GameExtraSessionFields))
        u32(0);
    return *this;
}

ServerMessageWriter& ServerMessageWriter::weaponProficiencyExperience(uint16_t itemId, uint32_t experience, bool flag)
{
    return u8(WeaponProficiencyExperienceMessage).u16(itemId).u32(experience).u8(flag ? 1 : 0);
}

ServerMessageWriter& ServerMessageWriter::inspectionState(uint32_t a, uint8_t b)
{
    return u8(InspectionStateMessage).u32(a).u8(b);
}

ServerMessageWriter& ServerMessageWriter::closeNpcTrade()
{
    return u8(CloseNpcTradeMessage);
}

ServerMessageWriter& ServerMessageWriter::closeTrade()
{
    return u8(CloseTradeMessage);
}

ServerMessageWriter& ServerMessageWriter::closeForgeWindows()
{
    return u8(CloseForgeWindowsMessage);
}

ServerMessageWriter& ServerMessageWriter::spellCooldown(uint16_t spellId, uint32_t milliseconds)
{
    u8(SpellCooldownMessage);
    if (m_profile.has(Zmb::GameWideSpellIds))
        u16(spellId);
    else
        u8(static_cast<uint8_t>(spellId));
    return u32(milliseconds);
}

ServerMessageWriter& ServerMessageWriter::spellGroupCooldown(uint8_t group, uint32_t milliseconds)
{
    return u8(SpellGroupCooldownMessage).u8(group).u32(milliseconds);
}

ServerMessageWriter& ServerMessageWriter::multiUseCooldown(uint32_t milliseconds)
{
    return u8(MultiUseCooldownMessage).u32(milliseconds);
}

ServerMessageWriter& ServerMessageWriter::ruleViolationChannel(uint16_t channelId)
{
    return u8(RuleViolationChannelMessage).u16(channelId);
}

ServerMessageWriter& ServerMessageWriter::ruleViolationRemove(std::string_view name)
{
    u8(RuleViolationRemoveMessage);
    if (m_profile.clientVersion >= 1200)
        return position(100, 100, 7).position(101, 100, 7);
    return string(name);
}

ServerMessageWriter& ServerMessageWriter::ruleViolationCancel(std::string_view name)
{
    return u8(RuleViolationCancelMessage).string(name);
}

ServerMessageWriter& ServerMessageWriter::openOwnPrivateChannel(uint16_t channelId, std::string_view name)
{
    return u8(OpenOwnPrivateChannelMessage).u16(channelId).string(name);
}

ServerMessageWriter& ServerMessageWriter::closeChannel(uint16_t channelId)
{
    return u8(CloseChannelMessage).u16(channelId);
}

ServerMessageWriter& ServerMessageWriter::supplyTracker(uint16_t itemId)
{
    return u8(SupplyTrackerMessage).u16(itemId);
}

ServerMessageWriter& ServerMessageWriter::tutorialHint(uint8_t hintId)
{
    return u8(TutorialHintMessage).u8(hintId);
}

ServerMessageWriter& ServerMessageWriter::dailyRewardCollectionState(uint8_t state)
{
    return u8(DailyRewardStateMessage).u8(state);
}

ServerMessageWriter& ServerMessageWriter::storeError(uint8_t errorType, std::string_view message)
{
    return u8(StoreErrorMessage).u8(errorType).string(message);
}

ServerMessageWriter& ServerMessageWriter::preyFreeRerolls(uint8_t slot, uint16_t value)
{
    u8(PreyFreeRerollsMessage);
    if (m_profile.has(Zmb::GameWidePreyFields))
        return u32(static_cast<uint32_t>(slot) << 16 | value);
    return u8(slot).u16(value);
}

ServerMessageWriter& ServerMessageWriter::preyTimeLeft(uint8_t slot, uint16_t timeLeft)
{
    return u8(PreyTimeLeftMessage).u8(slot).u16(timeLeft);
}

ServerMessageWriter& ServerMessageWriter::preyRerollPrice(uint32_t price, uint8_t a, uint8_t b)
{
    u8(PreyRerollPriceMessage).u32(price);
    if (m_profile.protocolVersion >= 1230)
        u8(a).u8(b).u32(0).u32(0).u8(0).u8(0);
    return *this;
}

ServerMessageWriter& ServerMessageWriter::storeOfferDescription(uint32_t offerId, std::string_view description)
{
    return u8(StoreOfferDescriptionMessage).u32(offerId).string(description);
}

ServerMessageWriter& ServerMessageWriter::closeImbuementWindow()
{
    return u8(CloseImbuementWindowMessage);
}

ServerMessageWriter& ServerMessageWriter::worldTime(uint8_t hour, uint8_t minute)
{
    return u8(WorldTimeMessage).u8(hour).u8(minute);
}
