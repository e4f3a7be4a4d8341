#pragma once

#include "const.h"
#include "declarations.h"
#include "racetype.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class FileStream;
class ThingTypeBlock;
struct DatFormat;

// The owner of every thing type (g_things): one table per category indexed
// by client id, a shared null type in every empty slot, the block of types
// of the last load that the tables point into, the creature races
// of the static data, and what identifies the loaded assets to the server
// (dat signature, content revision, assets hash).
//
// Loads build their tables aside and swap them in only when they succeed, so
// a failed load leaves the types, the signature and the loaded flag as they
// were. Loading and lookups run on the logic thread; the draw-pool recording
// tasks read the tables, and no load runs while frames are recorded.
class ThingTypeManager
{
public:
    using CategoryTables = std::array<ThingTypeTable, ThingInvalidCategory>;

    // The null type, and one null entry (id 0) per category.
    void init();
    // Empties the tables and drops the null type.
    void terminate();

    // Reads a dat file ("dat" is added to a name without it); raises
    // g_things.onLoadDat(file) when it succeeds. A failure is logged and
    // answered with false.
    bool loadDat(const std::string& file);
    // Reads the dat data of a stream for the game version now set and
    // installs it; throws stdext::exception on corrupt or truncated data,
    // leaving everything as it was.
    void readDat(FileStream& stream);
    // Applies the overrides of a markup file ("zbml" is added to a name
    // without it) to the loaded types, in document order; a failure is
    // logged and answered with false, the changes before it staying.
    bool loadZbml(const std::string& file);
    // Reads the asset catalog of a directory (a path prefix ending in a
    // separator): its sprite sheets and its appearances become the sheet
    // store and every category table. With GameSpriteFileAssets the
    // argument instead names an appearances file whose object flags are laid
    // over the loaded dat's items. Either way the directory's "assets" hash
    // file becomes the assets hash. Throws on a missing or corrupt file,
    // leaving types, sheets and hash as they were.
    bool loadAppearances(const std::string& directory);
    // Reads the races of the catalog's static data; a failure is logged and
    // answered with false, the races staying as they were.
    bool loadStaticData(const std::string& directory);

    bool isDatLoaded() const { return m_datLoaded; }
    uint32_t getDatSignature() const { return m_datSignature; }
    uint16_t getContentRevision() const { return m_contentRevision; }
    const std::string& getAssetsHash() const { return m_assetsHash; }

    // The type of a client id: the null type for an unused id, and, after
    // logging "invalid thing type client id {} in category {}", for an id
    // or category outside the tables (category 4 with id 0 is quiet). The
    // pointer keeps the type alive through later loads.
    ThingTypePtr getThingType(uint16_t id, ThingCategory category) const;
    // The same decisions, answered with a plain pointer or null, valid until
    // the next load.
    ThingType* getThingTypePtr(uint16_t id, ThingCategory category) const;
    // A category's table, null entries included, valid until the next load;
    // another category throws stdext::exception "invalid thing type category
    // {}".
    const ThingTypeTable& getThingTypes(ThingCategory category) const;
    // The same table with pointers that keep its types alive, for scripts.
    ThingTypeList shareThingTypes(ThingCategory category) const;
    // Every type of the category whose flags hold the code's bit, in id
    // order; a category outside the tables logs like getThingType and gives
    // none.
    ThingTypeList findThingTypeByAttr(uint8_t attr, ThingCategory category) const;
    // The item's market name, else its name; empty for the null type.
    std::string getCyclopediaItemName(uint16_t id) const;

    // The first race of that id, or the empty record.
    const RaceType& getRaceData(uint32_t raceId) const;
    // Every race whose name contains the text (case-sensitive); all for an
    // empty text.
    std::vector<RaceType> getRacesByName(const std::string& text) const;
    void setRaces(std::vector<RaceType> races) { m_races = std::move(races); }

    const ThingTypePtr& getNullThingType() const { return m_nullThingType; }

    // Drops the textures of every type, to be built again when next drawn;
    // on the main thread, which owns them.
    void releaseTextures();

private:
    static bool isValidCategory(ThingCategory category) { return category < ThingInvalidCategory; }
    void logInvalid(uint16_t id, ThingCategory category) const;
    // The tables of a dat file, and in `block` the types they point to.
    CategoryTables readDatTables(FileStream& stream, const DatFormat& format, std::shared_ptr<ThingTypeBlock>& block) const;
    void overlayAppearanceFlags(const std::string& file) const;
    // Installs the tables of a load, whose types the block holds.
    void install(CategoryTables tables, std::shared_ptr<ThingTypeBlock> block);

    CategoryTables m_thingTypes;
    // The owner of the types of the tables but the null type; none before
    // the first load.
    std::shared_ptr<ThingTypeBlock> m_block;
    std::vector<RaceType> m_races;
    ThingTypePtr m_nullThingType;
    bool m_datLoaded = false;
    uint32_t m_datSignature = 0;
    uint16_t m_contentRevision = 0;
    std::string m_assetsHash;
};

extern ThingTypeManager g_things;
