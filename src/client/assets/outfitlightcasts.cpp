/*
 * Converts outfits and lights to Lua tables and back. The optional outfit fields are gated by the
 * same game features in both directions, so a table pushed under one set of features is read back
 * whole under the same set. The field helpers leave the Lua stack as they found it, which keeps a
 * relative table index valid from one read to the next.
 */
#include <client/assets/outfitlightcasts.h>

#include <client/assets/light.h>
#include <client/assets/luarecord.h>
#include <client/assets/outfit.h>
#include <client/version/gameversion.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace {

using luarecord::setField;

bool feature(Zmb::GameFeature gameFeature)
{
    return g_gameVersion.getFeature(gameFeature);
}

uint8_t byteField(int table, const char* key)
{
    return luabinder::detail::integerField<uint8_t>(table, key);
}

uint16_t idField(int table, const char* key)
{
    return luabinder::detail::integerField<uint16_t>(table, key);
}

// table[key] as text: empty unless a string or a number.
std::string textField(int table, std::string_view key)
{
    // The value stays on the stack until its text has been copied, and is then popped.
    g_lua.getField(key, table);
    std::string text = g_lua.toString(-1);
    g_lua.pop();
    return text;
}

ThingCategory impliedCategory(const Outfit& outfit)
{
    // The look type wins over the item id: type 0 with auxType 100 gives an item, but type 128
    // with auxType 100, or both 0, gives a creature.
    return outfit.getLookType() != 0 || outfit.getAuxType() == 0 ? ThingCategoryCreature : ThingCategoryItem;
}

ThingCategory categoryField(int table, const Outfit& outfit)
{
    g_lua.getField("category", table);
    // A missing field must be told apart from 0, because 0 is the item category.
    const bool given = !g_lua.isNil(-1);
    uint8_t category = 0;
    luavalue_cast(-1, category);
    g_lua.pop();
    // Only 0 to 3 name a real category; a given 4 or 200 falls back to the implied one, so the
    // enum cast stays within the known values.
    if (given && category < ThingInvalidCategory)
        return static_cast<ThingCategory>(category);
    return impliedCategory(outfit);
}

}

int luavalue_push(const Outfit& outfit)
{
    // Nine fits the seven unconditional fields plus addons and mount; Lua grows the table when
    // other features add more.
    luarecord::push(9);
    setField("type", outfit.getLookType());
    setField("auxType", outfit.getAuxType());
    setField("category", outfit.getCategory());
    if (feature(Zmb::GameOutfitAddons))
        setField("addons", outfit.getAddons());
    setField("head", outfit.getHead());
    setField("body", outfit.getBody());
    setField("legs", outfit.getLegs());
    setField("feet", outfit.getFeet());
    if (feature(Zmb::GameMounts))
        setField("mount", outfit.getMount());
    if (feature(Zmb::GameFamiliars))
        setField("familiar", outfit.getFamiliar());
    if (feature(Zmb::GameWingsAurasEffectsShader)) {
        setField("wings", outfit.getWings());
        // These keys are plural though each holds one value; the cast below reads the same
        // spelling.
        setField("effects", outfit.getEffect());
        setField("auras", outfit.getAura());
        setField("shaders", outfit.getShader());
    }
    return 1;
}

bool luavalue_cast(int index, Outfit& outfit)
{
    // Clearing first means that a non-table leaves a default outfit, and that fields of disabled
    // features keep their defaults instead of old values.
    outfit = Outfit();
    if (!g_lua.isTable(index))
        return false;
    outfit.setLookType(idField(index, "type"));
    outfit.setAuxType(idField(index, "auxType"));
    if (feature(Zmb::GameOutfitAddons))
        outfit.setAddons(byteField(index, "addons"));
    outfit.setHead(byteField(index, "head"));
    outfit.setBody(byteField(index, "body"));
    outfit.setLegs(byteField(index, "legs"));
    outfit.setFeet(byteField(index, "feet"));
    if (feature(Zmb::GameMounts))
        outfit.setMount(idField(index, "mount"));
    if (feature(Zmb::GameFamiliars))
        outfit.setFamiliar(idField(index, "familiar"));
    if (feature(Zmb::GameWingsAurasEffectsShader)) {
        outfit.setWings(idField(index, "wings"));
        outfit.setEffect(idField(index, "effects"));
        outfit.setAura(idField(index, "auras"));
        outfit.setShader(textField(index, "shaders"));
    }
    // Comes last because the fallback looks at the type and auxType already stored.
    outfit.setCategory(categoryField(index, outfit));
    return true;
}

int luavalue_push(const Light& light)
{
    luarecord::push(2);
    setField("color", light.color);
    setField("intensity", light.intensity);
    return 1;
}

bool luavalue_cast(int index, Light& light)
{
    // Unlike the outfit cast, a non-table leaves the caller's light unchanged.
    if (!g_lua.isTable(index))
        return false;
    light.color = byteField(index, "color");
    light.intensity = byteField(index, "intensity");
    return true;
}
