#include "thingtypemanager.h"

#include "datformat.h"
#include "datvaluereader.h"
#include "thingtype.h"
#include "thingtypeblock.h"

#include <framework/core/exception.h>
#include <framework/core/logger.h>
#include <framework/lua/luainterface.h>
#include <framework/resources/filestream.h>
#include <framework/resources/resourcemanager.h>

#include <algorithm>
#include <exception>

namespace {

// Item ids below it are never used.
constexpr uint16_t kFirstItemId = 100;
// The end of the attribute list and one group's six layout bytes.
constexpr size_t kSmallestRecord = 7;

const RaceType kEmptyRace;

}

void ThingTypeManager::init()
{
    m_nullThingType = std::make_shared<ThingType>();
    for (ThingTypeList& table : m_thingTypes)
        table.assign(1, m_nullThingType);
}

void ThingTypeManager::terminate()
{
    for (ThingTypeList& table : m_thingTypes)
        table.clear();
    m_nullThingType.reset();
}

bool ThingTypeManager::loadDat(const std::string& file)
{
    try {
        const std::string path = g_resources.guessFilePath(file, "dat");
        const FileStreamPtr stream = g_resources.openFile(path);
        stream->cache();
        readDat(*stream);
        g_lua.callGlobalField("g_things", "onLoadDat", path);
        return true;
    } catch (const std::exception& error) {
        g_logger.error("Failed to read dat '{}': {}'", file, error.what());
        return false;
    }
}

void ThingTypeManager::readDat(FileStream& stream)
{
    const DatFormat format = DatFormat::current();
    const uint32_t signature = stream.getU32();
    CategoryTables tables = readDatTables(stream, format);

    m_thingTypes = std::move(tables);
    m_datSignature = signature;
    m_contentRevision = static_cast<uint16_t>(signature & 0xFFFF);
    m_datLoaded = true;
}

ThingTypeManager::CategoryTables ThingTypeManager::readDatTables(FileStream& stream, const DatFormat& format) const
{
    std::array<uint16_t, ThingInvalidCategory> highestIds{};
    for (uint16_t& id : highestIds)
        id = stream.getU16();

    // The tables and the block are sized for the records the file can hold,
    // so that a file cut short never sizes them for the ids it only claims:
    // a record is at least kSmallestRecord bytes long, so the read of one
    // more than fit fails before the block is full.
    const size_t recordsThatFit = (stream.size() - stream.tell()) / kSmallestRecord;
    size_t claimedRecords = 0;
    for (uint8_t category = ThingCategoryItem; category < ThingInvalidCategory; ++category) {
        const size_t firstId = category == ThingCategoryItem ? kFirstItemId : 1;
        claimedRecords += std::max(size_t{highestIds[category]} + 1, firstId) - firstId;
    }
    const auto block = std::make_shared<ThingTypeBlock>(std::min(claimedRecords, recordsThatFit + 1));
    DatValueReader reader(stream);
    CategoryTables tables;
    for (uint8_t category = ThingCategoryItem; category < ThingInvalidCategory; ++category) {
        ThingTypeList& table = tables[category];
        const size_t firstId = category == ThingCategoryItem ? kFirstItemId : 1;
        const size_t size = size_t{highestIds[category]} + 1;
        table.reserve(std::min(size, firstId + recordsThatFit));
        table.assign(std::min(firstId, size), m_nullThingType);
        const size_t firstType = block->size();
        for (size_t id = firstId; id < size; ++id)
            block->makeType().unserialize(static_cast<uint16_t>(id), static_cast<ThingCategory>(category), reader, format, &block->arena());
        // Handed out once the category is read: each share is an atomic
        // count, which would otherwise wait for the writes of every type.
        ThingType* const types = block->types();
        for (size_t index = firstType; index < block->size(); ++index)
            table.emplace_back(block, types + index);
    }
    return tables;
}

void ThingTypeManager::logInvalid(uint16_t id, ThingCategory category) const
{
    g_logger.error("invalid thing type client id {} in category {}", id, static_cast<int>(category));
}

const ThingTypePtr& ThingTypeManager::getThingType(uint16_t id, ThingCategory category) const
{
    if (isValidCategory(category) && id < m_thingTypes[category].size())
        return m_thingTypes[category][id];
    if (category != ThingInvalidCategory || id != 0)
        logInvalid(id, category);
    return m_nullThingType;
}

ThingType* ThingTypeManager::getThingTypePtr(uint16_t id, ThingCategory category) const
{
    if (isValidCategory(category) && id < m_thingTypes[category].size())
        return m_thingTypes[category][id].get();
    if (category != ThingInvalidCategory || id != 0)
        logInvalid(id, category);
    return nullptr;
}

const ThingTypeList& ThingTypeManager::getThingTypes(ThingCategory category) const
{
    if (!isValidCategory(category))
        throw stdext::exception("invalid thing type category {}", static_cast<int>(category));
    return m_thingTypes[category];
}

ThingTypeList ThingTypeManager::findThingTypeByAttr(uint8_t attr, ThingCategory category) const
{
    ThingTypeList found;
    if (!isValidCategory(category)) {
        logInvalid(0, category);
        return found;
    }
    const uint64_t flag = ThingType::attrToFlag(attr);
    if (flag == 0)
        return found;
    for (const ThingTypePtr& type : m_thingTypes[category]) {
        if (type && (type->getFlags() & flag) != 0)
            found.push_back(type);
    }
    return found;
}

std::string ThingTypeManager::getCyclopediaItemName(uint16_t id) const
{
    const ThingTypePtr& type = getThingType(id, ThingCategoryItem);
    if (!type || type->isNull())
        return {};
    const std::string& marketName = type->getMarketData().name;
    return marketName.empty() ? type->getName() : marketName;
}

const RaceType& ThingTypeManager::getRaceData(uint32_t raceId) const
{
    for (const RaceType& race : m_races) {
        if (race.raceId == raceId)
            return race;
    }
    return kEmptyRace;
}

std::vector<RaceType> ThingTypeManager::getRacesByName(const std::string& text) const
{
    std::vector<RaceType> found;
    for (const RaceType& race : m_races) {
        if (race.name.find(text) != std::string::npos)
            found.push_back(race);
    }
    return found;
}

void ThingTypeManager::releaseTextures()
{
    for (const ThingTypeList& table : m_thingTypes) {
        for (const ThingTypePtr& type : table) {
            if (type)
                type->releaseTextures();
        }
    }
}
