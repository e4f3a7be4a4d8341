// Classes as scripts see them: the three tables of a class, the handlers of
// object userdata, the push of an object, singletons and global functions.

#include "luaclassregistry.h"

#include "luainterface.h"

#include "luabinder.h"
#include "luabindingstate.h"
#include "luanativefunction.h"
#include "luaobject.h"
#include "luastack.h"

#include <framework/core/logger.h>

#include <luajit-2.1/lua.hpp>

#include <cstring>
#include <new>

static_assert(alignof(luastack::ObjectHolder) <= alignof(void*), "Lua aligns userdata to pointers only");

namespace {

constexpr std::string_view kFieldMethodsSuffix = "_fieldmethods";
constexpr std::string_view kMetatableSuffix = "_mt";

std::string concat(std::string_view first, std::string_view second)
{
    std::string text;
    text.reserve(first.size() + second.size());
    text += first;
    text += second;
    return text;
}

// Sets the "__name" and "__baseName" of the table on top.
void setNames(lua_State* L, std::string_view className, std::string_view baseClass)
{
    lua_pushlstring(L, className.data(), className.size());
    lua_setfield(L, -2, "__name");
    lua_pushlstring(L, baseClass.data(), baseClass.size());
    lua_setfield(L, -2, "__baseName");
}

// Makes the index function of a class's userdata. It is written in Lua so
// that the trace compiler takes the common case, a method looked up by name,
// into the trace of the calling script. While nothing can come before the
// class table (no accessor is stored anywhere and no object of the class has
// held fields of its own), a string key is read from the class table at
// once; any other case takes the full lookup. The second function ends the
// direct reading for good.
// NOTE: `direct` is assigned in Lua, so that the compiler never takes it for
// a constant: a trace made while it was true must see it turn false.
constexpr std::string_view kIndexMaker = R"(
local methods, fullIndex = ...
local type = type
local direct = true
local function index(object, key)
    if direct and type(key) == "string" then
        return methods[key]
    end
    return fullIndex(object, key)
end
local function leaveDirect()
    direct = false
end
return index, leaveDirect
)";

// Gives the table at `table` a metatable whose __index is the global `base`.
void inheritFrom(lua_State* L, int table, const std::string& base)
{
    lua_newtable(L);
    lua_getfield(L, LUA_GLOBALSINDEX, base.c_str());
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, table);
}

// Gives the accessor table at `table` a metatable whose __index is the
// global `base` (none for an empty name), and that notes every store.
void watchAccessors(lua_State* L, int table, const std::string& base, lua_CFunction noteStore)
{
    lua_newtable(L);
    if (!base.empty()) {
        lua_getfield(L, LUA_GLOBALSINDEX, base.c_str());
        lua_setfield(L, -2, "__index");
    }
    lua_pushcfunction(L, noteStore);
    lua_setfield(L, -2, "__newindex");
    lua_setmetatable(L, table);
}

// Makes the key at `index` the text that the handlers look up: a string
// stays, a number becomes its text, anything else the empty text.
void normalizeKey(lua_State* L, int index)
{
    if (lua_type(L, index) == LUA_TSTRING)
        return;
    const std::string text = g_lua.toString(index);
    lua_pushlstring(L, text.data(), text.size());
    lua_replace(L, index);
}

std::string_view stringAt(lua_State* L, int index)
{
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    return {text, length};
}

// Pushes prefix + key, as "get_" + a property name.
void pushAccessorName(lua_State* L, std::string_view prefix, std::string_view key)
{
    char buffer[128];
    if (prefix.size() + key.size() > sizeof(buffer)) {
        const std::string name = concat(prefix, key);
        lua_pushlstring(L, name.data(), name.size());
        return;
    }
    std::memcpy(buffer, prefix.data(), prefix.size());
    std::memcpy(buffer + prefix.size(), key.data(), key.size());
    lua_pushlstring(L, buffer, prefix.size() + key.size());
}

// Pushes the accessor prefix + key found through the accessor table at
// `accessors` and its bases; false, with nothing pushed, when there is none.
bool pushAccessor(lua_State* L, int accessors, std::string_view prefix, int key)
{
    if (!lua_istable(L, accessors))
        return false;
    pushAccessorName(L, prefix, stringAt(L, key));
    lua_gettable(L, accessors);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    return true;
}

// Pushes the class function named by the key at `key`, found through the
// class table at `methods` and its bases.
void pushClassFunction(lua_State* L, int methods, int key)
{
    if (!lua_istable(L, methods)) {
        lua_pushnil(L);
        return;
    }
    lua_pushvalue(L, key);
    lua_gettable(L, methods);
}

}

// Pushes the object's own field named by the key at `key`; false, with
// nothing pushed, when it has none of that name.
bool LuaClassRegistry::pushOwnField(lua_State* L, const LuaObject& object, int key)
{
    if (object.m_fieldsTableRef < 0)
        return false;
    lua_rawgeti(L, LUA_REGISTRYINDEX, object.m_fieldsTableRef);
    lua_pushvalue(L, key);
    lua_rawget(L, -2);
    lua_remove(L, -2);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    return true;
}

void LuaClassRegistry::registerClass(std::string_view className, std::string_view baseClass)
{
    lua_State* const L = m_lua.getState();
    const std::string name(className);
    const std::string base(baseClass);

    lua_newtable(L);
    const int methods = m_lua.stackSize();
    setNames(L, className, baseClass);
    lua_pushvalue(L, methods);
    lua_setfield(L, LUA_GLOBALSINDEX, name.c_str());

    lua_newtable(L);
    const int fieldMethods = m_lua.stackSize();
    setNames(L, className, baseClass);
    lua_pushvalue(L, fieldMethods);
    lua_setfield(L, LUA_GLOBALSINDEX, concat(name, kFieldMethodsSuffix).c_str());

    lua_newtable(L);
    setNames(L, className, baseClass);
    // The field handlers hold the class table and the accessor table.
    pushIndexFunction(name, methods, fieldMethods);
    lua_setfield(L, -2, "__index");
    lua_pushvalue(L, methods);
    lua_pushvalue(L, fieldMethods);
    lua_pushcclosure(L, luanative::nativeEntry<luanative::StatelessFunction<&LuaClassRegistry::objectNewIndex>>, 2);
    lua_setfield(L, -2, "__newindex");
    luanative::pushNativeFunction(luanative::StatelessFunction<&LuaClassRegistry::objectEquals>());
    lua_setfield(L, -2, "__eq");
    luanative::pushNativeFunction(luanative::StatelessFunction<&LuaClassRegistry::objectCollect>());
    lua_setfield(L, -2, "__gc");
    lua_pushvalue(L, methods);
    lua_setfield(L, -2, "methods");
    lua_pushvalue(L, fieldMethods);
    lua_setfield(L, -2, "fieldmethods");
    lua_setfield(L, LUA_GLOBALSINDEX, concat(name, kMetatableSuffix).c_str());

    const bool inherits = !name.empty() && name != "LuaObject";
    if (inherits)
        inheritFrom(L, methods, base);
    watchAccessors(L, fieldMethods, inherits ? concat(base, kFieldMethodsSuffix) : std::string(),
        luanative::nativeEntry<luanative::StatelessFunction<&LuaClassRegistry::accessorStored>>);
    lua_pop(L, 2);
}

// Pushes the index function of the class `name` (see kIndexMaker) over the
// class table at `methods` and the accessor table at `fieldMethods`.
void LuaClassRegistry::pushIndexFunction(const std::string& name, int methods, int fieldMethods)
{
    lua_State* const L = m_lua.getState();
    if (m_lua.m_bindings->indexMakerRef < 0) {
        if (luaL_loadbuffer(L, kIndexMaker.data(), kIndexMaker.size(), "=object index") != 0)
            g_logger.fatal("unable to compile the object index: {}", lua_tostring(L, -1));
        m_lua.m_bindings->indexMakerRef = m_lua.ref();
    }
    m_lua.getRef(m_lua.m_bindings->indexMakerRef);
    lua_pushvalue(L, methods);
    lua_pushvalue(L, methods);
    lua_pushvalue(L, fieldMethods);
    lua_pushcclosure(L, &objectIndexEntry, 2);
    lua_call(L, 2, 2);

    // A class registered again keeps the switches of its earlier index
    // functions: userdata pushed before still use them.
    if (m_lua.m_bindings->hasAccessors || m_lua.m_bindings->classesWithOwnFields.contains(name))
        lua_call(L, 0, 0);
    else
        m_lua.m_bindings->directIndexSwitches[name].push_back(m_lua.ref());
}

// Ends the direct index of the functions behind `switchRefs`.
void LuaClassRegistry::leaveDirectIndex(const std::vector<int>& switchRefs)
{
    lua_State* const L = m_lua.getState();
    for (const int switchRef : switchRefs) {
        m_lua.getRef(switchRef);
        lua_call(L, 0, 0);
        m_lua.unref(switchRef);
    }
}

void LuaClassRegistry::noteOwnFields(const LuaObject& object)
{
    const std::string name = object.getClassName();
    if (!m_lua.m_bindings->classesWithOwnFields.insert(name).second)
        return;
    auto& switches = m_lua.m_bindings->directIndexSwitches;
    if (const auto found = switches.find(name); found != switches.end()) {
        leaveDirectIndex(found->second);
        switches.erase(found);
    }
}

void LuaClassRegistry::registerSingletonClass(std::string_view global)
{
    m_lua.newTable();
    m_lua.setGlobal(global);
}

void LuaClassRegistry::registerSingletonFunction(std::string_view global, std::string_view name, const LuaCppFunction& function)
{
    m_lua.getGlobal(global);
    m_lua.pushCppFunction(function);
    m_lua.setField(name);
    m_lua.pop();
}

void LuaClassRegistry::registerGlobalFunction(std::string_view name, const LuaCppFunction& function)
{
    m_lua.pushCppFunction(function);
    m_lua.setGlobal(name);
}

void LuaClassRegistry::registerLuaObject()
{
    m_lua.registerClass<LuaObject, LuaObject>();
    m_lua.bindClassMemberFunction<LuaObject>("getClassName", &LuaObject::getClassName);
    m_lua.registerClassMemberFunction<LuaObject>("getFieldsTable", [](LuaInterface* lua) {
        std::shared_ptr<LuaObject> object;
        if (lua->stackSize() > 0) {
            if (const std::shared_ptr<LuaObject>* held = lua->toObjectHolder(-1))
                object = *held;
            lua->pop();
        }
        if (object && object->m_fieldsTableRef >= 0)
            lua->getRef(object->m_fieldsTableRef);
        else
            lua->pushNil();
        return 1;
    });
}

int LuaClassRegistry::metatableReference(const LuaObject& object)
{
    const std::type_info* type = &typeid(object);
    if (const auto known = m_lua.m_bindings->metatableRefs.find(type); known != m_lua.m_bindings->metatableRefs.end())
        return known->second;
    m_lua.getGlobal(concat(object.getClassName(), kMetatableSuffix));
    const int reference = m_lua.ref();
    m_lua.m_bindings->metatableRefs.emplace(type, reference);
    return reference;
}

void LuaClassRegistry::pushObject(std::shared_ptr<LuaObject> object)
{
    lua_State* const L = m_lua.getState();
    const int metatable = metatableReference(*object);
    auto* holder =
        new (lua_newuserdata(L, sizeof(luastack::ObjectHolder))) luastack::ObjectHolder{std::move(object), &luastack::kObjectTag};
    lua_rawgeti(L, LUA_REGISTRYINDEX, metatable);
    if (lua_isnil(L, -1))
        g_logger.fatal("metatable for class '{}' not found, did you bind the C++ class?", holder->object->getClassName());
    lua_setmetatable(L, -2);
}

std::shared_ptr<LuaObject>* LuaClassRegistry::objectHolder(int index) const
{
    lua_State* const L = m_lua.getState();
    luastack::ObjectHolder* holder = luastack::objectHolderAt(L, index);
    return holder ? &holder->object : nullptr;
}

const std::shared_ptr<LuaObject>* LuaClassRegistry::toObjectHolder(int index) const
{
    return objectHolder(index);
}

void LuaClassRegistry::getObjectField(std::string_view key)
{
    lua_State* const L = m_lua.getState();
    const int userdata = m_lua.stackSize();
    if (lua_getmetatable(L, userdata) == 0) {
        lua_pushnil(L);
        return;
    }
    lua_getfield(L, -1, "methods");
    lua_getfield(L, -2, "fieldmethods");
    lua_pushlstring(L, key.data(), key.size());
    indexObject(userdata, userdata + 4, userdata + 2, userdata + 3);
    // The helpers below the result go, unless a failed getter emptied the
    // stack (a LuaException empties it).
    if (m_lua.stackSize() > userdata + 1) {
        lua_replace(L, userdata + 1);
        lua_settop(L, userdata + 1);
    }
}

bool LuaClassRegistry::mayHaveField(const LuaObject& object, std::string_view key)
{
    if (m_lua.m_bindings->hasAccessors || object.m_fieldsTableRef >= 0)
        return true;
    lua_State* const L = m_lua.getState();
    const int top = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, metatableReference(object));
    if (!lua_istable(L, -1)) {
        lua_settop(L, top);
        return true;
    }
    lua_getfield(L, -1, "methods");
    lua_pushlstring(L, key.data(), key.size());
    const int keyIndex = lua_gettop(L);
    pushClassFunction(L, keyIndex - 1, keyIndex);
    const bool found = !lua_isnil(L, -1);
    lua_settop(L, top);
    return found;
}

// Pushes what reading the key at `key` from the userdata at `userdata`
// gives: its accessor's result, the object's own field, or the class
// function; `methods` and `accessors` hold the tables of the class.
// NOTE: the object is used only before any script runs, so no strong
// reference is taken.
void LuaClassRegistry::indexObject(int userdata, int key, int methods, int accessors)
{
    lua_State* const L = m_lua.getState();
    const luastack::ObjectHolder* holder = luastack::objectHolderAt(L, userdata);
    const LuaObject* object = holder ? holder->object.get() : nullptr;
    if (m_lua.m_bindings->hasAccessors && pushAccessor(L, accessors, "get_", key)) {
        lua_pushvalue(L, userdata);
        m_lua.protectedCall(1, 1);
        return;
    }
    if (object && pushOwnField(L, *object, key))
        return;
    pushClassFunction(L, methods, key);
}

// Reading a class function is the most common use of an object, and when no
// accessor exists anywhere and the object has no fields of its own, nothing
// can come before the class table: it is read at once, without the guard of
// a native call, which only the full lookup needs.
int LuaClassRegistry::objectIndexEntry(lua_State* state)
{
    if (!g_lua.m_bindings->hasAccessors && lua_type(state, 2) == LUA_TSTRING) {
        const luastack::ObjectHolder* holder = luastack::objectHolderAt(state, 1);
        if (!holder || !holder->object || holder->object->m_fieldsTableRef < 0) {
            lua_settop(state, 2);
            pushClassFunction(state, lua_upvalueindex(1), 2);
            return 1;
        }
    }
    return luanative::nativeEntry<luanative::StatelessFunction<&LuaClassRegistry::objectIndex>>(state);
}

int LuaClassRegistry::objectIndex(LuaInterface* lua)
{
    lua_State* L = lua->getState();
    lua_settop(L, 2);
    normalizeKey(L, 2);
    lua->m_classes.indexObject(1, 2, lua_upvalueindex(1), lua_upvalueindex(2));
    return 1;
}

int LuaClassRegistry::objectNewIndex(LuaInterface* lua)
{
    lua_State* L = lua->getState();
    lua_settop(L, 3);
    normalizeKey(L, 2);
    const luastack::ObjectHolder* holder = luastack::objectHolderAt(L, 1);
    LuaObject* object = holder ? holder->object.get() : nullptr;
    const std::string_view key = stringAt(L, 2);

    // Any assignment to an "on..." field, nil included, makes the event
    // worth fetching again.
    if (object && key.size() >= 2 && key.starts_with("on"))
        object->markLuaFieldPresent(key);

    if (lua->m_bindings->hasAccessors && pushAccessor(L, lua_upvalueindex(2), "set_", 2)) {
        lua_pushvalue(L, 1);
        lua_pushvalue(L, 3);
        lua->protectedCall(2, 0);
    } else if (object) {
        lua_pushvalue(L, 3);
        object->setField(key);
    }
    return 0;
}

// A store into an accessor table. Until the first one, object fields are
// read and written without looking for accessors.
// NOTE: an accessor put there with rawset is not noticed.
int LuaClassRegistry::accessorStored(LuaInterface* lua)
{
    lua_State* L = lua->getState();
    lua_settop(L, 3);
    lua_rawset(L, 1);
    if (!lua->m_bindings->hasAccessors) {
        lua->m_bindings->hasAccessors = true;
        for (const auto& [name, switchRefs] : lua->m_bindings->directIndexSwitches)
            lua->m_classes.leaveDirectIndex(switchRefs);
        lua->m_bindings->directIndexSwitches.clear();
    }
    return 0;
}

int LuaClassRegistry::objectEquals(LuaInterface* lua)
{
    const std::shared_ptr<LuaObject>* first = lua->m_classes.objectHolder(1);
    const std::shared_ptr<LuaObject>* second = lua->m_classes.objectHolder(2);
    const bool equal = first && second && first->get() == second->get();
    lua->clearStack();
    lua->pushBoolean(equal);
    return 1;
}

int LuaClassRegistry::objectCollect(LuaInterface* lua)
{
    // Emptied rather than destroyed: a second call finds an empty pointer.
    // Beyond this handler's own call, a native function runs that may still
    // use the object.
    if (std::shared_ptr<LuaObject>* held = lua->m_classes.objectHolder(1)) {
        if (lua->getCppCallbackDepth() > 1)
            lua->deferRelease(std::move(*held));
        else
            held->reset();
    }
    lua->clearStack();
    return 0;
}

void LuaClassRegistry::deferRelease(std::shared_ptr<LuaObject> object)
{
    if (!object)
        return;
    m_lua.m_bindings->deferredReleases.push_back(std::move(object));
    m_lua.m_hasDeferredReleases = true;
}

void LuaClassRegistry::releaseDeferredObjects()
{
    m_lua.m_hasDeferredReleases = false;
    // Destroying one may defer others (a destructor that calls scripts).
    std::vector<std::shared_ptr<LuaObject>> released;
    released.swap(m_lua.m_bindings->deferredReleases);
    released.clear();
}
