/*
 * Sets up and tears down the global thing types and map that parsers look things up in. The types
 * come from a dat file written in memory and read back by the program's own reader. Load them
 * before building the map, whose ground items are created from them.
 */
#include "syntheticgameworld.h"

#include "datwriter.h"
#include "memorystream.h"

#include <client/assets/appearances.pb.h>
#include <client/assets/thingattr.h>
#include <client/assets/thingtype.h>
#include <client/assets/thingtypemanager.h>
#include <client/game/game.h>
#include <client/map/map.h>
#include <client/things/item.h>

namespace SyntheticGameWorld {

void loadThingTypes(uint16_t effects, uint16_t missiles)
{
    // Its file bytes are the attribute codes.
    constexpr uint16_t kDatVersion = 860;
    // The reader is passed no version, so the session's is switched to match the written layout
    // and put back after the read.
    const uint16_t spoken = g_game.getClientVersion();
    g_game.setClientVersion(kDatVersion);
    g_things.init();
    DatWriter dat(DatLayout{.clientVersion = kDatVersion});
    // Ids follow from the order of these calls, counting from 100, so a new item belongs at the
    // end, together with a new constant in the header.
    dat.item(DatRecord().attr(ThingAttrGround).u16(150).group(DatGroup{}))
        .item(DatRecord().group(DatGroup{}))
        .item(DatRecord().group(DatGroup{}))
        .item(DatRecord().attr(ThingAttrStackable).group(DatGroup{}))
        .item(DatRecord().attr(ThingAttrContainer).group(DatGroup{}))
        .creature(DatRecord().group(DatGroup{}));
    for (uint16_t effect = 0; effect < effects; ++effect)
        dat.effect(DatRecord().group(DatGroup{}));
    for (uint16_t missile = 0; missile < missiles; ++missile)
        dat.missile(DatRecord().group(DatGroup{}));
    g_things.readDat(*memoryStream(dat.bytes()));
    g_game.setClientVersion(spoken);
    // Set directly on the loaded type, so this has to follow readDat.
    zembra::protobuf::appearances::AppearanceFlags classified;
    classified.mutable_upgradeclassification()->set_upgrade_classification(1);
    g_things.getThingType(kClassifiedItem, ThingCategoryItem)->unserializeAppearanceFlags(classified);
}

void buildMap()
{
    g_map.init();
    g_map.setCentralPosition(kCentre);
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx)
            g_map.addThing(Item::create(kGround), {kCentre.x + dx, kCentre.y + dy, kCentre.z}, -1);
    }
}

void clear()
{
    // The map goes first, while the types its items were made from still exist.
    g_map.clean();
    g_things.terminate();
}

}
