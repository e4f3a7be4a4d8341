// Loading thing types and races from the asset catalog of newer clients.

#include "assetcatalog.h"
#include "outfit.h"
#include "spriteappearances.h"
#include "thingtype.h"
#include "thingtypeblock.h"
#include "thingtypemanager.h"

#include <client/assets/appearances.pb.h>
#include <client/assets/staticdata.pb.h>
#include <client/version/gameversion.h>
#include <framework/core/exception.h>
#include <framework/core/logger.h>
#include <framework/resources/resourcemanager.h>

#include <google/protobuf/arena.h>

#include <algorithm>
#include <array>
#include <exception>
#include <limits>

namespace {

namespace catalogschema = zembra::protobuf::appearances;

// Client ids are 16 bits wide: larger ids would size tables of billions of
// entries for types that nothing could ask for.
constexpr uint32_t kLargestClientId = std::numeric_limits<uint16_t>::max();

std::string readAssetsHash(const std::string& directory)
{
    // The hash is the file's whole content, neither parsed nor trimmed.
    return g_resources.readFileContents(g_resources.resolvePath(g_resources.guessFilePath(directory + "assets", "json.sha256")));
}

// The messages live in the arena: tens of thousands of them are then made
// and dropped without one heap call each.
const catalogschema::Appearances& parseAppearances(const std::string& path, const char* failure, google::protobuf::Arena& arena)
{
    // The arena owns the message: nothing here deletes it, and the returned reference is good only
    // while the caller's arena lives.
    auto* appearances = google::protobuf::Arena::CreateMessage<catalogschema::Appearances>(&arena);
    // The caller's text is passed as an argument and not as the format, so braces in it would be
    // kept as they are.
    if (!appearances->ParseFromString(g_resources.readFileContents(g_resources.resolvePath(path))))
        throw stdext::exception("{}", failure);
    return *appearances;
}

google::protobuf::ArenaOptions appearancesArenaOptions()
{
    google::protobuf::ArenaOptions options;
    // Blocks start at 64 KiB and grow up to 1 MiB, so even a large catalog takes few of them.
    options.start_block_size = 64 * 1024;
    options.max_block_size = 1024 * 1024;
    return options;
}

// The sheets of the catalog, each held to what its sprite type lets it hold,
// and the sprite count past the last of them.
std::vector<SpriteSheetPtr> makeSheets(const std::vector<AssetCatalog::Sheet>& entries, int& spritesCount)
{
    std::vector<SpriteSheetPtr> sheets;
    sheets.reserve(entries.size());
    int lastId = 0;
    for (const AssetCatalog::Sheet& entry : entries) {
        auto sheet = std::make_shared<SpriteSheet>(entry.firstId, entry.lastId, entry.spriteType, entry.file);
        // The last id the sheet has room for, in 64 bits so that a large first id cannot overflow.
        // A sheet from id 101 with a capacity of 4 ends at 101 - 1 + 4 = 104; a catalog entry that
        // claims 110 is cut back to 104.
        const int64_t capacityEnd = int64_t{entry.firstId} - 1 + sheet->getCapacity();
        if (capacityEnd < entry.lastId) {
            g_logger.debug("Sprite sheet '{}' lastspriteid {} exceeds capacity {}, clamping to {}", entry.file, entry.lastId, capacityEnd,
                capacityEnd);
            sheet->setLastId(static_cast<int>(capacityEnd));
        }
        // Taken after the clamp, and as a maximum because the entries need not be sorted. A
        // highest id of 104 gives a count of 105, and no sheets at all give 1.
        lastId = std::max(lastId, sheet->getLastId());
        sheets.push_back(std::move(sheet));
    }
    spritesCount = lastId + 1;
    return sheets;
}

using AppearanceList = google::protobuf::RepeatedPtrField<catalogschema::Appearance>;

// Has to apply the same id limit as makeCategory(): the sum of these counts sizes the block from
// which makeCategory() takes one type per accepted appearance. Repeated ids are counted each time,
// since each takes a type of its own.
size_t countTypes(const AppearanceList& appearances)
{
    return static_cast<size_t>(std::ranges::count_if(
        appearances, [](const catalogschema::Appearance& appearance) { return appearance.id() <= kLargestClientId; }));
}

ThingTypeTable makeCategory(const AppearanceList& appearances, ThingCategory category, const std::vector<SpriteSheetPtr>& sheets,
    ThingType* nullType, ThingTypeBlock& block)
{
    // Ids past the limit are left out here as well, so one stray id cannot stretch the table. With
    // ids 3, 7 and 70000 the table gets 8 slots, 0 to 7.
    uint32_t largestId = 0;
    for (const catalogschema::Appearance& appearance : appearances) {
        if (appearance.id() <= kLargestClientId)
            largestId = std::max(largestId, appearance.id());
    }
    // Every slot starts as the null type, so gaps between the ids need no further step, and an
    // empty list still gives one null entry.
    ThingTypeTable table(size_t{largestId} + 1, nullType);
    for (const catalogschema::Appearance& appearance : appearances) {
        if (appearance.id() > kLargestClientId) {
            g_logger.warning(
                "appearance id {} of category {} is past the last client id, skipped", appearance.id(), static_cast<int>(category));
            continue;
        }
        const auto id = static_cast<uint16_t>(appearance.id());
        // When an id appears twice, the later appearance takes the slot; the earlier type stays in
        // the block with no slot pointing to it.
        ThingType& type = block.makeType(id, category);
        type.unserializeAppearance(id, category, appearance, sheets);
        table[appearance.id()] = &type;
    }
    return table;
}

RaceType makeRace(const zembra::protobuf::staticdata::Creature& creature, bool boss)
{
    RaceType race;
    race.raceId = creature.raceid();
    race.name = creature.name();
    race.boss = boss;
    const auto& look = creature.outfit();
    // Category 4: a race's look is neither of the four thing categories.
    race.outfit.setCategory(ThingInvalidCategory);
    // A non-zero item look decides the whole outfit: look type, addons and colours are then not
    // read.
    if (look.lookitem() != 0) {
        race.outfit.setAuxType(static_cast<uint16_t>(look.lookitem()));
        return race;
    }
    race.outfit.setLookType(static_cast<uint16_t>(look.looktype()));
    race.outfit.setAddons(static_cast<uint8_t>(look.lookaddons()));
    const auto& colors = look.colors();
    // A colour of 0 is not written, so the outfit keeps the value it was constructed with. The
    // same holds for the three colours below.
    if (colors.head() != 0)
        race.outfit.setHead(static_cast<uint8_t>(colors.head()));
    if (colors.body() != 0)
        race.outfit.setBody(static_cast<uint8_t>(colors.body()));
    if (colors.legs() != 0)
        race.outfit.setLegs(static_cast<uint8_t>(colors.legs()));
    if (colors.feet() != 0)
        race.outfit.setFeet(static_cast<uint8_t>(colors.feet()));
    return race;
}

}

bool ThingTypeManager::loadAppearances(const std::string& directory)
{
    // Read before anything is changed and stored last on both paths, so a failure on the way
    // leaves the old hash in place.
    std::string assetsHash = readAssetsHash(directory);
    if (g_gameVersion.getFeature(Zmb::GameSpriteFileAssets)) {
        // This path changes flags on the installed items only: tables, sheets and the loaded flag
        // are not touched.
        overlayAppearanceFlags(g_resources.guessFilePath(directory, "dat"));
        m_assetsHash = std::move(assetsHash);
        return true;
    }

    // Everything is built aside: a catalog that fails anywhere leaves the
    // working types, sheets and hash in place.
    const AssetCatalog catalog = AssetCatalog::read(directory);
    int spritesCount = 0;
    std::vector<SpriteSheetPtr> sheets = makeSheets(catalog.sheets, spritesCount);
    // Declared in this scope because the messages it owns are read until the last table is made.
    google::protobuf::Arena arena(appearancesArenaOptions());
    const catalogschema::Appearances& appearances =
        parseAppearances(directory + catalog.appearancesFile, "Couldn't parse appearances lib.", arena);
    // The position is the category number, so the order has to stay item, creature, effect,
    // missile; a swap would fill the wrong tables.
    const std::array<const AppearanceList*, ThingInvalidCategory> categories = {
        &appearances.object(), &appearances.outfit(), &appearances.effect(), &appearances.missile()};
    size_t typeCount = 0;
    for (const AppearanceList* list : categories)
        typeCount += countTypes(*list);
    // One block serves all four categories, so it is sized for their sum before the first type is
    // made.
    auto block = std::make_shared<ThingTypeBlock>(typeCount);
    CategoryTables tables;
    for (uint8_t category = ThingCategoryItem; category < ThingInvalidCategory; ++category)
        tables[category] = makeCategory(*categories[category], static_cast<ThingCategory>(category), sheets, m_nullThingType.get(), *block);

    // The live state changes from here on, after all parsing is done. The signature and content
    // revision are not written: they keep the values of the last dat load.
    g_spriteAppearances.replaceSheets(std::move(sheets), spritesCount, directory);
    install(std::move(tables), std::move(block));
    m_assetsHash = std::move(assetsHash);
    m_datLoaded = true;
    return true;
}

void ThingTypeManager::overlayAppearanceFlags(const std::string& file) const
{
    // Parsed whole before any type changes; laying flags over cannot fail.
    google::protobuf::Arena arena(appearancesArenaOptions());
    const catalogschema::Appearances& appearances = parseAppearances(file, "Couldn't parse appearances.dat.", arena);
    for (const catalogschema::Appearance& appearance : appearances.object()) {
        // Checked before the cast to 16 bits, which would turn 65636 into 100 and lay the flags
        // over another item.
        if (appearance.id() > kLargestClientId) {
            g_logger.error("invalid thing type client id {} in category {}", appearance.id(), static_cast<int>(ThingCategoryItem));
            continue;
        }
        // The unused ids below the first item hold the shared null type,
        // which no flag may reach.
        ThingType* type = getThingTypePtr(static_cast<uint16_t>(appearance.id()), ThingCategoryItem);
        if (type && !type->isNull())
            type->unserializeAppearanceFlags(appearance.flags());
    }
}

bool ThingTypeManager::loadStaticData(const std::string& directory)
{
    try {
        const AssetCatalog catalog = AssetCatalog::read(directory);
        // Without this check the path below would be the bare directory; the exception ends in the
        // catch and names the real reason.
        if (catalog.staticDataFile.empty())
            throw stdext::exception("the catalog names no static data");
        zembra::protobuf::staticdata::Staticdata data;
        if (!data.ParseFromString(g_resources.readFileContents(g_resources.resolvePath(directory + catalog.staticDataFile))))
            throw stdext::exception("Couldn't parse staticdata lib.");
        std::vector<RaceType> races;
        races.reserve(static_cast<size_t>(data.monsters_size()) + static_cast<size_t>(data.bosses_size()));
        // Monsters go in before bosses, and getRaceData() takes the first match: if a monster and
        // a boss share a race id, the monster is found.
        for (const auto& monster : data.monsters())
            races.push_back(makeRace(monster, false));
        for (const auto& boss : data.bosses())
            races.push_back(makeRace(boss, true));
        // The old races are replaced only after both lists were converted, so a failure above
        // leaves them as they were.
        m_races = std::move(races);
        return true;
    } catch (const std::exception& error) {
        g_logger.error("Failed to load '{}' (StaticData): {}", directory, error.what());
        return false;
    }
}
