/*
 * Fills the sound tables from a JSON catalogue and its protobuf banks, and answers lookups on
 * them. loadClientFiles walks the catalogue and passes the entries of type "sounds" to
 * loadSoundBank, which parses a bank completely before it writes to the tables. File names
 * accumulate from bank to bank, while effects and item ambiences are replaced by each bank that
 * parses. Lookups lead from an effect id to audio file ids, and from such an id to a file name.
 */
#include "soundcatalog.h"

#include <framework/core/exception.h>
#include <framework/core/logger.h>
#include <framework/resources/resourcemanager.h>
#include <framework/sound/sounds.pb.h>

#include <algorithm>
#include <array>
#include <string_view>

#include <fmt/format.h>
#include <google/protobuf/stubs/logging.h>
#include <nlohmann/json.hpp>

namespace {

namespace schema = zembra::protobuf::sounds;

// A bank lies in the catalogue's own directory: a name that could climb out
// of it, or reach into another, is not one.
bool isPlainFileName(std::string_view name)
{
    // The explicit length 3 keeps the null character in the set; built from the bare literal, the
    // view would end before it and such names would pass.
    return !name.empty() && name != "." && name != ".." && name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

ClientSoundEffect makeEffect(const schema::NumericSoundEffect& message)
{
    ClientSoundEffect effect;
    effect.id = message.id();
    effect.type = static_cast<ClientSoundType>(message.numeric_sound_type());
    // Without this part the id stays 0, which the lookups read as no simple sound.
    if (message.has_simple_sound_effect())
        effect.simpleSoundId = message.simple_sound_effect().sound_id();
    const auto& random = message.random_sound_effect().random_sound_id();
    effect.randomSoundIds.assign(random.begin(), random.end());
    return effect;
}

ClientItemAmbience makeItemAmbience(const schema::AmbienceObjectStream& message)
{
    ClientItemAmbience ambience;
    ambience.id = message.id();
    ambience.itemTypeIds.assign(message.counted_appearance_types().begin(), message.counted_appearance_types().end());
    // The default is put in here, before the record is stored, so the maximum that loadSoundBank
    // computes already counts 8 for an ambience that gives 0.
    ambience.maxSoundDistance = message.max_sound_distance() == 0 ? SoundCatalog::kDefaultItemAmbienceDistance : message.max_sound_distance();
    for (const auto& effect : message.sound_effects())
        ambience.loops.emplace_back(effect.looping_sound_id(), effect.count());
    return ambience;
}

}

uint32_t ClientItemAmbience::loopFor(uint32_t itemCount) const
{
    const std::pair<uint32_t, uint32_t>* chosen = nullptr;
    for (const auto& loop : loops) {
        // With loops (10, 1), (11, 5) and (12, 5), 4 items choose 10 and 5 items choose 12: the >=
        // lets the later of two equal counts win.
        if (loop.second <= itemCount && (!chosen || loop.second >= chosen->second))
            chosen = &loop;
    }
    return chosen ? chosen->first : 0;
}

SoundCatalog::SoundCatalog() : m_random(std::random_device()()) {}

bool SoundCatalog::loadClientFiles(const std::string& directory, uint16_t clientVersion)
{
    try {
        const std::string path = g_resources.resolvePath(g_resources.guessFilePath(directory + "catalog-sound", "json"));
        const nlohmann::json catalog = nlohmann::json::parse(g_resources.readFileContents(path));
        // A top-level object is walked over its member values.
        for (const nlohmann::json& entry : catalog) {
            if (!entry.is_object())
                throw stdext::exception("a catalogue entry is not an object");
            const auto type = entry.find("type");
            // The result of loadSoundBank is not used, so a bank that fails to load neither ends
            // the walk nor makes the return value false. An entry without a "file" string throws
            // and does both.
            if (type != entry.end() && type->is_string() && *type == "sounds")
                loadSoundBank(directory, entry.at("file").get<std::string>());
        }
    } catch (const std::exception& e) {
        if (clientVersion >= kWarnFromClientVersion)
            g_logger.warning("Failed to load '{}' (Sounds): {}", directory, e.what());
        return false;
    }
    return true;
}

bool SoundCatalog::loadSoundBank(const std::string& directory, const std::string& fileName)
{
    // Parsed into a local message, so a failure returns before any table has been touched.
    schema::Sounds bank;
    try {
        if (!isPlainFileName(fileName))
            throw stdext::exception("a sound bank must be a file of the catalogue's directory");
        const std::string bytes = g_resources.readFileContents(g_resources.resolvePath(fmt::format("{}{}", directory, fileName)));
        // The library would write a line to standard error for each text of
        // a malformed bank; the bank's failure is reported once, below.
        const google::protobuf::LogSilencer quiet;
        if (!bank.ParseFromString(bytes))
            throw stdext::exception("Couldn't parse appearances lib.");
    } catch (const std::exception& e) {
        g_logger.error("Failed to load soundbank '{}': {}", fileName, e.what());
        return false;
    }

    // Here the last record of a duplicate id wins, and names from earlier banks stay unless this
    // one has the same id.
    for (const schema::Sound& sound : bank.sound())
        m_audioFileNames[sound.id()] = sound.filename();

    m_soundEffects.clear();
    // With duplicate ids the first record of the bank wins.
    for (const schema::NumericSoundEffect& message : bank.numeric_sound_effect())
        m_soundEffects.try_emplace(message.id(), makeEffect(message));

    clearItemAmbiences();
    for (const schema::AmbienceObjectStream& message : bank.ambience_object_stream()) {
        const auto [stored, inserted] = m_itemAmbiences.try_emplace(message.id(), makeItemAmbience(message));
        // Uses the stored record, not the message, so a rejected duplicate cannot raise the
        // maximum.
        m_maxItemAmbienceDistance = std::max(m_maxItemAmbienceDistance, stored->second.maxSoundDistance);
        // A duplicate id adds nothing: its items would count twice.
        if (inserted) {
            for (const uint32_t itemTypeId : stored->second.itemTypeIds)
                m_itemAmbiencesByItemId[itemTypeId].push_back(message.id());
        }
    }
    // Called last, when the ambiences, their index by item type and the maximum distance agree
    // again; a handler that reads the catalogue sees the new state whole.
    if (m_onItemAmbiencesReplaced)
        m_onItemAmbiencesReplaced();
    return true;
}

void SoundCatalog::clearItemAmbiences()
{
    // The index and the maximum are derived from the ambiences, so all three are reset together.
    m_itemAmbiences.clear();
    m_itemAmbiencesByItemId.clear();
    m_maxItemAmbienceDistance = 0;
}

std::string SoundCatalog::getAudioFileNameById(int id) const
{
    // A negative id wraps to a large unsigned key: -1 looks up 4294967295.
    const auto name = m_audioFileNames.find(static_cast<uint32_t>(id));
    return name != m_audioFileNames.end() ? name->second : std::string();
}

std::vector<uint32_t> SoundCatalog::getRandomSoundIds(uint32_t effectId) const
{
    const auto effect = m_soundEffects.find(effectId);
    if (effect == m_soundEffects.end())
        return {};
    if (!effect->second.randomSoundIds.empty())
        return effect->second.randomSoundIds;
    if (effect->second.simpleSoundId != 0)
        return {effect->second.simpleSoundId};
    return {};
}

ClientSoundType SoundCatalog::getSoundEffectType(uint32_t effectId) const
{
    const auto effect = m_soundEffects.find(effectId);
    return effect != m_soundEffects.end() ? effect->second.type : SoundTypeUnknown;
}

std::optional<uint32_t> SoundCatalog::pickAudioFileId(uint16_t effectId)
{
    const auto effect = m_soundEffects.find(effectId);
    if (effect == m_soundEffects.end())
        return std::nullopt;
    const std::vector<uint32_t>& random = effect->second.randomSoundIds;
    if (random.empty()) {
        if (effect->second.simpleSoundId != 0)
            return effect->second.simpleSoundId;
        return std::nullopt;
    }
    // A single candidate needs no draw, so the random generator does not advance.
    if (random.size() == 1)
        return random.front();
    // Both bounds are inclusive, hence size - 1: three ids give an index of 0, 1 or 2. The list is
    // known not to be empty here, so the subtraction cannot wrap.
    std::uniform_int_distribution<size_t> index(0, random.size() - 1);
    return random[index(m_random)];
}

std::string getSoundChannelName(int channelId)
{
    static constexpr std::array<std::string_view, 12> kNames = {
        "Music", "Ambient", "Effect", "Spells", "Item", "Event", "Own", "Others", "Creature", "UI", "Bot", "Secondary",
    };
    // Ids count from 1 and the array from 0, so id 10 reads index 9, "UI". The range check must
    // come first, as 0 would otherwise become a huge index.
    if (channelId < 1 || channelId > static_cast<int>(kNames.size()))
        return "Direct";
    return std::string(kNames[static_cast<size_t>(channelId - 1)]);
}
