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

// Makes the __index of a class's direct metatable: a string key reads the
// class table, which the interpreter does without a native call; any other
// key takes the full lookup, which reads it by its text.
constexpr std::string_view kDirectIndexMaker = R"(
local methods, fullIndex = ...
local type = type
return function(object, key)
    if type(key) == "string" then
        return methods[key]
    end
    return fullIndex(object, key)
end
)";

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

    // The handlers of the field lookups hold the class table and the
    // accessor table.
    lua_pushvalue(L, methods);
    lua_pushvalue(L, fieldMethods);
    lua_pushcclosure(L, &objectIndexEntry, 2);
    const int index = m_lua.stackSize();
    lua_pushvalue(L, methods);
    lua_pushvalue(L, fieldMethods);
    lua_pushcclosure(L, luanative::nativeEntry<luanative::StatelessFunction<&LuaClassRegistry::objectNewIndex>>, 2);
    luanative::pushNativeFunction(luanative::StatelessFunction<&LuaClassRegistry::objectEquals>());
    luanative::pushNativeFunction(luanative::StatelessFunction<&LuaClassRegistry::objectCollect>());
    if (luaL_loadbuffer(L, kDirectIndexMaker.data(), kDirectIndexMaker.size(), "=object index") != 0)
        g_logger.fatal("unable to compile the object index: {}", lua_tostring(L, -1));
    lua_pushvalue(L, methods);
    lua_pushvalue(L, index);
    lua_call(L, 2, 1);
    const int directIndex = m_lua.stackSize();

    // The "_mt" table, then the direct metatable, which differs only in its
    // __index (see pushObject) and names the former as its __metatable.
    ClassMetatables metatables;
    for (const int indexValue : {index, directIndex}) {
        lua_newtable(L);
        setNames(L, className, baseClass);
        lua_pushvalue(L, indexValue);
        lua_setfield(L, -2, "__index");
        lua_pushvalue(L, index + 1);
        lua_setfield(L, -2, "__newindex");
        lua_pushvalue(L, index + 2);
        lua_setfield(L, -2, "__eq");
        lua_pushvalue(L, index + 3);
        lua_setfield(L, -2, "__gc");
        lua_pushvalue(L, methods);
        lua_setfield(L, -2, "methods");
        lua_pushvalue(L, fieldMethods);
        lua_setfield(L, -2, "fieldmethods");
        if (indexValue == index) {
            lua_pushvalue(L, -1);
            lua_setfield(L, LUA_GLOBALSINDEX, concat(name, kMetatableSuffix).c_str());
            metatables.full = m_lua.ref();
        } else {
            // Scripts asking for the metatable get the "_mt" table.
            m_lua.getRef(metatables.full);
            lua_setfield(L, -2, "__metatable");
            metatables.direct = m_lua.ref();
        }
    }
    lua_settop(L, fieldMethods);
    m_lua.m_bindings->registrations[name].push_back(metatables);
    if (m_lua.m_bindings->hasAccessors)
        endDirectReading(metatables);

    const bool inherits = !name.empty() && name != "LuaObject";
    if (inherits)
        inheritFrom(L, methods, base);
    watchAccessors(L, fieldMethods, inherits ? concat(base, kFieldMethodsSuffix) : std::string(),
        luanative::nativeEntry<luanative::StatelessFunction<&LuaClassRegistry::accessorStored>>);
    lua_pop(L, 2);
}

// From here on the direct metatable reads fields as the "_mt" table does,
// through the latter's __index.
void LuaClassRegistry::endDirectReading(const ClassMetatables& metatables)
{
    lua_State* const L = m_lua.getState();
    m_lua.getRef(metatables.direct);
    m_lua.getRef(metatables.full);
    lua_getfield(L, -1, "__index");
    lua_setfield(L, -3, "__index");
    lua_pop(L, 2);
}

void LuaClassRegistry::noteOwnFields(const LuaObject& object)
{
    // A userdata of the object that still has the direct metatable cannot
    // be reached from here: every direct metatable of the class must read
    // through the handler.
    if (object.m_directUserdata == 0)
        return;
    const auto found = m_lua.m_bindings->registrations.find(object.getClassName());
    if (found == m_lua.m_bindings->registrations.end())
        return;
    for (const ClassMetatables& metatables : found->second)
        endDirectReading(metatables);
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

const LuaClassRegistry::ClassMetatables& LuaClassRegistry::metatablesOf(const LuaObject& object)
{
    auto& known = m_lua.m_bindings->metatableRefs;
    const std::type_info* type = &typeid(object);
    if (const auto found = known.find(type); found != known.end())
        return found->second;

    lua_State* const L = m_lua.getState();
    const std::string name = object.getClassName();
    m_lua.getGlobal(concat(name, kMetatableSuffix));
    // The direct metatable of the registration that made the global, if one
    // did.
    ClassMetatables metatables;
    if (const auto registered = m_lua.m_bindings->registrations.find(name); registered != m_lua.m_bindings->registrations.end()) {
        for (const ClassMetatables& registration : registered->second) {
            m_lua.getRef(registration.full);
            const bool made = lua_rawequal(L, -1, -2) != 0;
            lua_pop(L, 1);
            if (made)
                metatables.direct = registration.direct;
        }
    }
    metatables.full = m_lua.ref();
    return known.emplace(type, metatables).first->second;
}

// An object without fields of its own, while no script has stored an
// accessor, gets the direct metatable of its class, whose __index reads a
// string key straight from the class table (see kDirectIndexMaker): nothing
// can come before the class table then, and no native handler is called.
// The userdata through which the object's first own field is stored takes
// the "_mt" table; should the object have other userdata with the direct
// metatable, or gain its fields from native code while it has one, the
// direct metatables of its class read through the handler from then on (see
// noteOwnFields), as all of them do once an accessor is stored.
// NOTE: such a userdata has the direct metatable, not the "_mt" table, as
// its metatable: getmetatable still gives the "_mt" table, but a handler a
// script adds to the "_mt" table later is not seen through it.
void LuaClassRegistry::pushObject(std::shared_ptr<LuaObject> object)
{
    lua_State* const L = m_lua.getState();
    const ClassMetatables& metatables = metatablesOf(*object);
    const bool direct = metatables.direct >= 0 && !m_lua.m_bindings->hasAccessors && object->m_fieldsTableRef < 0;
    if (direct)
        ++object->m_directUserdata;
    auto* holder =
        new (lua_newuserdata(L, sizeof(luastack::ObjectHolder))) luastack::ObjectHolder{std::move(object), &luastack::kObjectTag, direct};
    lua_rawgeti(L, LUA_REGISTRYINDEX, direct ? metatables.direct : metatables.full);
    if (lua_isnil(L, -1))
        g_logger.fatal("metatable for class '{}' not found, did you bind the C++ class?", holder->object->getClassName());
    lua_setmetatable(L, -2);
}

// The userdata at `index`, which holds `holder`, takes the "_mt" table.
void LuaClassRegistry::leaveDirectMetatable(int index, luastack::ObjectHolder& holder)
{
    lua_State* const L = m_lua.getState();
    holder.direct = false;
    --holder.object->m_directUserdata;
    lua_rawgeti(L, LUA_REGISTRYINDEX, metatablesOf(*holder.object).full);
    lua_setmetatable(L, index);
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

void LuaClassRegistry::pushMethodsKey(lua_State* L)
{
    int& ref = m_lua.m_bindings->methodsKeyRef;
    if (ref < 0) {
        lua_pushliteral(L, "methods");
        ref = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
}

bool LuaClassRegistry::mayHaveField(const LuaObject& object, std::string_view key)
{
    if (m_lua.m_bindings->hasAccessors || object.m_fieldsTableRef >= 0)
        return true;
    lua_State* const L = m_lua.getState();
    const int top = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, metatablesOf(object).full);
    if (!lua_istable(L, -1)) {
        lua_settop(L, top);
        return true;
    }
    pushMethodsKey(L);
    lua_gettable(L, -2);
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
    luastack::ObjectHolder* holder = luastack::objectHolderAt(L, 1);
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
        // The first own field comes before the class table from now on.
        if (holder->direct && object->m_fieldsTableRef < 0)
            lua->m_classes.leaveDirectMetatable(1, *holder);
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
        for (const auto& [name, registrations] : lua->m_bindings->registrations) {
            for (const ClassMetatables& metatables : registrations)
                lua->m_classes.endDirectReading(metatables);
        }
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
    if (luastack::ObjectHolder* holder = luastack::objectHolderAt(lua->getState(), 1)) {
        std::shared_ptr<LuaObject>* held = &holder->object;
        if (holder->direct && *held)
            --(*held)->m_directUserdata;
        holder->direct = false;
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
