/*
 * Builds a protobuf sound bank record by record in memory and serialises it on request; a separate
 * helper writes the JSON catalogue that lists files by type. The adders return the writer itself,
 * so calls chain, and records of a kind keep the order of the calls. Ids go in as given: an effect
 * may name a sound that was not added.
 */
#include "soundbankwriter.h"

#include <framework/sound/sounds.pb.h>

namespace schema = zembra::protobuf::sounds;

SoundBankWriter::SoundBankWriter() : m_bank(std::make_unique<schema::Sounds>()) {}

// The destructor and the moves are defaulted here, where the schema class is complete; the header
// only declares it, and unique_ptr needs the full type to delete it.
SoundBankWriter::~SoundBankWriter() = default;
SoundBankWriter::SoundBankWriter(SoundBankWriter&&) noexcept = default;
SoundBankWriter& SoundBankWriter::operator=(SoundBankWriter&&) noexcept = default;

SoundBankWriter& SoundBankWriter::sound(uint32_t id, const std::string& fileName)
{
    schema::Sound* sound = m_bank->add_sound();
    sound->set_id(id);
    sound->set_filename(fileName);
    return *this;
}

SoundBankWriter& SoundBankWriter::effect(uint32_t id, uint32_t type, uint32_t simpleSoundId, std::vector<uint32_t> randomSoundIds)
{
    schema::NumericSoundEffect* effect = m_bank->add_numeric_sound_effect();
    effect->set_id(id);
    effect->set_numeric_sound_type(static_cast<schema::ENumericSoundType>(type));
    if (simpleSoundId != 0)
        effect->mutable_simple_sound_effect()->set_sound_id(simpleSoundId);
    // The mutable accessor creates the submessage on first use, so with no ids the random effect
    // stays absent.
    if (!randomSoundIds.empty()) {
        for (const uint32_t soundId : randomSoundIds)
            effect->mutable_random_sound_effect()->add_random_sound_id(soundId);
    }
    return *this;
}

SoundBankWriter& SoundBankWriter::ambience(
    uint32_t id, std::vector<uint32_t> itemTypeIds, std::vector<std::pair<uint32_t, uint32_t>> loops, uint32_t maxSoundDistance)
{
    schema::AmbienceObjectStream* ambience = m_bank->add_ambience_object_stream();
    ambience->set_id(id);
    for (const uint32_t itemTypeId : itemTypeIds)
        ambience->add_counted_appearance_types(itemTypeId);
    for (const auto& [count, loopingSoundId] : loops) {
        schema::AppearanceTypesCountSoundEffect* loop = ambience->add_sound_effects();
        loop->set_count(count);
        loop->set_looping_sound_id(loopingSoundId);
    }
    ambience->set_max_sound_distance(maxSoundDistance);
    return *this;
}

std::string SoundBankWriter::bytes() const
{
    return m_bank->SerializeAsString();
}

std::string soundCatalogJson(std::initializer_list<std::pair<std::string, std::string>> entries)
{
    std::string json = "[";
    for (const auto& [type, file] : entries) {
        // Only the opening bracket is there before the first entry, so a size of 1 means no comma
        // is due.
        if (json.size() > 1)
            json += ", ";
        // The strings go in unescaped, so they must hold no quotes, backslashes or control
        // characters.
        json += R"({"type": ")" + type + R"(", "file": ")" + file + "\"}";
    }
    return json + "]";
}
