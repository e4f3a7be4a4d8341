#include "nativewidgetcreates.h"

#include "widget/uiwidget.h"

#include <framework/core/statszone.h>

#include <utility>
#include <vector>

// While one lives, widgets are made by native code in place of their class's
// script `create`. The script that makes them is then one call level nearer
// than from inside that Lua function, and the source names the same script.
class UIWidget::MadeInPlaceOfScriptCreate
{
public:
    MadeInPlaceOfScriptCreate() { ++s_inPlaceOfScriptCreate; }
    ~MadeInPlaceOfScriptCreate() { --s_inPlaceOfScriptCreate; }
    MadeInPlaceOfScriptCreate(const MadeInPlaceOfScriptCreate&) = delete;
    MadeInPlaceOfScriptCreate& operator=(const MadeInPlaceOfScriptCreate&) = delete;
};

namespace {

// By the entry of the Lua function the binder made: an entry is code, the
// same in every Lua state, so the list outlives a state and a class bound
// again in the next one finds its pair already there.
std::vector<std::pair<LuaValueStack::NativeEntry, NativeWidgetCreates::Create>>& knownCreates()
{
    static std::vector<std::pair<LuaValueStack::NativeEntry, NativeWidgetCreates::Create>> creates;
    return creates;
}

NativeWidgetCreates::Create nativeCreateOf(LuaValueStack::NativeEntry entry)
{
    if (!entry)
        return nullptr;
    for (const auto& [known, create] : knownCreates()) {
        if (known == entry)
            return create;
    }
    return nullptr;
}

} // namespace

void NativeWidgetCreates::remember(std::string_view className, Create create)
{
    g_lua.getGlobal(className);
    g_lua.getField("create");
    const LuaValueStack::NativeEntry entry = g_lua.toNativeEntry(-1);
    g_lua.pop(2);
    if (entry && !nativeCreateOf(entry))
        knownCreates().emplace_back(entry, create);
}

UIWidgetPtr NativeWidgetCreates::create(const std::string& className)
{
    // Refused there, with its warning.
    if (!g_lua.isInLuaThread())
        return g_lua.callGlobalField<UIWidgetPtr>(className, "create");
    const StatsZone zone(StatsCategory::ScriptCallbacks, className + ":create");
    if (!g_lua.pushGlobalField(className, "create"))
        return nullptr;
    if (const Create native = nativeCreateOf(g_lua.toNativeEntry(-1))) {
        g_lua.pop();
        const UIWidget::MadeInPlaceOfScriptCreate inPlace;
        return native();
    }
    return g_lua.takeCallResult<UIWidgetPtr>(g_lua.protectedCall(0, -1));
}
