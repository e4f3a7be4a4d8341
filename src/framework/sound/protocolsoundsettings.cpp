/*
 * Turns the stored option texts into percentages and switches, then answers for a sound how loud
 * its group is and whether its kind is on. Reading walks tables that pair a key with a member,
 * parses each text and falls back to a default. The two queries only look at the members, so
 * before the first read they answer from the defaults in the struct. Both decide by the kind of
 * sound first and turn to the source only for kinds that the first step leaves open.
 */
#include "protocolsoundsettings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>

namespace {

// Returns a view into the caller's text, not a copy, so it is valid only as long as that text.
// Text of nothing but spaces gives an empty view. The cast to unsigned char is needed because
// std::isspace is undefined for negative values.
std::string_view trimmed(std::string_view text)
{
    const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// Used both for text without a number and for a source that no percentage governs.
constexpr int kDefaultPercent = 100;

using Percent = int ProtocolSoundSettings::*;
using Switch = bool ProtocolSoundSettings::*;

// A key with the member it fills. With pointers to members one loop serves all the percentages,
// and a further one needs only a row here and a field in the struct.
struct PercentKey
{
    const char* key;
    Percent member;
};

struct SwitchKey
{
    const char* key;
    Switch member;
};

// The keys are the names scripts store, in the order they are read; their
// spelling is not uniform ("SubChannels" and "subChannels"), but it is theirs.
constexpr PercentKey kPercentKeys[] = {
    {"battleSoundOwnBattle", &ProtocolSoundSettings::ownBattle},
    {"battleSoundOtherPlayers", &ProtocolSoundSettings::otherPlayers},
    {"battleSoundCreature", &ProtocolSoundSettings::creature},
    {"soundItems", &ProtocolSoundSettings::items},
    {"soundEventVolume", &ProtocolSoundSettings::events},
    {"soundUI", &ProtocolSoundSettings::ui},
    {"soundAmbience", &ProtocolSoundSettings::ambience},
};

// The switches stand in two tables because the console switch is read between them and takes its
// default from another key. Together the reads are 7 percentages, 16 switches, the 2 console keys
// and 9 more switches: 34.
constexpr SwitchKey kSwitchKeysBeforeConsole[] = {
    {"battleSoundOwnBattleSubChannelsAttack", &ProtocolSoundSettings::ownAttack},
    {"battleSoundOwnBattleSoundSubChannelsHealing", &ProtocolSoundSettings::ownHealing},
    {"battleSoundOwnBattleSoundSubChannelsSupport", &ProtocolSoundSettings::ownSupport},
    {"battleSoundOwnBattleSoundSubChannelsWeapons", &ProtocolSoundSettings::ownWeapons},
    {"battleSoundOtherPlayersSubChannelsAttack", &ProtocolSoundSettings::otherAttack},
    {"battleSoundOtherPlayersSubChannelsHealing", &ProtocolSoundSettings::otherHealing},
    {"battleSoundOtherPlayersSubChannelsSupport", &ProtocolSoundSettings::otherSupport},
    {"battleSoundOtherPlayersSubChannelsWeapons", &ProtocolSoundSettings::otherWeapons},
    {"battleSoundCreatureSubChannelsNoises", &ProtocolSoundSettings::creatureNoises},
    {"battleSoundCreatureSubChannelsNoisesDeath", &ProtocolSoundSettings::creatureDeathNoises},
    {"battleSoundCreatureSubChannelsAttacksAndSpells", &ProtocolSoundSettings::creatureAttacksAndSpells},
    {"soundFoodAndBeverages", &ProtocolSoundSettings::foodAndBeverages},
    {"soundMoveItem", &ProtocolSoundSettings::moveItem},
    {"soundUIsubChannelsInteractions", &ProtocolSoundSettings::uiInteractions},
    {"soundUIsubChannelsJoinLeaveParty", &ProtocolSoundSettings::uiJoinLeaveParty},
    {"soundUIsubChannelsVipLoginLogout", &ProtocolSoundSettings::uiVipLoginLogout},
};

// Read for the default of the console switch alone.
constexpr const char* kNotificationInteractionsKey = "soundNotificationUIInteractions";
constexpr const char* kConsoleMessagesKey = "soundNotificationConsoleMessages";

constexpr SwitchKey kSwitchKeysAfterConsole[] = {
    {"soundNotificationsubChannelsParty", &ProtocolSoundSettings::party},
    {"soundNotificationsubChannelsGuild", &ProtocolSoundSettings::guild},
    {"soundNotificationsubChannelsLocalChat", &ProtocolSoundSettings::localChat},
    {"soundNotificationsubChannelsPrivateMessages", &ProtocolSoundSettings::privateMessages},
    {"soundNotificationsubChannelsNPC", &ProtocolSoundSettings::npc},
    {"soundNotificationsubChannelsGlobal", &ProtocolSoundSettings::global},
    {"soundNotificationsubChannelsTeamFinder", &ProtocolSoundSettings::teamFinder},
    {"soundNotificationsubChannelsRaidAnnouncements", &ProtocolSoundSettings::raidAnnouncements},
    {"soundNotificationsubChannelsSystemAnnouncements", &ProtocolSoundSettings::systemAnnouncements},
};

}

// No range is enforced: "-5" gives -5, which mutes, and "250" gives 250, which the player of the
// sound must cut down.
int parseSoundPercent(std::string_view text)
{
    text = trimmed(text);
    // from_chars takes no plus sign, which stoi does.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+')
        text.remove_prefix(1);
    int value = 0;
    // Stops at the first character that is not a digit, so "75%" gives 75. Empty text, "abc" and
    // "99999999999" report an error and give 100, as does "+-5", whose plus sign was left in
    // place.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() ? value : kDefaultPercent;
}

// No value is kept apart from false, so that the caller can put its own default in place of a
// missing or unknown text.
std::optional<bool> parseSoundSwitch(std::string_view text)
{
    // Lowering the case changes characters, so it needs a string of its own; " TRUE " becomes
    // "true".
    std::string lower(trimmed(text));
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "true" || lower == "1")
        return true;
    if (lower == "false" || lower == "0")
        return false;
    return std::nullopt;
}

// Every member is assigned on each call, so a key that has disappeared since the last read puts
// its option back to the default and does not keep the earlier value.
void ProtocolSoundSettings::read(const ValueSource& value)
{
    for (const PercentKey& entry : kPercentKeys)
        this->*entry.member = parseSoundPercent(value(entry.key));
    const auto readSwitch = [&](const char* key, bool fallback) { return parseSoundSwitch(value(key)).value_or(fallback); };
    for (const SwitchKey& entry : kSwitchKeysBeforeConsole)
        this->*entry.member = readSwitch(entry.key, true);
    // Kept in a local because only the next line needs it. With this "false" and no console key,
    // the console messages are off; a console key of "true" turns them on regardless.
    const bool interactions = readSwitch(kNotificationInteractionsKey, true);
    consoleMessages = readSwitch(kConsoleMessagesKey, interactions);
    for (const SwitchKey& entry : kSwitchKeysAfterConsole)
        this->*entry.member = readSwitch(entry.key, true);
}

// Kinds with a percentage of their own ignore the source: a UI sound takes the UI percentage even
// when a creature is given as its source. The rest, such as spells and weapons, go by who made
// them.
int ProtocolSoundSettings::volumePercent(uint8_t source, ClientSoundType kind) const
{
    switch (kind) {
    case SoundTypeAmbienceStream: return ambience;
    case SoundTypeFoodAndDrink:
    case SoundTypeItemMovement: return items;
    case SoundTypeEvent: return events;
    case SoundTypeUI:
    case SoundTypeWhisperWithoutOpenChat:
    case SoundTypeChatMessage:
    case SoundTypeParty:
    case SoundTypeVipList:
    case SoundTypeRaidAnnouncement:
    case SoundTypeServerMessage: return ui;
    default: break;
    }
    // No source counts as the player's own battle here, whereas isKindEnabled lets it through
    // without a switch.
    switch (source) {
    case SoundSourceNone:
    case SoundSourceOwn: return ownBattle;
    case SoundSourceOtherPlayers: return otherPlayers;
    case SoundSourceCreatures: return creature;
    default: return kDefaultPercent;
    }
}

// The first switch settles the kinds whose answer does not depend on the source. The console
// switch acts as a master for the five message kinds: each needs its own switch and that one.
// Kinds not named here, such as events, are on, so only their percentage can silence them.
bool ProtocolSoundSettings::isKindEnabled(uint8_t source, ClientSoundType kind) const
{
    switch (kind) {
    case SoundTypeFoodAndDrink: return foodAndBeverages;
    case SoundTypeItemMovement: return moveItem;
    case SoundTypeUI: return uiInteractions;
    case SoundTypeVipList: return uiVipLoginLogout;
    case SoundTypeWhisperWithoutOpenChat: return privateMessages && consoleMessages;
    case SoundTypeChatMessage: return localChat && consoleMessages;
    case SoundTypeParty: return party && consoleMessages;
    case SoundTypeRaidAnnouncement: return raidAnnouncements && consoleMessages;
    case SoundTypeServerMessage: return systemAnnouncements && consoleMessages;
    case SoundTypeSpellAttack:
    case SoundTypeSpellHealing:
    case SoundTypeSpellSupport:
    case SoundTypeWeaponAttack:
    case SoundTypeCreatureNoise:
    case SoundTypeCreatureDeath:
    case SoundTypeCreatureAttack: break;
    default: return true;
    }

    // Noises and deaths are settled by source before the spell and weapon switches, which know
    // nothing of them. From the player's own source they have no switch and are on.
    const bool noise = kind == SoundTypeCreatureNoise;
    const bool death = kind == SoundTypeCreatureDeath;
    switch (source) {
    case SoundSourceOwn:
        if (noise || death)
            return true;
        break;
    case SoundSourceOtherPlayers:
        if (noise)
            return creatureNoises;
        if (death)
            return creatureDeathNoises;
        break;
    case SoundSourceCreatures:
        if (noise)
            return creatureNoises;
        if (death)
            return creatureDeathNoises;
        return creatureAttacksAndSpells;
    default: return true;
    }
    // Only the player's own and other players' sounds get this far, so one flag is enough to
    // choose between the two sets.
    const bool own = source == SoundSourceOwn;
    switch (kind) {
    case SoundTypeSpellAttack: return own ? ownAttack : otherAttack;
    case SoundTypeSpellHealing: return own ? ownHealing : otherHealing;
    case SoundTypeSpellSupport: return own ? ownSupport : otherSupport;
    // Takes weapon attacks, and also creature attacks reported from a player's source.
    default: return own ? ownWeapons : otherWeapons;
    }
}
