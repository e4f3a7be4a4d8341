/*
 * Turns session records into Lua values. A push creates its table, then for each member puts the
 * value on top and stores it in the table beneath, which leaves the table on top again for the
 * next one. The returned 1 is the number of values left on the stack. Records become tables with
 * named fields, except the VIP entry, which is an array read by position.
 */
#include "sessionrecordpushes.h"

#include "cyclopediacharacterstats.h"
#include "unjustifiedpoints.h"
#include "vipentry.h"

#include <framework/lua/luacontainercasts.h>
#include <framework/lua/luainterface.h>

#include <string_view>

namespace {

// table[key] = the Lua form of value, on the table on top of the stack.
template<typename T>
void setRecordField(std::string_view key, const T& value)
{
    // The value must be pushed first, since setField takes it from the top and writes to the table
    // below. For built-in types the overload has to be declared above this template, because
    // argument-dependent lookup finds nothing for them.
    luavalue_push(value);
    g_lua.setField(key);
}

}

int luavalue_push(const UnjustifiedPoints& points)
{
    // No array slots and seven named ones, matching the fields below; the sizes only reserve room,
    // so a wrong count costs a reallocation, not a field.
    g_lua.createTable(0, 7);
    setRecordField("killsDay", points.killsDay);
    setRecordField("killsDayRemaining", points.killsDayRemaining);
    setRecordField("killsWeek", points.killsWeek);
    setRecordField("killsWeekRemaining", points.killsWeekRemaining);
    setRecordField("killsMonth", points.killsMonth);
    setRecordField("killsMonthRemaining", points.killsMonthRemaining);
    setRecordField("skullTime", points.skullTime);
    return 1;
}

int luavalue_push(const VipEntry& entry)
{
    // Six array slots and no named ones, as the values go in by position.
    g_lua.createTable(6, 0);
    int index = 0;
    // The index is raised before each store, so the first value lands at 1, where Lua arrays
    // begin: name is entry[1] and groupIds entry[6]. The order of the calls below is therefore
    // what scripts rely on; a new value belongs at the end, or the later ones shift.
    const auto append = [&index](const auto& value) {
        luavalue_push(value);
        g_lua.rawSeti(++index);
    };
    append(entry.name);
    append(entry.status);
    append(entry.description);
    append(entry.iconId);
    append(entry.notifyLogin);
    append(entry.groupIds);
    return 1;
}

int luavalue_push(const ElementResistance& resistance)
{
    g_lua.createTable(0, 2);
    setRecordField("element", resistance.element);
    setRecordField("value", resistance.value);
    return 1;
}

int luavalue_push(const CyclopediaCharacterDefenceStats& stats)
{
    g_lua.createTable(0, 21);
    setRecordField("dodgeTotal", stats.dodgeTotal);
    setRecordField("dodgeBase", stats.dodgeBase);
    setRecordField("dodgeBonus", stats.dodgeBonus);
    setRecordField("dodgeWheel", stats.dodgeWheel);
    setRecordField("magicShieldCapacity", stats.magicShieldCapacity);
    setRecordField("magicShieldCapacityFlat", stats.magicShieldCapacityFlat);
    setRecordField("magicShieldCapacityPercent", stats.magicShieldCapacityPercent);
    setRecordField("reflectPhysical", stats.reflectPhysical);
    setRecordField("armor", stats.armor);
    setRecordField("defense", stats.defense);
    setRecordField("defenseEquipment", stats.defenseEquipment);
    setRecordField("defenseSkillType", stats.defenseSkillType);
    setRecordField("shieldingSkill", stats.shieldingSkill);
    setRecordField("defenseWheel", stats.defenseWheel);
    setRecordField("mitigation", stats.mitigation);
    setRecordField("mitigationBase", stats.mitigationBase);
    setRecordField("mitigationEquipment", stats.mitigationEquipment);
    setRecordField("mitigationShield", stats.mitigationShield);
    setRecordField("mitigationWheel", stats.mitigationWheel);
    setRecordField("mitigationCombatTactics", stats.mitigationCombatTactics);
    // The one nested value here: each resistance in it is a table of its own, with "element" and
    // "value".
    setRecordField("resistances", stats.resistances);
    return 1;
}

int luavalue_push(const ConcoctionEntry& concoction)
{
    g_lua.createTable(0, 2);
    setRecordField("id", concoction.id);
    setRecordField("duration", concoction.duration);
    return 1;
}

int luavalue_push(const CyclopediaCharacterMiscStats& stats)
{
    g_lua.createTable(0, 14);
    setRecordField("momentumTotal", stats.momentumTotal);
    setRecordField("momentumBase", stats.momentumBase);
    setRecordField("momentumBonus", stats.momentumBonus);
    setRecordField("momentumWheel", stats.momentumWheel);
    // The dodge fields share their names with those of the defence stats but are read from this
    // record, so the two tables do not depend on each other.
    setRecordField("dodgeTotal", stats.dodgeTotal);
    setRecordField("dodgeBase", stats.dodgeBase);
    setRecordField("dodgeBonus", stats.dodgeBonus);
    setRecordField("dodgeWheel", stats.dodgeWheel);
    setRecordField("damageReflectionTotal", stats.damageReflectionTotal);
    setRecordField("damageReflectionBase", stats.damageReflectionBase);
    setRecordField("damageReflectionBonus", stats.damageReflectionBonus);
    setRecordField("haveBlesses", stats.haveBlesses);
    setRecordField("totalBlesses", stats.totalBlesses);
    // Nested like the resistances, each entry a table with "id" and "duration".
    setRecordField("concoctions", stats.concoctions);
    return 1;
}
