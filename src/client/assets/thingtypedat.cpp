// Reading one thing type from its dat record.

#include "datcursor.h"
#include "datformat.h"
#include "datvaluereader.h"
#include "loadarena.h"
#include "phaseanimator.h"
#include "thingtype.h"
#include "thingtypeblock.h"

#include <framework/core/exception.h>
#include <framework/core/littleendian.h>

#include <boost/container/small_vector.hpp>

#include <algorithm>
#include <limits>
#include <span>

namespace {

// A record may hold this many attribute codes before its end byte.
constexpr int kMaxAttributes = 254;
constexpr uint8_t kIdleGroup = 0;
constexpr uint8_t kMovingGroup = 1;

uint8_t lowByte(uint16_t value)
{
    return static_cast<uint8_t>(value & 0xFF);
}

struct GroupSize
{
    // Made in its list's place: a copy of a whole one from the stack would
    // read it across the stores that wrote it there.
    GroupSize(int width, int height, size_t spriteCount) : width(width), height(height), spriteCount(spriteCount) {}

    int width;
    int height;
    size_t spriteCount;
};
using GroupSizes = boost::container::small_vector<GroupSize, 4>;

// The number of ids once the ids of smaller groups are spread over frames of
// the largest size (`width` x `height`).
uint64_t spreadCount(const GroupSizes& groups, int width, int height)
{
    const auto frameSize = static_cast<uint64_t>(width) * height;
    uint64_t count = 0;
    for (const GroupSize& group : groups) {
        const uint64_t groupFrameSize = static_cast<uint64_t>(group.width) * group.height;
        count += groupFrameSize == 0 ? 0 : group.spriteCount / groupFrameSize * frameSize;
    }
    return count;
}

// Writes the ids of the groups in order, each frame of a smaller group
// spread over a frame of the largest size with empty cells (0) to its right
// and below.
void spreadSprites(const uint32_t* ids, const GroupSizes& groups, int width, int height, uint32_t* sprites)
{
    for (const GroupSize& group : groups) {
        if (group.width == width && group.height == height) {
            sprites = std::copy_n(ids, group.spriteCount, sprites);
            ids += group.spriteCount;
            continue;
        }
        const size_t groupFrameSize = static_cast<size_t>(group.width) * group.height;
        const size_t frames = groupFrameSize == 0 ? 0 : group.spriteCount / groupFrameSize;
        // The frames are emptied in one go and their ids set cell by cell:
        // the rows are a few cells long, too short for a call to copy or
        // fill each.
        const size_t frameSize = static_cast<size_t>(width) * height;
        std::fill_n(sprites, frames * frameSize, 0u);
        for (size_t frame = 0; frame < frames; ++frame, sprites += frameSize) {
            for (int row = 0; row < group.height; ++row) {
                for (int column = 0; column < group.width; ++column)
                    sprites[row * width + column] = *ids++;
            }
        }
    }
}

// The bytes of a frame group's layout, up to its animation record.
struct RecordGroupLayout
{
    uint8_t width;
    uint8_t height;
    uint8_t exactSize;
    uint8_t layers;
    uint8_t patternX;
    uint8_t patternY;
    uint8_t patternZ;
    uint8_t phases;
};
// A layout with all of its bytes: the exact size and the z patterns are
// there only for some sizes and versions.
constexpr size_t kLongestLayout = sizeof(RecordGroupLayout);

template<typename NextByte>
[[gnu::always_inline]] inline RecordGroupLayout readLayout(NextByte next, bool hasPatternZ)
{
    RecordGroupLayout layout;
    layout.width = next();
    layout.height = next();
    layout.exactSize = layout.width > 1 || layout.height > 1 ? next() : 0;
    layout.layers = next();
    layout.patternX = next();
    layout.patternY = next();
    layout.patternZ = hasPatternZ ? next() : 1;
    layout.phases = next();
    return layout;
}

// A layout whole in memory is read with one bounds check for all of its
// bytes, which is most of what a load of small records checks.
[[gnu::always_inline]] inline RecordGroupLayout readLayout(DatCursor& in, bool hasPatternZ)
{
    if (const uint8_t* const bytes = in.peek(kLongestLayout)) {
        size_t used = 0;
        const RecordGroupLayout layout = readLayout([&] { return bytes[used++]; }, hasPatternZ);
        in.skip(used);
        return layout;
    }
    return readLayout([&] { return in.getU8(); }, hasPatternZ);
}

[[noreturn]] void throwTooManySprites()
{
    throw stdext::exception("a thing type has more than 4096 sprites");
}

// Most types have a few ids: they are copied here one by one, which costs
// less than the calls of a copy of the bytes.
constexpr size_t kIdsCopiedInline = 16;

[[gnu::always_inline]] inline void readSpriteIds(DatCursor& in, const DatFormat& format, uint32_t* ids, size_t count)
{
    if (!format.wideSpriteIds) {
        in.byReader([&](DatValueReader& reader) { reader.getU16s(ids, count); });
        return;
    }
    const uint8_t* const from = count <= kIdsCopiedInline ? in.take(count * sizeof(uint32_t)) : nullptr;
    if (!from) {
        in.byReader([&](DatValueReader& reader) { reader.getU32s(ids, count); });
        return;
    }
    for (size_t index = 0; index < count; ++index)
        ids[index] = loadLittleEndian<uint32_t>(from + index * sizeof(uint32_t));
}

}

[[gnu::always_inline]] inline void ThingType::readAttributes(DatCursor& in, const DatFormat& format, LoadArena* arena)
{
    uint64_t flags = m_flags;
    int count = 0;
    for (uint8_t byte = in.getU8(); byte != ThingLastAttr; byte = in.getU8()) {
        if (++count > kMaxAttributes)
            throwCorruptAttributes(count, format.attributeCodes[byte]);
        flags |= format.attributeFlags[byte];
        // Most codes of a record carry nothing: asking first keeps them off
        // the payload switch's jump, which a load's mix of codes keeps
        // mispredicting, and off the lookup of their code.
        if (format.attributePayloads[byte])
            readAttributePayload(format.attributeCodes[byte], in, format, arena);
    }
    m_flags = flags;
}

[[gnu::always_inline]] inline void ThingType::readAttributePayload(uint8_t attr, DatCursor& in, const DatFormat& format, LoadArena* arena)
{
    // NOTE: a code handled here carries a payload by DatFormat too.
    switch (attr) {
    case ThingAttrGround: m_groundSpeed = in.getU16(); break;
    case ThingAttrWritable:
    case ThingAttrWritableOnce: m_maxTextLength = in.getU16(); break;
    case ThingAttrLight:
        m_light.intensity = lowByte(in.getU16());
        m_light.color = lowByte(in.getU16());
        break;
    case ThingAttrDisplacement:
        if (format.clientVersion < DatFormat::kPatternZVersion) {
            m_displacement = {8, 8};
        } else {
            const uint16_t x = in.getU16();
            const uint16_t y = in.getU16();
            if (format.signedDisplacement)
                m_displacement = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
            else
                m_displacement = {x, y};
        }
        break;
    case ThingAttrElevation: m_elevation = lowByte(in.getU16()); break;
    case ThingAttrMinimapColor: m_minimapColor = lowByte(in.getU16()); break;
    case ThingAttrLensHelp: m_lensHelp = lowByte(in.getU16()); break;
    case ThingAttrCloth: m_clothSlot = lowByte(in.getU16()); break;
    case ThingAttrMarket: in.byReader([&](DatValueReader& reader) { readMarketData(reader, arena); }); break;
    case ThingAttrDefaultAction: m_defaultAction = lowByte(in.getU16()); break;
    default: break;
    }
}

void ThingType::readMarketData(DatValueReader& reader, LoadArena* arena)
{
    MarketData& market = editDetails(arena).marketData;
    market.category = lowByte(reader.getU16());
    market.tradeAs = reader.getU16();
    market.showAs = reader.getU16();
    market.name = reader.getString();
    market.restrictVocation = reader.getU16();
    market.requiredLevel = reader.getU16();
}

[[gnu::always_inline]] inline uint32_t* ThingType::storeSprites(size_t count, LoadArena* arena)
{
    if (!arena) {
        std::vector<uint32_t>& own = editDetails().ownSprites;
        own.assign(count, 0);
        setSprites(own);
        return own.data();
    }
    // A load's ids go into its arena: tens of thousands of small lists
    // would otherwise be as many heap blocks.
    if (Details* details = m_details.load(std::memory_order_relaxed))
        details->ownSprites = {};
    auto* const ids = static_cast<uint32_t*>(arena->allocate(count * sizeof(uint32_t), alignof(uint32_t)));
    setSprites({ids, count});
    return ids;
}

void ThingType::setSprites(std::span<const uint32_t> ids)
{
    m_spriteIds = ids.data();
    m_spriteCount = static_cast<uint16_t>(ids.size());
}

void ThingType::readAnimation(uint8_t groupType, uint8_t phases, DatValueReader& reader, LoadArena* arena)
{
    // A load keeps the record for an animator made when first asked for.
    // The record of a group of another type is read and dropped.
    const bool kept = groupType == kIdleGroup || groupType == kMovingGroup;
    if (kept && arena) {
        const PhaseAnimator::Record record = PhaseAnimator::readRecord(phases, reader, *arena);
        Animators& animators = editAnimators(arena);
        (groupType == kMovingGroup ? animators.moving : animators.idle).set(record);
        return;
    }
    std::unique_ptr<PhaseAnimator> animator = PhaseAnimator::unserialize(phases, reader);
    if (kept) {
        Animators& animators = editAnimators();
        (groupType == kMovingGroup ? animators.moving : animators.idle).set(std::move(animator));
    }
}

[[gnu::always_inline]] inline uint64_t ThingType::readGroupLayout(
    uint8_t groupType, DatCursor& in, const DatFormat& format, LoadArena* arena)
{
    const RecordGroupLayout layout = readLayout(in, format.clientVersion >= DatFormat::kPatternZVersion);
    const uint8_t phases = layout.phases;
    m_size = {layout.width, layout.height};
    m_realSize = std::max(m_realSize, layout.exactSize);
    m_layers = layout.layers;
    m_numPatternX = layout.patternX;
    m_numPatternY = layout.patternY;
    m_numPatternZ = layout.patternZ;
    addAnimationPhases(phases);

    if (phases > 1 && format.animationRecords)
        in.byReader([&](DatValueReader& reader) { readAnimation(groupType, phases, reader, arena); });
    // Counted wide, since a corrupt record must not size a huge list, and
    // multiplied in pairs, whose products a load waits for one after the
    // other otherwise.
    const uint32_t patterns = uint32_t{layout.layers} * layout.patternX * (uint32_t{layout.patternY} * layout.patternZ);
    return uint64_t{patterns} * (uint32_t{layout.width} * layout.height * phases);
}

[[gnu::always_inline]] inline void ThingType::readFrameGroups(DatCursor& in, const DatFormat& format, LoadArena* arena)
{
    const bool listsGroups = m_category == ThingCategoryCreature && format.frameGroups;
    const uint8_t groupCount = listsGroups ? in.getU8() : 1;
    if (groupCount == 1) {
        // One group reads straight into the type's list.
        const uint64_t count = readGroupLayout(listsGroups ? in.getU8() : kIdleGroup, in, format, arena);
        if (count > kMaxSprites)
            throwTooManySprites();
        readSpriteIds(in, format, storeSprites(static_cast<size_t>(count), arena), static_cast<size_t>(count));
        return;
    }

    in.byReader([&](DatValueReader& reader) { readFrameGroupsApart(groupCount, reader, format, arena); });
}

void ThingType::readFrameGroupsApart(uint8_t groupCount, DatValueReader& reader, const DatFormat& format, LoadArena* arena)
{
    DatCursor in(reader);
    // The ids of several groups are gathered first, so that the type's list
    // is made once, at its final size.
    thread_local const std::unique_ptr<uint32_t[]> gathered = std::make_unique_for_overwrite<uint32_t[]>(kMaxSprites);
    size_t gatheredCount = 0;
    GroupSizes groups;
    // The sizes are compared as they are read: the groups' list holds each
    // width and height as written apart, and a comparison of both at once
    // would read them across the two stores.
    int width = 0;
    int height = 0;
    int narrowest = std::numeric_limits<int>::max();
    int lowest = std::numeric_limits<int>::max();
    for (uint8_t group = 0; group < groupCount; ++group) {
        const uint64_t count = readGroupLayout(in.getU8(), in, format, arena);
        if (gatheredCount + count > kMaxSprites)
            throwTooManySprites();
        readSpriteIds(in, format, gathered.get() + gatheredCount, static_cast<size_t>(count));
        gatheredCount += static_cast<size_t>(count);
        const GroupSize& size = groups.emplace_back(m_size.width, m_size.height, static_cast<size_t>(count));
        width = std::max(width, size.width);
        height = std::max(height, size.height);
        narrowest = std::min(narrowest, size.width);
        lowest = std::min(lowest, size.height);
    }
    if (groupCount == 0)
        return;

    // When the groups' sizes differ, the type takes the largest width and
    // height; when the ids then do not fill frames of that size (layers x
    // patterns x phases of them), the ids of smaller groups are spread over
    // frames of the largest size, so that every frame has one layout.
    if (narrowest != width || lowest != height) {
        m_size = {width, height};
        const uint64_t frameCount = uint64_t{m_layers} * m_numPatternZ * m_numPatternY * m_numPatternX * m_animationPhases;
        if (frameCount * static_cast<uint64_t>(width) * height != gatheredCount) {
            // Spreading small frames over large ones multiplies their ids;
            // the result is held to the same limit as what was read.
            const uint64_t count = spreadCount(groups, width, height);
            if (count > kMaxSprites)
                throwTooManySprites();
            spreadSprites(gathered.get(), groups, width, height, storeSprites(static_cast<size_t>(count), arena));
            return;
        }
    }
    std::copy_n(gathered.get(), gatheredCount, storeSprites(gatheredCount, arena));
}

void ThingType::throwCorruptAttributes(int count, uint8_t attr) const
{
    throw stdext::exception(
        "corrupt data (id: {}, category: {}, count: {}, lastAttr: {})", m_id, static_cast<int>(m_category), count, static_cast<int>(attr));
}

void ThingType::unserialize(uint16_t clientId, ThingCategory category, FileStream& stream, const DatFormat& format, LoadArena* arena)
{
    DatValueReader reader(stream);
    unserialize(clientId, category, reader, format, arena);
}

[[gnu::always_inline]] inline void ThingType::readDatRecord(DatCursor& in, const DatFormat& format, LoadArena* arena)
{
    readAttributes(in, format, arena);
    readFrameGroups(in, format, arena);
}

void ThingType::unserialize(uint16_t clientId, ThingCategory category, DatValueReader& reader, const DatFormat& format, LoadArena* arena)
{
    m_null = false;
    m_id = clientId;
    m_category = category;
    // The groups' phases add up from none; a new type has none already.
    m_animationPhases = 0;
    DatCursor in(reader);
    readDatRecord(in, format, arena);
    // The type is not published yet: the slots may be looked at unlocked.
    if (m_firstTexture || m_textureExtras)
        resetTextureSlots();
}

void ThingType::readDatRecords(ThingTypeBlock& block, ThingCategory category, size_t firstId, size_t endId, DatValueReader& reader,
    const DatFormat& format, ThingTypeTable& table)
{
    // Each record is read inline: a call for each would cost more than some
    // records take to read.
    LoadArena& arena = block.arena();
    DatCursor in(reader);
    for (size_t id = firstId; id < endId; ++id) {
        ThingType& type = block.makeType(static_cast<uint16_t>(id), category);
        type.readDatRecord(in, format, &arena);
        table.push_back(&type);
    }
}
