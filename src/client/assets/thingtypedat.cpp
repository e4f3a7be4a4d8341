// Reading one thing type from its dat record.

#include "datformat.h"
#include "loadarena.h"
#include "phaseanimator.h"
#include "thingtype.h"

#include <framework/core/exception.h>
#include <framework/resources/filestream.h>

#include <boost/container/small_vector.hpp>

#include <algorithm>
#include <limits>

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
    int width;
    int height;
    size_t spriteCount;
};
using GroupSizes = boost::container::small_vector<GroupSize, 4>;

// When the groups' sizes differ, the type takes the largest width and
// height; when the ids then do not fill frames of that size (`frameCount`
// frames: layers x patterns x phases), the ids of smaller groups are spread
// over frames of the largest size, so that every frame has one layout.
// Answers whether `sprites` got the spread ids.
bool rebuildSprites(const std::vector<uint32_t>& ids, const GroupSizes& groups, uint64_t frameCount, Size& size, std::vector<uint32_t>& sprites)
{
    const bool sizesDiffer = std::ranges::any_of(
        groups, [&first = groups.front()](const GroupSize& group) { return group.width != first.width || group.height != first.height; });
    if (!sizesDiffer)
        return false;

    int width = 0;
    int height = 0;
    for (const GroupSize& group : groups) {
        width = std::max(width, group.width);
        height = std::max(height, group.height);
    }
    size = {width, height};
    const auto frameSize = static_cast<uint64_t>(width) * height;
    if (frameCount * frameSize == ids.size())
        return false;

    uint64_t rebuiltCount = 0;
    for (const GroupSize& group : groups) {
        const uint64_t groupFrameSize = static_cast<uint64_t>(group.width) * group.height;
        rebuiltCount += groupFrameSize == 0 ? 0 : group.spriteCount / groupFrameSize * frameSize;
    }
    // Spreading small frames over large ones multiplies their ids; the
    // result is held to the same limit as what was read.
    if (rebuiltCount > ThingType::kMaxSprites)
        throw stdext::exception("a thing type has more than 4096 sprites");

    sprites.clear();
    sprites.reserve(static_cast<size_t>(rebuiltCount));
    auto next = ids.cbegin();
    for (const GroupSize& group : groups) {
        if (group.width == width && group.height == height) {
            sprites.insert(sprites.end(), next, next + static_cast<std::ptrdiff_t>(group.spriteCount));
            next += static_cast<std::ptrdiff_t>(group.spriteCount);
            continue;
        }
        const size_t groupFrameSize = static_cast<size_t>(group.width) * group.height;
        const size_t frames = groupFrameSize == 0 ? 0 : group.spriteCount / groupFrameSize;
        for (size_t frame = 0; frame < frames; ++frame) {
            for (int h = 0; h < height; ++h) {
                for (int w = 0; w < width; ++w)
                    sprites.push_back(w < group.width && h < group.height ? *next++ : 0);
            }
        }
    }
    return true;
}

}

void ThingType::unserialize(uint16_t clientId, ThingCategory category, FileStream& stream, const DatFormat& format, LoadArena* arena)
{
    m_null = false;
    m_id = clientId;
    m_category = category;
    readAttributes(stream, format);
    readFrameGroups(stream, format, arena);
    resetTextureSlots();
}

void ThingType::readAttributes(FileStream& stream, const DatFormat& format)
{
    int count = 0;
    for (;;) {
        const uint8_t byte = stream.getU8();
        if (byte == ThingLastAttr)
            return;
        const uint8_t attr = format.mapAttribute(byte);
        if (++count > kMaxAttributes)
            throw stdext::exception("corrupt data (id: {}, category: {}, count: {}, lastAttr: {})", m_id, static_cast<int>(m_category),
                count, static_cast<int>(attr));
        m_flags |= attrToFlag(attr);
        readAttributePayload(attr, stream, format);
    }
}

void ThingType::readAttributePayload(uint8_t attr, FileStream& stream, const DatFormat& format)
{
    switch (attr) {
    case ThingAttrGround: m_groundSpeed = stream.getU16(); break;
    case ThingAttrWritable:
    case ThingAttrWritableOnce: m_maxTextLength = stream.getU16(); break;
    case ThingAttrLight:
        m_light.intensity = lowByte(stream.getU16());
        m_light.color = lowByte(stream.getU16());
        break;
    case ThingAttrDisplacement:
        if (format.clientVersion < DatFormat::kPatternZVersion) {
            m_displacement = {8, 8};
        } else {
            const uint16_t x = stream.getU16();
            const uint16_t y = stream.getU16();
            if (format.signedDisplacement)
                m_displacement = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
            else
                m_displacement = {x, y};
        }
        break;
    case ThingAttrElevation: m_elevation = lowByte(stream.getU16()); break;
    case ThingAttrMinimapColor: m_minimapColor = lowByte(stream.getU16()); break;
    case ThingAttrLensHelp: m_lensHelp = lowByte(stream.getU16()); break;
    case ThingAttrCloth: m_clothSlot = lowByte(stream.getU16()); break;
    case ThingAttrMarket:
        m_marketData.category = lowByte(stream.getU16());
        m_marketData.tradeAs = stream.getU16();
        m_marketData.showAs = stream.getU16();
        m_marketData.name = stream.getString();
        m_marketData.restrictVocation = stream.getU16();
        m_marketData.requiredLevel = stream.getU16();
        break;
    case ThingAttrDefaultAction: m_defaultAction = lowByte(stream.getU16()); break;
    default: break;
    }
}

void ThingType::addAnimationPhases(int phases)
{
    // The phase total sizes the texture slots; it must not wrap.
    const int total = m_animationPhases + phases;
    if (total > std::numeric_limits<uint8_t>::max())
        throw stdext::exception("a thing type has more than 255 animation phases (id: {}, category: {})", m_id, static_cast<int>(m_category));
    m_animationPhases = static_cast<uint8_t>(total);
}

uint32_t* ThingType::storeSprites(size_t count, LoadArena* arena)
{
    if (!arena) {
        m_ownSprites.assign(count, 0);
        m_sprites = m_ownSprites;
        return m_ownSprites.data();
    }
    // A load's ids go into its arena: tens of thousands of small lists
    // would otherwise be as many heap blocks.
    m_ownSprites = {};
    auto* const ids = static_cast<uint32_t*>(arena->allocate(count * sizeof(uint32_t), alignof(uint32_t)));
    m_sprites = {ids, count};
    return ids;
}

void ThingType::readFrameGroups(FileStream& stream, const DatFormat& format, LoadArena* arena)
{
    const bool listsGroups = m_category == ThingCategoryCreature && format.frameGroups;
    const uint8_t groupCount = listsGroups ? stream.getU8() : 1;

    // The ids of several groups are gathered first, so that the type's list
    // is made once, at its final size; one group reads straight into it.
    thread_local std::vector<uint32_t> gathered;
    gathered.clear();
    GroupSizes groups;
    m_animationPhases = 0;
    for (uint8_t group = 0; group < groupCount; ++group) {
        const uint8_t groupType = listsGroups ? stream.getU8() : kIdleGroup;
        const uint8_t width = stream.getU8();
        const uint8_t height = stream.getU8();
        m_size = {width, height};
        if (width > 1 || height > 1)
            m_realSize = std::max(m_realSize, stream.getU8());
        m_layers = stream.getU8();
        m_numPatternX = stream.getU8();
        m_numPatternY = stream.getU8();
        m_numPatternZ = format.clientVersion >= DatFormat::kPatternZVersion ? stream.getU8() : 1;
        const uint8_t phases = stream.getU8();
        addAnimationPhases(phases);

        if (phases > 1 && format.animationRecords) {
            std::unique_ptr<PhaseAnimator> animator = PhaseAnimator::unserialize(phases, stream);
            if (groupType == kMovingGroup)
                m_movingAnimator = std::move(animator);
            else if (groupType == kIdleGroup)
                m_idleAnimator = std::move(animator);
        }

        // Counted wide: a corrupt record must not size a huge list.
        const uint64_t count = uint64_t{m_layers} * m_numPatternZ * m_numPatternY * m_numPatternX * height * width * phases;
        if (gathered.size() + count > kMaxSprites)
            throw stdext::exception("a thing type has more than 4096 sprites");
        uint32_t* written = nullptr;
        if (groupCount == 1) {
            written = storeSprites(static_cast<size_t>(count), arena);
        } else {
            gathered.resize(gathered.size() + static_cast<size_t>(count));
            written = gathered.data() + gathered.size() - count;
        }
        if (format.wideSpriteIds) {
            for (size_t index = 0; index < count; ++index)
                written[index] = stream.getU32();
        } else {
            for (size_t index = 0; index < count; ++index)
                written[index] = stream.getU16();
        }
        // Only several groups are rebuilt: one alone skips the list.
        if (groupCount > 1)
            groups.push_back({width, height, static_cast<size_t>(count)});
    }

    if (groupCount <= 1)
        return;
    const uint64_t frameCount = uint64_t{m_layers} * m_numPatternZ * m_numPatternY * m_numPatternX * m_animationPhases;
    thread_local std::vector<uint32_t> rebuilt;
    const std::vector<uint32_t>& ids = rebuildSprites(gathered, groups, frameCount, m_size, rebuilt) ? rebuilt : gathered;
    std::ranges::copy(ids, storeSprites(ids.size(), arena));
}
