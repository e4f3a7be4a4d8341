/*
 * Builds the protobuf messages of an asset catalog in memory and turns them into named files. A
 * caller starts from an empty writer or from the fixture, changes the public messages and sheets,
 * and then asks for the files, which are made from the state at that moment. The JSON listing is
 * written from the same list of sheets as the sheet files, so the two agree on names. Nothing here
 * touches the disk.
 */
#include "catalogwriter.h"

#include "sheetwriter.h"

#include <fmt/format.h>

namespace {

namespace catalogpb = zembra::protobuf::appearances;
namespace staticpb = zembra::protobuf::staticdata;

// A creature looks like an outfit or like an item. With a look type of 0 it gets no addons and no
// colours, as with "Mimic", which carries only item 2853; any other type gets addons 3 and two of
// the colours.
void addCatalogCreature(google::protobuf::RepeatedPtrField<staticpb::Creature>& list, uint32_t raceId, const std::string& name, int32_t lookType,
    int32_t lookItem)
{
    staticpb::Creature& creature = *list.Add();
    creature.set_raceid(raceId);
    creature.set_name(name);
    creature.mutable_outfit()->set_looktype(lookType);
    creature.mutable_outfit()->set_lookaddons(lookType == 0 ? 0 : 3);
    creature.mutable_outfit()->set_lookitem(lookItem);
    if (lookType != 0) {
        creature.mutable_outfit()->mutable_colors()->set_head(10);
        creature.mutable_outfit()->mutable_colors()->set_feet(132);
    }
}

}

// The group takes patternX * patternY * layers * phases consecutive sprite ids. For example,
// frameGroup(4, 1, 1, 3, 5) takes 12, from 5 to 16. The caller keeps the ids within a listed
// sheet.
catalogpb::FrameGroup CatalogWriter::frameGroup(uint32_t patternX, uint32_t patternY, uint32_t layers, int phases, uint32_t firstSprite)
{
    catalogpb::FrameGroup group;
    catalogpb::SpriteInfo& info = *group.mutable_sprite_info();
    info.set_pattern_width(patternX);
    info.set_pattern_height(patternY);
    info.set_pattern_depth(1);
    info.set_layers(layers);
    for (uint32_t n = 0; n < patternX * patternY * layers * static_cast<uint32_t>(phases); ++n)
        info.add_sprite_id(firstSprite + n);
    // A group of one phase gets no animation message at all, so a reader can tell a still group
    // from an animated one. Otherwise each phase lasts from 100 to 200.
    for (int phase = 0; phase < phases && phases > 1; ++phase) {
        catalogpb::SpritePhase& sprite = *info.mutable_animation()->add_sprite_phase();
        sprite.set_duration_min(100);
        sprite.set_duration_max(200);
    }
    return group;
}

// Returns a reference into the message list, so changes through it end up in the written file.
// Adding further objects does not move earlier ones, because the list holds pointers to its
// messages. The object starts with one still frame that shows sprite 1.
catalogpb::Appearance& CatalogWriter::object(uint32_t id)
{
    catalogpb::Appearance& object = *appearances.add_object();
    object.set_id(id);
    *object.add_frame_group() = frameGroup(1, 1, 1, 1);
    return object;
}

CatalogWriter CatalogWriter::fixture()
{
    CatalogWriter writer;
    // The values follow the order of the fields: file, first id, last id, sprite type.
    writer.sheets.push_back({"sheet-1.bmp.lzma", 1, 144, 0});

    catalogpb::Appearance& outfit = *writer.appearances.add_outfit();
    outfit.set_id(1);
    outfit.set_name("citizen");
    catalogpb::FrameGroup& idle = *outfit.add_frame_group() = frameGroup(4, 1, 1, 1);
    idle.set_fixed_frame_group(catalogpb::FIXED_FRAME_GROUP_OUTFIT_IDLE);
    catalogpb::FrameGroup& moving = *outfit.add_frame_group() = frameGroup(4, 1, 1, 3, 5);
    moving.set_fixed_frame_group(catalogpb::FIXED_FRAME_GROUP_OUTFIT_MOVING);
    // The animation exists because this group has three phases. The first and last are set to 0
    // and the middle one keeps 100 to 200, which gives the uneven walk that the header lists.
    catalogpb::SpriteAnimation& walk = *moving.mutable_sprite_info()->mutable_animation();
    walk.mutable_sprite_phase(0)->set_duration_min(0);
    walk.mutable_sprite_phase(0)->set_duration_max(0);
    walk.mutable_sprite_phase(2)->set_duration_min(0);
    walk.mutable_sprite_phase(2)->set_duration_max(0);
    walk.set_loop_count(2);

    catalogpb::Appearance& effect = *writer.appearances.add_effect();
    effect.set_id(1);
    *effect.add_frame_group() = frameGroup(1, 1, 1, 2, 20);
    catalogpb::Appearance& missile = *writer.appearances.add_missile();
    missile.set_id(1);
    *missile.add_frame_group() = frameGroup(3, 3, 1, 1, 30);

    catalogpb::Appearance& ground = writer.object(100);
    ground.set_name("grass");
    ground.mutable_flags()->mutable_bank()->set_waypoints(150);
    ground.mutable_flags()->mutable_light()->set_brightness(3);
    ground.mutable_flags()->mutable_light()->set_color(215);
    catalogpb::Appearance& coins = writer.object(101);
    coins.set_name("gold coin");
    coins.mutable_flags()->set_cumulative(true);
    coins.mutable_flags()->mutable_market()->set_category(catalogpb::ITEM_CATEGORY_VALUABLES);
    coins.mutable_flags()->mutable_market()->add_restrict_to_profession(catalogpb::PLAYER_PROFESSION_KNIGHT);
    catalogpb::AppearanceFlagNPC& offer = *coins.mutable_flags()->add_npcsaledata();
    offer.set_name("Lanna");
    offer.set_location("Harbour");
    offer.set_sale_price(2);
    offer.set_buy_price(1);

    addCatalogCreature(*writer.staticData.mutable_monsters(), 1, "Rat", 21, 0);
    addCatalogCreature(*writer.staticData.mutable_bosses(), 2, "Morgath", 229, 0);
    addCatalogCreature(*writer.staticData.mutable_monsters(), 3, "Mimic", 0, 2853);
    return writer;
}

// Each sheet's line ends with a comma and the static data entry closes the list without one, so
// the text is valid JSON for any number of sheets, even none. Doubled braces are how fmt writes a
// single one.
std::string CatalogWriter::catalogJson() const
{
    std::string json = "[\n  {\"type\": \"appearances\", \"file\": \"appearances.dat\"},\n";
    for (const Sheet& sheet : sheets) {
        json += fmt::format("  {{\"type\": \"sprite\", \"file\": \"{}\", \"spritetype\": {}, \"firstspriteid\": {}, \"lastspriteid\": {}}},\n",
            sheet.file, sheet.spriteType, sheet.firstId, sheet.lastId);
    }
    json += "  {\"type\": \"staticdata\", \"file\": \"staticdata.dat\"}\n]\n";
    return json;
}

std::vector<std::pair<std::string, std::string>> CatalogWriter::files() const
{
    // The hash is the plain text of the member and is not computed from the other files, so
    // changing a message leaves it as it was.
    std::vector<std::pair<std::string, std::string>> files{
        {"assets.json.sha256", hash},
        {"catalog-content.json", catalogJson()},
        {"appearances.dat", appearances.SerializeAsString()},
        {"staticdata.dat", staticData.SerializeAsString()},
    };
    // A sheet's picture depends only on its sprite type; its id range appears just in the JSON.
    for (const Sheet& sheet : sheets)
        files.emplace_back(sheet.file, sheetFile(sheetCanvas(sheet.spriteType)));
    return files;
}
