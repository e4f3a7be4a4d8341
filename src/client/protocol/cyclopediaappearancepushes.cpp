/*
 * Builds the Lua values for the appearances page. Each overload writes one struct into records or
 * arrays and returns how many values it pushed, so that number must change with the pushes. Mounts
 * and familiars share one helper and differ only in the key their id is stored under.
 */
#include "cyclopediaappearancepushes.h"

#include "cyclopediaappearances.h"
#include "recordtable.h"

#include <string_view>
#include <vector>

using recordtable::setField;

namespace {

// A mount is known by its id, a familiar by its look type.
void pushAppearances(const std::vector<AppearanceEntry>& entries, std::string_view idKey)
{
    recordtable::pushArray(entries, [idKey](const AppearanceEntry& entry) {
        // The argument equals the number of fields set below it, here as in the other records;
        // keep the two in step.
        recordtable::pushRecord(4);
        setField(idKey, entry.id);
        setField("name", entry.name);
        setField("type", entry.type);
        setField("isCurrent", static_cast<int32_t>(entry.isCurrent));
    });
}

}

int luavalue_push(const CyclopediaAppearanceColors& colors)
{
    recordtable::pushRecord(8);
    setField("lookHead", colors.lookHead);
    setField("lookBody", colors.lookBody);
    setField("lookLegs", colors.lookLegs);
    setField("lookFeet", colors.lookFeet);
    setField("lookMountHead", colors.lookMountHead);
    setField("lookMountBody", colors.lookMountBody);
    setField("lookMountLegs", colors.lookMountLegs);
    setField("lookMountFeet", colors.lookMountFeet);
    return 1;
}

int luavalue_push(const CyclopediaOutfitEntry& outfit)
{
    recordtable::pushRecord(5);
    setField("lookType", outfit.lookType);
    setField("name", outfit.name);
    setField("addons", outfit.addons);
    setField("type", outfit.type);
    setField("isCurrent", outfit.isCurrent);
    return 1;
}

int luavalue_push(const CyclopediaAppearanceLists& lists)
{
    // Scripts receive these by position: the mounts first, then the familiars.
    pushAppearances(lists.mounts, "mountId");
    pushAppearances(lists.familiars, "lookType");
    return 2;
}
