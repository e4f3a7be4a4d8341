#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Writes dat files byte by byte for the thing-type tests, benchmarks and
// fuzz seeds, with its own simple code: nothing of the reader is shared.

// The animation record of a group.
struct DatAnimation
{
    uint8_t sync = 0;
    int32_t loopCount = 0;
    int8_t startPhase = 0;
    // (minimum, maximum) per phase.
    std::vector<std::pair<uint32_t, uint32_t>> durations;
};

struct DatGroup
{
    // 0 idle, 1 moving; written only where the format lists groups.
    uint8_t type = 0;
    uint8_t width = 1;
    uint8_t height = 1;
    // Written only when width or height is above 1.
    uint8_t exactSize = 32;
    uint8_t layers = 1;
    uint8_t patternX = 1;
    uint8_t patternY = 1;
    uint8_t patternZ = 1;
    uint8_t phases = 1;
    // Written when the format carries animation records and phases > 1.
    std::optional<DatAnimation> animation;
    // Empty: the writer numbers the sprites on from its own counter.
    std::vector<uint32_t> sprites;
    // Writes no more ids than this, for records that claim more than a file
    // could hold.
    std::optional<size_t> spritesWritten;

    size_t spriteCount() const;
};

// One thing's record: the attribute bytes exactly as the file holds them
// (codes of the file's version band with their payloads), then the groups.
class DatRecord
{
public:
    // A code byte, then payload values.
    DatRecord& attr(uint8_t fileByte);
    DatRecord& u8(uint8_t value);
    DatRecord& u16(uint16_t value);
    DatRecord& u32(uint32_t value);
    DatRecord& str(std::string_view text);
    // Leaves out the list's end byte, for corrupt records.
    DatRecord& unterminated();
    DatRecord& group(DatGroup group);

    const std::string& attributes() const { return m_attributes; }
    bool isTerminated() const { return m_terminated; }
    const std::vector<DatGroup>& groups() const { return m_groups; }

private:
    std::string m_attributes;
    bool m_terminated = true;
    std::vector<DatGroup> m_groups;
};

struct DatLayout
{
    uint16_t clientVersion = 1100;
    bool wideSpriteIds = false;
    bool animationRecords = false;
    bool frameGroups = false;
};

class DatWriter
{
public:
    explicit DatWriter(DatLayout layout, uint32_t signature = 0x4A10C0DE);

    // Records are written in order: items from id 100, the rest from 1.
    DatWriter& item(DatRecord record);
    DatWriter& creature(DatRecord record);
    DatWriter& effect(DatRecord record);
    DatWriter& missile(DatRecord record);
    // Claims more ids than there are records, for cut files.
    DatWriter& highestItemId(uint16_t id);

    std::string bytes() const;

private:
    void writeRecord(std::string& out, const DatRecord& record, bool isCreature, uint32_t& nextSprite) const;

    DatLayout m_layout;
    uint32_t m_signature;
    std::vector<DatRecord> m_items;
    std::vector<DatRecord> m_creatures;
    std::vector<DatRecord> m_effects;
    std::vector<DatRecord> m_missiles;
    std::optional<uint16_t> m_highestItemId;
};

// A small complete file of the layout's version (from 755 on): item 100, a
// ground of speed 150 with a light (intensity 7, colour 215); item 101,
// stackable, 4 x 2 patterns; creature 1 with an idle 1 x 1 group and a moving
// 2 x 2 group of 3 phases; effect 1, 2 phases ping-pong; missile 1, 3 x 3
// patterns. The attribute codes are written in the layout's band.
std::string sampleDat(const DatLayout& layout);
