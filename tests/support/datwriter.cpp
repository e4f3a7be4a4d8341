/*
 * Builds the bytes of a .dat file from records that a test describes step by step. Each record
 * collects its attribute bytes and its sprite groups, the writer collects records by kind, and
 * bytes() writes the header and then every record through one function. The layout decides which
 * optional fields appear, so the same records can be written for different client versions. The
 * adding calls return the object itself so that they can be chained.
 */
#include "datwriter.h"

#include <algorithm>

namespace {

void put8(std::string& out, uint8_t value)
{
    out.push_back(static_cast<char>(value));
}

// The low byte goes first: 0x1234 becomes 34 12. The 32-bit form builds on this and puts its low
// half first.
void put16(std::string& out, uint16_t value)
{
    put8(out, static_cast<uint8_t>(value));
    put8(out, static_cast<uint8_t>(value >> 8));
}

void put32(std::string& out, uint32_t value)
{
    put16(out, static_cast<uint16_t>(value));
    put16(out, static_cast<uint16_t>(value >> 16));
}

}

// Starting the product with a size_t keeps the whole multiplication in that type. A group of 2 x 2
// tiles and 3 phases with everything else 1 has 12 sprites.
size_t DatGroup::spriteCount() const
{
    return size_t{layers} * patternZ * patternY * patternX * height * width * phases;
}

// The byte goes out as given, with no translation for the client version. An attribute's values
// must be added right after it, as in attr(ground).u16(150), because all of them go into one run
// of bytes.
DatRecord& DatRecord::attr(uint8_t fileByte)
{
    put8(m_attributes, fileByte);
    return *this;
}

DatRecord& DatRecord::u8(uint8_t value)
{
    put8(m_attributes, value);
    return *this;
}

DatRecord& DatRecord::u16(uint16_t value)
{
    put16(m_attributes, value);
    return *this;
}

DatRecord& DatRecord::u32(uint32_t value)
{
    put32(m_attributes, value);
    return *this;
}

// Writes a 16-bit length and then the text, with no closing zero.
DatRecord& DatRecord::str(std::string_view text)
{
    put16(m_attributes, static_cast<uint16_t>(text.size()));
    m_attributes.append(text);
    return *this;
}

// Leaves out the 255 that ends the attributes, for tests of damaged input. The groups are still
// written, straight after the attributes.
DatRecord& DatRecord::unterminated()
{
    m_terminated = false;
    return *this;
}

DatRecord& DatRecord::group(DatGroup group)
{
    m_groups.push_back(std::move(group));
    return *this;
}

DatWriter::DatWriter(DatLayout layout, uint32_t signature) : m_layout(layout), m_signature(signature) {}

DatWriter& DatWriter::item(DatRecord record)
{
    m_items.push_back(std::move(record));
    return *this;
}

DatWriter& DatWriter::creature(DatRecord record)
{
    m_creatures.push_back(std::move(record));
    return *this;
}

DatWriter& DatWriter::effect(DatRecord record)
{
    m_effects.push_back(std::move(record));
    return *this;
}

DatWriter& DatWriter::missile(DatRecord record)
{
    m_missiles.push_back(std::move(record));
    return *this;
}

// Replaces only the number in the header. The records written stay the same, so a test can make
// the header promise more or fewer items than follow.
DatWriter& DatWriter::highestItemId(uint16_t id)
{
    m_highestItemId = id;
    return *this;
}

std::string DatWriter::bytes() const
{
    std::string out;
    put32(out, m_signature);
    // Item ids start at 100, so two items give a highest id of 101. The other three kinds give
    // their plain counts.
    put16(out, m_highestItemId.value_or(static_cast<uint16_t>(99 + m_items.size())));
    put16(out, static_cast<uint16_t>(m_creatures.size()));
    put16(out, static_cast<uint16_t>(m_effects.size()));
    put16(out, static_cast<uint16_t>(m_missiles.size()));
    // One counter runs through all records in file order, items first and missiles last, so
    // sprites without ids of their own are numbered on from 1 across the whole file.
    uint32_t nextSprite = 1;
    for (const DatRecord& record : m_items)
        writeRecord(out, record, false, nextSprite);
    for (const DatRecord& record : m_creatures)
        writeRecord(out, record, true, nextSprite);
    for (const DatRecord& record : m_effects)
        writeRecord(out, record, false, nextSprite);
    for (const DatRecord& record : m_missiles)
        writeRecord(out, record, false, nextSprite);
    return out;
}

void DatWriter::writeRecord(std::string& out, const DatRecord& record, bool isCreature, uint32_t& nextSprite) const
{
    out += record.attributes();
    if (record.isTerminated())
        put8(out, 255);
    // Only creatures in a layout with frame groups carry a group count and a type byte for each
    // group. Elsewhere the groups follow one another unmarked.
    const bool listsGroups = isCreature && m_layout.frameGroups;
    if (listsGroups)
        put8(out, static_cast<uint8_t>(record.groups().size()));
    for (const DatGroup& group : record.groups()) {
        if (listsGroups)
            put8(out, group.type);
        put8(out, group.width);
        put8(out, group.height);
        // The exact size is written only when the group is larger than one tile.
        if (group.width > 1 || group.height > 1)
            put8(out, group.exactSize);
        put8(out, group.layers);
        put8(out, group.patternX);
        put8(out, group.patternY);
        if (m_layout.clientVersion >= 755)
            put8(out, group.patternZ);
        put8(out, group.phases);
        if (m_layout.animationRecords && group.phases > 1) {
            // A group with several phases but no animation of its own still needs the record here,
            // so the default one stands in.
            const DatAnimation animation = group.animation.value_or(DatAnimation{});
            put8(out, animation.sync);
            // The cast keeps the bits, so a loop count of -1 is written as four bytes of 255.
            put32(out, static_cast<uint32_t>(animation.loopCount));
            put8(out, static_cast<uint8_t>(animation.startPhase));
            for (uint8_t phase = 0; phase < group.phases; ++phase) {
                // Phases without a listed duration get 100 to 100, so the record has an entry for
                // every phase.
                const auto duration = phase < animation.durations.size() ? animation.durations[phase] : std::pair<uint32_t, uint32_t>{100, 100};
                put32(out, duration.first);
                put32(out, duration.second);
            }
        }
        // spritesWritten can cut the list short but not lengthen it, which lets a test end a group
        // too early.
        const size_t count = std::min(group.spriteCount(), group.spritesWritten.value_or(group.spriteCount()));
        for (size_t index = 0; index < count; ++index) {
            // Listed ids come first and do not move the counter. With the list {9}, three sprites
            // and the counter at 1, the ids are 9, 1, 2.
            const uint32_t id = index < group.sprites.size() ? group.sprites[index] : nextSprite++;
            if (m_layout.wideSpriteIds)
                put32(out, id);
            else
                put16(out, static_cast<uint16_t>(id));
        }
    }
}

// Makes a small valid file for the given layout: items 100 and 101, one creature, one effect and
// one missile. The creature gets its moving group only when the layout has frame groups.
std::string sampleDat(const DatLayout& layout)
{
    // The file bytes of the codes used, by band.
    const uint16_t version = layout.clientVersion;
    // Version 1100 is shifted, so stackable is 5 and light 22; 860 gives 5 and 21; 750 is in the
    // oldest band and gives 4 and 16.
    const bool shifted = version >= 1000 || (version >= 780 && version < 860);
    const bool oldest = version >= 740 && version < 755;
    const uint8_t ground = 0;
    const uint8_t stackable = oldest ? 4 : 5;
    const uint8_t light = oldest ? 16 : (shifted ? 22 : 21);

    DatGroup idle;
    DatGroup moving{.type = 1, .width = 2, .height = 2, .exactSize = 64, .phases = 3};
    moving.animation = DatAnimation{.sync = 1, .loopCount = 0, .startPhase = 0, .durations = {{100, 100}, {200, 200}, {300, 300}}};
    DatGroup effect{.phases = 2};
    effect.animation = DatAnimation{.sync = 0, .loopCount = -1, .startPhase = 0, .durations = {{75, 75}, {75, 75}}};

    DatRecord creature;
    creature.group(idle);
    if (layout.frameGroups)
        creature.group(moving);

    // The first item is a ground with the values 150 and a light of 7 and 215; the second is the
    // stackable one, with 4 x 2 patterns.
    return DatWriter(layout)
        .item(DatRecord().attr(ground).u16(150).attr(light).u16(7).u16(215).group(DatGroup{}))
        .item(DatRecord().attr(stackable).group(DatGroup{.patternX = 4, .patternY = 2}))
        .creature(creature)
        .effect(DatRecord().group(effect))
        .missile(DatRecord().group(DatGroup{.patternX = 3, .patternY = 3}))
        .bytes();
}
