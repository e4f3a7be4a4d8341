/*
 * Turns the outfit bytes of a server message into an Outfit. getOutfit reads the look type, hands
 * over to the creature or the item reader, then takes the optional mount and decorations. Ids are
 * checked against the loaded types only after their bytes are read, so a bad id does not shift the
 * fields behind it.
 */
#include "outfitreader.h"

#include <client/assets/thingtypemanager.h>
#include <client/game/game.h>
#include <framework/core/logger.h>
#include <framework/net/inputmessage.h>

namespace {

bool outfitFeature(Zmb::GameFeature feature)
{
    return g_game.getFeature(feature);
}

bool isLoadedType(uint16_t id, ThingCategory category)
{
    // With 500 loaded types, 499 passes and 500 does not.
    return id < g_things.getThingTypes(category).size();
}

void readCreatureLook(InputMessage& message, Outfit& outfit, uint16_t lookType)
{
    outfit.setCategory(ThingCategoryCreature);
    outfit.setHead(message.getU8());
    outfit.setBody(message.getU8());
    outfit.setLegs(message.getU8());
    outfit.setFeet(message.getU8());
    outfit.setAddons(outfitFeature(Zmb::GameOutfitAddons) ? message.getU8() : 0);
    if (!isLoadedType(lookType, ThingCategoryCreature)) {
        g_logger.error("invalid outfit looktype {}", lookType);
        lookType = 0;
    }
    outfit.setLookType(lookType);
}

void readItemLook(InputMessage& message, Outfit& outfit)
{
    uint16_t lookTypeEx = message.getU16();
    // Returns before the item category is set. An unloaded item id, by contrast, keeps that
    // category with id 0 and does not become the effect outfit.
    if (lookTypeEx == 0) {
        outfit.setCategory(ThingCategoryEffect);
        outfit.setAuxType(OutfitReader::kEffectOutfitAuxType);
        return;
    }
    outfit.setCategory(ThingCategoryItem);
    if (!isLoadedType(lookTypeEx, ThingCategoryItem)) {
        g_logger.error("invalid outfit looktypeex {}", lookTypeEx);
        lookTypeEx = 0;
    }
    outfit.setAuxType(lookTypeEx);
}

}

namespace OutfitReader {

Outfit getOutfit(InputMessage& message, bool parseMount)
{
    Outfit outfit;
    const uint16_t lookType = outfitFeature(Zmb::GameLooktypeU16) ? message.getU16() : message.getU8();
    if (lookType != 0)
        readCreatureLook(message, outfit, lookType);
    else
        readItemLook(message, outfit);

    // With parseMount false these bytes are not consumed, so callers must pass true exactly where
    // the message carries them.
    if (parseMount && outfitFeature(Zmb::GameMounts)) {
        const uint16_t mount = message.getU16();
        // Mount 0 has no colours after it: from 1281 it takes two bytes, another mount six.
        if (mount != 0 && g_game.getClientVersion() >= 1281) {
            for (int colour = 0; colour < 4; ++colour)
                message.getU8();
        }
        outfit.setMount(mount);
    }
    if (parseMount && outfitFeature(Zmb::GameWingsAurasEffectsShader)) {
        outfit.setWings(message.getU16());
        outfit.setAura(message.getU16());
        outfit.setEffect(message.getU16());
        outfit.setShader(message.getString());
    }
    return outfit;
}

}
