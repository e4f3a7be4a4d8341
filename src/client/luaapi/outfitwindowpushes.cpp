#include <client/luaapi/outfitwindowpushes.h>

#include <client/protocol/outfitwindowdata.h>
#include <framework/lua/luaobject.h>

int luavalue_push(const OutfitWindowLists& lists)
{
    // One statement a push: the order of the values is the order of the arguments.
    int count = luavalue_push(lists.outfits);
    count += luavalue_push(lists.mountCreature);
    count += luavalue_push(lists.mounts);
    for (const auto* entries : {&lists.familiars, &lists.wings, &lists.auras, &lists.effects, &lists.shaders})
        count += luavalue_push(*entries);
    return count;
}
