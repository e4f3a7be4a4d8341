#pragma once

#include "animatedbarvalue.h"
#include "pathfindresult.h"
#include "player.h"
#include "playerconst.h"

#include <array>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

// The creature the user plays. Besides what every creature has it holds what
// the server tells only about the own character: state bits, health, mana
// and mana shield in numbers, capacity, experience, level, magic level,
// soul, stamina, 17 skills, 16 inventory slots, resource balances, absorb
// values, experience rates, harmony and serenity. Every setter that changes
// a value raises "on<Value>Change"(new..., old...) on the object; the
// exceptions say so. It also keeps a cache of how many items of a kind the
// player carries, which scripts and the containers keep current.
//
// Skill and slot numbers come from the server and from scripts: one outside
// the tables is a traced error ("invalid skill", "invalid slot") and reads
// as 0 or nil.
//
// Threads: the logic thread only.
class LocalPlayer : public Player
{
public:
    struct SkillLevels
    {
        uint16_t level = 0;
        uint16_t baseLevel = 0;
        uint16_t levelPercent = 0;
    };
    // Item id and tier.
    using ItemKind = std::pair<uint16_t, uint8_t>;
    // What the skills message tells of the player's combat. The numbers are
    // the server's, passed on to the scripts as they come; the defense
    // values are four words and two decimals, each in the message's order.
    struct CombatValues
    {
        uint16_t flatDamageHealing = 0;
        uint16_t attackValue = 0;
        uint8_t attackElement = 0;
        double convertedDamage = 0;
        uint8_t convertedDamageElement = 0;
        std::array<double, 5> imbuements{};
        std::array<uint16_t, 4> defenseWords{};
        std::array<double, 2> defenseDecimals{};
        std::array<double, 3> forgeBonuses{};
    };

    static constexpr int kWalkLockAfterDeathMs = 250;
    // The lock an auto-walk takes when it starts, so that a walk key does
    // not step before the path comes back.
    static constexpr int kAutoWalkLockMs = 250;
    // The directions one path hands the session at most; a longer walk goes
    // on from the square the sent ones end on.
    static constexpr size_t kMaxAutoWalkSteps = 127;
    // A failed search after a refused step is retried this often.
    static constexpr uint8_t kMaxAutoWalkRetries = 3;

    bool isLocalPlayer() const override { return true; }

    // Walking: the lock, and the step predicted before the server moves
    // the player. A predicted step animates at once while the player stays
    // on its square; the server's move to the same square carries the
    // running step on, a move elsewhere starts a new one, and a refusal
    // (stopWalk) ends it.
    //
    // Not dead, not locked (unless ignored), and the last step's time less
    // 9 ms elapsed.
    bool canWalk(bool ignoreLock = false);
    // Keeps the later of the running lock and now + millis.
    void lockWalk(uint16_t millis);
    void unlockWalk() { m_walkLockExpiration = 0; }
    bool isWalkLocked() const;
    // Ignored while a step is predicted, and for a direction that is none
    // of the eight.
    void preWalk(Zmb::Direction direction);
    bool isServerWalking() const { return m_walking && !m_preWalking; }
    const Position& getPreWalkDestination() const { return m_preWalkDestination; }
    void walk(const Position& oldPosition, const Position& newPosition) override;
    void stopWalk() override;
    // Reaching the auto-walk's destination ends it; reaching the square a
    // cut path ends on goes on from there; a change of floor lets the next
    // step start at once.
    void onPositionChange(const Position& newPosition, const Position& oldPosition) override;

    // Auto-walk: a path from the map's search, handed to the session. True
    // in every case; the own position, or a destination off the map, starts
    // nothing. Without retry the counter of retries is reset and walking is
    // locked for kAutoWalkLockMs. A search that finds nothing ends the walk
    // with "onAutoWalkFail"(status), unless a refused step made it a retry.
    bool autoWalk(Position destination, bool retry = false);
    // The counter of retries stays.
    void stopAutoWalk();
    // After the server refused a step: stops the session and searches again
    // 200 ms later, at most kMaxAutoWalkRetries + 1 times in a row; false
    // when no walk runs or the retries are spent (the walk then ends).
    bool retryAutoWalk();
    bool isAutoWalking() const;
    const Position& getAutoWalkDestination() const { return m_autoWalkDestination; }
    const Position& getLastAutoWalkPosition() const { return m_lastAutoWalkPosition; }
    uint8_t getAutoWalkRetries() const { return m_autoWalkRetries; }
    const ScheduledEventPtr& getAutoWalkContinueEvent() const { return m_autoWalkContinueEvent; }

    // With state bit 5 the running step counts as done at once.
    void setStates(uint64_t states);
    void setSkill(Zmb::Skill skill, uint16_t level, uint16_t levelPercent);
    void setBaseSkill(Zmb::Skill skill, uint16_t baseLevel);
    // At a health percent of 0 a predicted step stops and walking locks for
    // kWalkLockAfterDeathMs (or longer when locked longer already).
    void setHealth(uint32_t health, uint32_t maxHealth);
    void setFreeCapacity(uint32_t freeCapacity);
    void setTotalCapacity(uint32_t totalCapacity);
    void setExperience(uint64_t experience);
    void setLevel(uint16_t level, uint8_t levelPercent);
    void setMana(uint32_t mana, uint32_t maxMana);
    void setManaShield(uint32_t manaShield, uint32_t maxManaShield);
    void setMagicLevel(uint16_t magicLevel, uint16_t magicLevelPercent);
    void setSoul(uint8_t soul);
    void setStamina(uint16_t stamina);
    // Raise their callback on every call, also when unchanged.
    void setHarmony(uint8_t harmony);
    void setSerene(bool serene);
    void setInventoryItem(Zmb::InventorySlot slot, const ItemPtr& item);
    // Reports to g_game.onResourcesBalanceChange(balance, oldBalance, type).
    void setResourceBalance(Zmb::ResourceTypes_t type, uint64_t balance);
    void setCombatAbsorbValues(const std::map<uint8_t, double>& values);
    // "onExperienceRateChange"(type, rate), without the old rate.
    void setExperienceRate(uint8_t type, uint16_t rate);
    // These raise nothing.
    void setKnown(bool known) { m_known = known; }
    void setBaseCapacity(uint32_t baseCapacity) { m_baseCapacity = baseCapacity; }
    void setCanBuyExpBoost(bool canBuy) { m_canBuyExpBoost = canBuy; }

    // The values the game protocol sets and reports itself.
    void setPremium(bool premium) { m_premium = premium; }
    void setPendingGame(bool pending) { m_pendingGame = pending; }
    void setSupplyStashAvailable(bool available) { m_supplyStashAvailable = available; }
    void setBlessings(uint16_t blessings) { m_blessings = blessings; }
    void setBaseMagicLevel(uint16_t level) { m_baseMagicLevel = level; }
    void setRegenerationTime(uint16_t time) { m_regenerationTime = time; }
    void setOfflineTrainingTime(uint16_t time) { m_offlineTrainingTime = time; }
    void setStoreExpBoostTime(uint16_t time) { m_storeExpBoostTime = time; }
    void setSpells(std::vector<uint16_t> spells) { m_spells = std::move(spells); }
    void setCombatValues(const CombatValues& values) { m_combatValues = values; }

    uint64_t getStates() const { return m_states; }
    uint16_t getSkillLevel(Zmb::Skill skill) const;
    uint16_t getSkillBaseLevel(Zmb::Skill skill) const;
    uint16_t getSkillLevelPercent(Zmb::Skill skill) const;
    uint32_t getHealth() const { return m_health; }
    uint32_t getMaxHealth() const { return m_maxHealth; }
    uint32_t getFreeCapacity() const { return m_freeCapacity; }
    uint32_t getTotalCapacity() const { return m_totalCapacity; }
    // The base capacity when the server told one, else the total.
    uint32_t getBaseCapacity() const { return m_baseCapacity > 0 ? m_baseCapacity : m_totalCapacity; }
    uint64_t getExperience() const { return m_experience; }
    uint16_t getLevel() const { return m_level; }
    uint8_t getLevelPercent() const { return m_levelPercent; }
    uint32_t getMana() const { return m_mana; }
    uint32_t getMaxMana() const { return m_maxMana; }
    uint32_t getManaShield() const { return m_manaShield; }
    uint32_t getMaxManaShield() const { return m_maxManaShield; }
    uint16_t getMagicLevel() const { return m_magicLevel; }
    uint16_t getMagicLevelPercent() const { return m_magicLevelPercent; }
    uint16_t getBaseMagicLevel() const { return m_baseMagicLevel; }
    uint8_t getSoul() const { return m_soul; }
    uint16_t getStamina() const { return m_stamina; }
    uint16_t getRegenerationTime() const { return m_regenerationTime; }
    uint16_t getOfflineTrainingTime() const { return m_offlineTrainingTime; }
    uint16_t getStoreExpBoostTime() const { return m_storeExpBoostTime; }
    uint16_t getBlessings() const { return m_blessings; }
    const std::vector<uint16_t>& getSpells() const { return m_spells; }
    const CombatValues& getCombatValues() const { return m_combatValues; }
    bool canBuyExpBoost() const { return m_canBuyExpBoost; }
    bool isPremium() const { return m_premium; }
    bool isKnown() const { return m_known; }
    bool isPendingGame() const { return m_pendingGame; }
    bool isSupplyStashAvailable() const { return m_supplyStashAvailable; }
    uint8_t getHarmony() const { return m_harmony; }
    bool isSerene() const { return m_serene; }
    ItemPtr getInventoryItem(Zmb::InventorySlot slot) const;
    uint64_t getResourceBalance(Zmb::ResourceTypes_t type) const;
    // The bank balance and the gold carried.
    uint64_t getTotalMoney() const;
    const std::map<uint8_t, double>& getCombatAbsorbValues() const { return m_combatAbsorbValues; }
    const std::map<uint8_t, uint16_t>& getExperienceRates() const { return m_experienceRates; }
    // The shown percents of the mana and mana-shield bars.
    AnimatedBarValue& getManaBar() { return m_manaBar; }
    AnimatedBarValue& getManaShieldBar() { return m_manaShieldBar; }
    // Clock milliseconds until which walking is locked; 0 when it is not.
    int64_t getWalkLockExpiration() const { return m_walkLockExpiration; }
    bool isPreWalking() const { return m_preWalking; }

    // Whether a slot holds an item of that client id (not 0) and tier.
    bool hasEquippedItemId(uint16_t id, uint8_t tier) const;
    // The cached count of the kind; without an entry, what the slots and
    // the open containers hold (not cached). Id 0 counts 0.
    uint32_t getInventoryCount(uint16_t id, uint8_t tier) const;
    // Count 0 drops the entry.
    void setInventoryCountCacheEntry(uint16_t id, uint8_t tier, uint32_t count);
    // An entry that falls to 0 or below goes; a negative change creates none.
    void adjustInventoryCountCache(uint16_t id, uint8_t tier, int32_t delta);
    const std::map<ItemKind, uint32_t>& getInventoryCountCache() const { return m_inventoryCountCache; }
    // The server's whole list, in place of every entry before.
    void setInventoryCountCache(std::map<ItemKind, uint32_t> cache) { m_inventoryCountCache = std::move(cache); }

    // On the player's floor and inside the map's aware range less one
    // square to the left and top.
    bool hasSight(const Position& position) const;

protected:
    void updateWalkOffset(uint8_t walkedPixels) override;
    void updateWalk(bool isPreWalking = false) override;
    void terminateWalk() override;

private:
    SkillLevels* skillEntry(Zmb::Skill skill);
    const SkillLevels* skillEntry(Zmb::Skill skill) const;
    // The decay clocks of an item taken off and of one put on.
    void updateClocksOnEquip(Zmb::InventorySlot slot, const ItemPtr& item, const ItemPtr& previous);
    void eraseCountCacheEntry(const ItemPtr& item);
    static bool isAnimatingMana();
    void onAutoWalkPath(const PathFindResult& result, uint32_t search);
    void failAutoWalk(Zmb::PathFindResult status);
    // Searches again for `destination` after the delay, unless the walk
    // changes meanwhile.
    void continueAutoWalkLater(const Position& destination, int delayMs);
    void cancelAutoWalkContinue();

    Position m_preWalkDestination;
    Position m_lastAutoWalkPosition;
    Position m_autoWalkDestination;
    ScheduledEventPtr m_autoWalkContinueEvent;
    int64_t m_walkLockExpiration = 0;
    bool m_preWalking = false;
    bool m_premium = false;
    bool m_known = false;
    bool m_pendingGame = false;
    bool m_serene = false;
    bool m_supplyStashAvailable = false;
    std::array<ItemPtr, Zmb::LastInventorySlot> m_inventory;
    std::array<SkillLevels, Zmb::LastSkill> m_skills;
    std::unordered_map<uint8_t, uint64_t> m_resourceBalances;
    std::map<uint8_t, double> m_combatAbsorbValues;
    std::map<uint8_t, uint16_t> m_experienceRates;
    std::map<ItemKind, uint32_t> m_inventoryCountCache;
    uint8_t m_autoWalkRetries = 0;
    // Numbers the searches: only the latest one's result is walked.
    uint32_t m_autoWalkSearch = 0;
    uint64_t m_states = 0;
    uint16_t m_blessings = 0;
    uint32_t m_freeCapacity = 0;
    uint32_t m_totalCapacity = 0;
    uint32_t m_health = 0;
    uint32_t m_maxHealth = 0;
    uint64_t m_experience = 0;
    uint16_t m_level = 0;
    uint8_t m_levelPercent = 0;
    uint32_t m_mana = 0;
    uint32_t m_maxMana = 0;
    uint32_t m_manaShield = 0;
    uint32_t m_maxManaShield = 0;
    AnimatedBarValue m_manaBar;
    AnimatedBarValue m_manaShieldBar;
    uint16_t m_magicLevel = 0;
    uint16_t m_magicLevelPercent = 0;
    uint16_t m_baseMagicLevel = 0;
    uint8_t m_soul = 0;
    uint16_t m_stamina = 0;
    uint16_t m_regenerationTime = 0;
    uint16_t m_offlineTrainingTime = 0;
    uint16_t m_storeExpBoostTime = 0;
    bool m_canBuyExpBoost = true;
    uint32_t m_baseCapacity = 0;
    uint8_t m_harmony = 0;
    std::vector<uint16_t> m_spells;
    CombatValues m_combatValues;
};
