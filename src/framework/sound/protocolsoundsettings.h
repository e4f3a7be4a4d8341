#pragma once

// The player's options for the sounds the game server reports: seven
// volume percentages and the switches of the sound kinds, as scripts keep
// them in the settings configuration. A percentage of 1 or less mutes what
// it governs.

#include "soundcatalog.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Who a server sound comes from.
enum ProtocolSoundSource : uint8_t {
    SoundSourceNone = 0,
    SoundSourceOwn = 1,
    SoundSourceOtherPlayers = 2,
    SoundSourceCreatures = 3,
};

struct ProtocolSoundSettings
{
    // The setting's text for a key; empty when it has none.
    using ValueSource = std::function<std::string(const std::string& key)>;

    // Reads the 34 keys in their order; what does not parse keeps the default.
    void read(const ValueSource& value);

    int volumePercent(uint8_t source, ClientSoundType kind) const;
    // The switches of the kind from the source (the volume aside).
    bool isKindEnabled(uint8_t source, ClientSoundType kind) const;

    int ownBattle = 100;
    int otherPlayers = 100;
    int creature = 100;
    int items = 100;
    int events = 100;
    int ui = 100;
    int ambience = 100;

    bool ownAttack = true;
    bool ownHealing = true;
    bool ownSupport = true;
    bool ownWeapons = true;
    bool otherAttack = true;
    bool otherHealing = true;
    bool otherSupport = true;
    bool otherWeapons = true;
    bool creatureNoises = true;
    bool creatureDeathNoises = true;
    bool creatureAttacksAndSpells = true;
    bool foodAndBeverages = true;
    bool moveItem = true;
    bool uiInteractions = true;
    bool uiJoinLeaveParty = true;
    bool uiVipLoginLogout = true;
    bool consoleMessages = true;
    bool party = true;
    bool guild = true;
    bool localChat = true;
    bool privateMessages = true;
    bool npc = true;
    bool global = true;
    bool teamFinder = true;
    bool raidAnnouncements = true;
    bool systemAnnouncements = true;
};

// A percentage as std::stoi reads it, after trimming: an optional sign and
// leading digits, the rest ignored; 100 for what has no number or leaves
// the int range.
int parseSoundPercent(std::string_view text);
// "true" or "1", "false" or "0", in any case and trimmed; none otherwise.
std::optional<bool> parseSoundSwitch(std::string_view text);
