#pragma once

// What the game's sound identifiers mean: which audio file an audio file id
// names, which files a numeric sound effect may play and of which kind it
// is, and which item types emit an ambient loop, how far it carries and
// which loop plays for how many such items. Loaded from a protocol
// version's catalogue, "catalog-sound.json", which lists protobuf sound
// banks; catalogues and banks are outside input, and a malformed one is
// reported and leaves the tables as they were.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// The kind of a numeric sound effect: the schema's numeric sound types, 0
// also for an effect the catalogue does not hold.
enum ClientSoundType : uint32_t {
    SoundTypeUnknown = 0,
    SoundTypeSpellAttack = 1,
    SoundTypeSpellHealing = 2,
    SoundTypeSpellSupport = 3,
    SoundTypeWeaponAttack = 4,
    SoundTypeCreatureNoise = 5,
    SoundTypeCreatureDeath = 6,
    SoundTypeCreatureAttack = 7,
    SoundTypeAmbienceStream = 8,
    SoundTypeFoodAndDrink = 9,
    SoundTypeItemMovement = 10,
    SoundTypeEvent = 11,
    SoundTypeUI = 12,
    SoundTypeWhisperWithoutOpenChat = 13,
    SoundTypeChatMessage = 14,
    SoundTypeParty = 15,
    SoundTypeVipList = 16,
    SoundTypeRaidAnnouncement = 17,
    SoundTypeServerMessage = 18,
    SoundTypeSpellGeneric = 19,
};

struct ClientSoundEffect
{
    uint32_t id = 0;
    ClientSoundType type = SoundTypeUnknown;
    // 0: none.
    uint32_t simpleSoundId = 0;
    // In file order; empty: none.
    std::vector<uint32_t> randomSoundIds;
};

struct ClientItemAmbience
{
    uint32_t id = 0;
    // The item types whose items emit the ambience, in file order.
    std::vector<uint32_t> itemTypeIds;
    // Tiles; 0 in the catalogue is read as 8.
    uint32_t maxSoundDistance = 0;
    // (looping sound id, count of emitting items from which it plays).
    std::vector<std::pair<uint32_t, uint32_t>> loops;

    // How far it carries, in tiles: 0 counts as 8.
    uint32_t audibleDistance() const { return maxSoundDistance != 0 ? maxSoundDistance : 8; }
    // The loop for that many emitting items: the one that needs the most of
    // them without needing more, the later one on a tie; 0 when none.
    uint32_t loopFor(uint32_t itemCount) const;
};

class SoundCatalog
{
public:
    // The audible distance of an item ambience that gives none.
    static constexpr uint32_t kDefaultItemAmbienceDistance = 8;
    // Client versions from which a failed catalogue load is worth a warning.
    static constexpr uint16_t kWarnFromClientVersion = 1300;

    SoundCatalog();

    // Reads "catalog-sound.json" in the directory (which ends with "/") and
    // every bank of type "sounds" it lists. False when the catalogue cannot
    // be read or walked; banks loaded before that stay loaded.
    bool loadClientFiles(const std::string& directory, uint16_t clientVersion);
    // One bank: its file names are added; its effects and item ambiences
    // replace the earlier ones. False, with the reason logged and the tables
    // unchanged, when it cannot be read or parsed.
    bool loadSoundBank(const std::string& directory, const std::string& fileName);

    // Empty when the catalogue has no such file.
    std::string getAudioFileNameById(int id) const;
    // The random list, else the simple id alone, else nothing.
    std::vector<uint32_t> getRandomSoundIds(uint32_t effectId) const;
    ClientSoundType getSoundEffectType(uint32_t effectId) const;
    // The audio file a played effect sounds: one of the random list when it
    // has one, else the simple id.
    std::optional<uint32_t> pickAudioFileId(uint16_t effectId);

    const std::map<uint32_t, std::string>& getAudioFileNames() const { return m_audioFileNames; }
    const std::map<uint32_t, ClientSoundEffect>& getSoundEffects() const { return m_soundEffects; }
    const std::map<uint32_t, ClientItemAmbience>& getItemAmbiences() const { return m_itemAmbiences; }
    const std::unordered_map<uint32_t, std::vector<uint32_t>>& getItemAmbiencesByItemId() const { return m_itemAmbiencesByItemId; }
    uint32_t getMaxItemAmbienceDistance() const { return m_maxItemAmbienceDistance; }

    void clearItemAmbiences();
    // Run after a bank replaced the item ambiences, for what was built on
    // the old ones.
    void setOnItemAmbiencesReplaced(std::function<void()> handler) { m_onItemAmbiencesReplaced = std::move(handler); }

private:
    std::map<uint32_t, std::string> m_audioFileNames;
    std::map<uint32_t, ClientSoundEffect> m_soundEffects;
    std::map<uint32_t, ClientItemAmbience> m_itemAmbiences;
    std::unordered_map<uint32_t, std::vector<uint32_t>> m_itemAmbiencesByItemId;
    uint32_t m_maxItemAmbienceDistance = 0;
    std::mt19937 m_random;
    std::function<void()> m_onItemAmbiencesReplaced;
};

// The display name of a client sound channel: 1 "Music" to 12 "Secondary",
// any other id "Direct".
std::string getSoundChannelName(int channelId);
