/*
 * Fills one table of thing types per category from a dat stream and answers lookups by client id.
 * A load reads the signature and the records into local tables and a local block, and install()
 * publishes them only after the last record was read. The tables hold plain pointers, either into
 * the block or to the shared null type that init() makes, so init() has to run before a load.
 * Lookups that must outlast a reload give out shared pointers, made on demand with share().
 */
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

// getRaceData() returns this by reference for an unknown id, so it has to outlive the call and
// cannot be a local there.
const RaceType kEmptyRace;

}

void ThingTypeManager::init()
{
    // The null type has to exist first: slot 0 of each table points to it, and a load copies the
    // same pointer into its unused slots.
    m_nullThingType = std::make_shared<ThingType>();
    for (ThingTypeTable& table : m_thingTypes)
        table.assign(1, m_nullThingType.get());
    m_block.reset();
}

void ThingTypeManager::terminate()
{
    // Tables are cleared before the block and the null type go, so no slot is left pointing to a
    // destroyed type.
    for (ThingTypeTable& table : m_thingTypes)
        table.clear();
    m_block.reset();
    m_nullThingType.reset();
}

void ThingTypeManager::install(CategoryTables tables, std::shared_ptr<ThingTypeBlock> block)
{
    // The tables go first: the old ones point into the old block.
    m_thingTypes = std::move(tables);
    m_block = std::move(block);
}

bool ThingTypeManager::loadDat(const std::string& file)
{
    // readDat() installs nothing when it throws, so a bad file needs no undoing in the catch.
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
    // The signature comes first in the stream and has to be read here, but it is stored only once
    // the tables are complete.
    const uint32_t signature = stream.getU32();
    std::shared_ptr<ThingTypeBlock> block;
    CategoryTables tables = readDatTables(stream, format, block);

    install(std::move(tables), std::move(block));
    m_datSignature = signature;
    // The revision is the low half of the signature: 0x12345678 gives 0x5678.
    m_contentRevision = static_cast<uint16_t>(signature & 0xFFFF);
    m_datLoaded = true;
}

ThingTypeManager::CategoryTables ThingTypeManager::readDatTables(
    FileStream& stream, const DatFormat& format, std::shared_ptr<ThingTypeBlock>& block) const
{
    std::array<uint16_t, ThingInvalidCategory> highestIds{};
    // One highest id per category, in category order. It is inclusive: 102 means slots 0 to 102.
    for (uint16_t& id : highestIds)
        id = stream.getU16();

    // The tables and the block are sized for the records the file can hold,
    // so that a file cut short never sizes them for the ids it only claims:
    // a record is at least kSmallestRecord bytes long, so the read of one
    // more than fit fails before the block is full.
    const size_t recordsThatFit = (stream.size() - stream.tell()) / kSmallestRecord;
    // Items count from 100, the other categories from 1. A highest item id of 102 claims 103 - 100
    // = 3 records; one of 50 claims none, because max() keeps the unsigned subtraction from
    // wrapping.
    size_t claimedRecords = 0;
    for (uint8_t category = ThingCategoryItem; category < ThingInvalidCategory; ++category) {
        const size_t firstId = category == ThingCategoryItem ? kFirstItemId : 1;
        claimedRecords += std::max(size_t{highestIds[category]} + 1, firstId) - firstId;
    }
    // With 70 bytes left 10 records fit, so the block is made for at most 11 types. It goes back
    // through the parameter because the returned tables point into it.
    block = std::make_shared<ThingTypeBlock>(std::min(claimedRecords, recordsThatFit + 1));
    DatValueReader reader(stream);
    CategoryTables tables;
    for (uint8_t category = ThingCategoryItem; category < ThingInvalidCategory; ++category) {
        ThingTypeTable& table = tables[category];
        const size_t firstId = category == ThingCategoryItem ? kFirstItemId : 1;
        const size_t size = size_t{highestIds[category]} + 1;
        table.reserve(std::min(size, firstId + recordsThatFit));
        // The slots below the first id get the null type: 100 of them for a highest item id of
        // 102, but 51 for one of 50, where the table ends before the first item.
        table.assign(std::min(firstId, size), m_nullThingType.get());
        ThingType::readDatRecords(*block, static_cast<ThingCategory>(category), firstId, size, reader, format, table);
    }
    return tables;
}

void ThingTypeManager::logInvalid(uint16_t id, ThingCategory category) const
{
    g_logger.error("invalid thing type client id {} in category {}", id, static_cast<int>(category));
}

ThingTypePtr ThingTypeManager::getThingType(uint16_t id, ThingCategory category) const
{
    // The category is tested before it indexes the fixed array, and the id against the size, so
    // the highest id itself still passes.
    if (isValidCategory(category) && id < m_thingTypes[category].size()) {
        ThingType* const type = m_thingTypes[category][id];
        return type ? type->share() : nullptr;
    }
    if (category != ThingInvalidCategory || id != 0)
        logInvalid(id, category);
    return m_nullThingType;
}

ThingType* ThingTypeManager::getThingTypePtr(uint16_t id, ThingCategory category) const
{
    if (isValidCategory(category) && id < m_thingTypes[category].size())
        return m_thingTypes[category][id];
    if (category != ThingInvalidCategory || id != 0)
        logInvalid(id, category);
    return nullptr;
}

const ThingTypeTable& ThingTypeManager::getThingTypes(ThingCategory category) const
{
    if (!isValidCategory(category))
        throw stdext::exception("invalid thing type category {}", static_cast<int>(category));
    return m_thingTypes[category];
}

ThingTypeList ThingTypeManager::shareThingTypes(ThingCategory category) const
{
    ThingTypeList shared;
    const ThingTypeTable& table = getThingTypes(category);
    shared.reserve(table.size());
    // An entry's position is its client id, so a null entry is passed on as null rather than left
    // out.
    for (ThingType* type : table)
        shared.push_back(type ? type->share() : nullptr);
    return shared;
}

ThingTypeList ThingTypeManager::findThingTypeByAttr(uint8_t attr, ThingCategory category) const
{
    ThingTypeList found;
    if (!isValidCategory(category)) {
        logInvalid(0, category);
        return found;
    }
    // A code that maps to no flag bit can match nothing, so the scan is skipped.
    const uint64_t flag = ThingType::attrToFlag(attr);
    if (flag == 0)
        return found;
    for (ThingType* type : m_thingTypes[category]) {
        if (type && (type->getFlags() & flag) != 0)
            found.push_back(type->share());
    }
    return found;
}

std::string ThingTypeManager::getCyclopediaItemName(uint16_t id) const
{
    // An id past the item table is logged by this lookup and then gives the empty name too.
    const ThingType* type = getThingTypePtr(id, ThingCategoryItem);
    if (!type || type->isNull())
        return {};
    const std::string& marketName = type->getMarketData().name;
    return marketName.empty() ? type->getName() : marketName;
}

const RaceType& ThingTypeManager::getRaceData(uint32_t raceId) const
{
    // With duplicate ids the first in list order wins. The reference points into m_races and is
    // good until the races are replaced.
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
    for (const ThingTypeTable& table : m_thingTypes) {
        // The null type fills many slots and is released once for each; after the first time it
        // has nothing left to drop.
        for (ThingType* type : table) {
            if (type)
                type->releaseTextures();
        }
    }
}
