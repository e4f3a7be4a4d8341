/*
 * Turns a perk or a revealed gem into one Lua table with a field per member and returns 1 for it.
 * The number given to luarecord::push equals the count of fields set after it.
 */
#include "proficiencywheelrecordpushes.h"

#include "proficiencywheeldata.h"

#include <client/assets/luarecord.h>

int luavalue_push(const WeaponProficiencyPerk& perk)
{
    luarecord::push(4);
    luarecord::setField("grade", perk.grade);
    luarecord::setField("slot", perk.slot);
    luarecord::setField("modifierEnum", perk.modifierEnum);
    luarecord::setField("refineLevel", perk.refineLevel);
    return 1;
}

int luavalue_push(const RevealedWheelGem& gem)
{
    luarecord::push(7);
    // The keys the scripts see differ from the member names: gemId becomes "gemID", type becomes
    // "gemType".
    luarecord::setField("gemID", gem.gemId);
    luarecord::setField("locked", gem.locked);
    luarecord::setField("gemDomain", gem.domain);
    luarecord::setField("gemType", gem.type);
    luarecord::setField("lesserBonus", gem.lesserBonus);
    luarecord::setField("regularBonus", gem.regularBonus);
    luarecord::setField("supremeBonus", gem.supremeBonus);
    return 1;
}
