#pragma once

#include <array>
#include <cstdint>

// What the dat format of the chosen client version looks like: read once from
// the game version when a load starts, since the version and the features
// cannot change while it runs.
struct DatFormat
{
    uint16_t clientVersion = 0;
    // Sprite ids are 32-bit.
    bool wideSpriteIds = false;
    // Animated groups carry an animation record.
    bool animationRecords = false;
    // Creature records list their frame groups.
    bool frameGroups = false;
    // Displacements are signed.
    bool signedDisplacement = false;

    // The format of the game version now set.
    static DatFormat current();

    // The attribute code (ThingAttr) of a file byte other than the list's end
    // (255), by the band of the client version.
    uint8_t mapAttribute(uint8_t byte) const;

    // mapAttribute, the code's property bit (ThingType::attrToFlag) and
    // whether values follow the code, of every file byte, looked up once: a
    // load maps a few hundred thousand. The reader asks for the payload by
    // the file byte, not by its code, so that its most frequent question
    // waits for one lookup.
    // NOTE: only current() fills them.
    std::array<uint8_t, 256> attributeCodes{};
    std::array<uint64_t, 256> attributeFlags{};
    std::array<bool, 256> attributePayloads{};

    // Versions before it have no z patterns and a fixed displacement.
    static constexpr uint16_t kPatternZVersion = 755;
};
