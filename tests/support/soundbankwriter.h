#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zembra::protobuf::sounds {
class Sounds;
}

// Sound banks made with the schema's own classes, for the tests of the
// sound catalogue: each call adds one record, bytes() serialises the bank.
class SoundBankWriter
{
public:
    SoundBankWriter();
    ~SoundBankWriter();
    SoundBankWriter(SoundBankWriter&&) noexcept;
    SoundBankWriter& operator=(SoundBankWriter&&) noexcept;

    SoundBankWriter& sound(uint32_t id, const std::string& fileName);
    // A simple sound id of 0 leaves the simple effect out.
    SoundBankWriter& effect(uint32_t id, uint32_t type, uint32_t simpleSoundId, std::vector<uint32_t> randomSoundIds = {});
    // Loops as (count of items, looping sound id).
    SoundBankWriter& ambience(uint32_t id, std::vector<uint32_t> itemTypeIds, std::vector<std::pair<uint32_t, uint32_t>> loops,
        uint32_t maxSoundDistance = 0);

    std::string bytes() const;

private:
    std::unique_ptr<zembra::protobuf::sounds::Sounds> m_bank;
};

// A catalogue listing entries of (type, file) in order.
std::string soundCatalogJson(std::initializer_list<std::pair<std::string, std::string>> entries);
