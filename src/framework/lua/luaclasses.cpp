// Classes as scripts see them: the three tables of a class, the handlers of
// object userdata, the push of an object, singletons and global functions.

#include "luainterface.h"

#include "luabinder.h"
#include "luabindingstate.h"
#include "luaobject.h"

#include <framework/core/logger.h>

#include <luajit-2.1/lua.hpp>

#include <cstring>
#include <new>

static_assert(alignof(std::shared_ptr<LuaObject>) <= alignof(void*), "Lua aligns userdata to pointers only");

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

// Gives the table at `table` a metatable whose __index is the global `base`.
void inheritFrom(lua_State* L, int table, const std::string& base)
{
    lua_newtable(L);
    lua_getfield(L, LUA_GLOBALSINDEX, base.c_str());
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, table);
}

// A key as the handlers read it: a string as it is, a number as its text,
// anything else as the empty text. Valid while the key is on the stack or
// `storage` lives.
std::string_view keyText(lua_State* L, int index, std::string& storage)
{
    if (lua_type(L, index) == LUA_TSTRING) {
        size_t length = 0;
        const char* text = lua_tolstring(L, index, &length);
        return {text, length};
    }
    storage = g_lua.toString(index);
    return storage;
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

// With the metatable of an object userdata at `metatable`, pushes its
// accessor prefix + key through the accessor table and its bases; false, with
// nothing pushed, when there is none.
bool pushAccessor(lua_State* L, int metatable, std::string_view prefix, std::string_view key)
{
    lua_getfield(L, metatable, "fieldmethods");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    pushAccessorName(L, prefix, key);
    lua_gettable(L, -2);
    lua_remove(L, -2);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    return true;
}

// Pushes the class function `key` (through the base chain) of the object
// metatable at `metatable`.
void pushClassFunction(lua_State* L, int metatable, std::string_view key)
{
    lua_getfield(L, metatable, "methods");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_pushnil(L);
        return;
    }
    lua_pushlstring(L, key.data(), key.size());
    lua_gettable(L, -2);
    lua_remove(L, -2);
}

}

// Pushes the object's own field `key`; false, with nothing pushed, when it
// has none of that name.
bool LuaInterface::pushOwnField(lua_State* L, const LuaObject& object, std::string_view key)
{
    if (object.m_fieldsTableRef < 0)
        return false;
    lua_rawgeti(L, LUA_REGISTRYINDEX, object.m_fieldsTableRef);
    lua_pushlstring(L, key.data(), key.size());
    lua_rawget(L, -2);
    lua_remove(L, -2);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    return true;
}

void LuaInterface::registerClass(std::string_view className, std::string_view baseClass)
{
    const std::string name(className);
    const std::string base(baseClass);

    lua_newtable(L);
    const int methods = stackSize();
    setNames(L, className, baseClass);
    lua_pushvalue(L, methods);
    lua_setfield(L, LUA_GLOBALSINDEX, name.c_str());

    lua_newtable(L);
    const int fieldMethods = stackSize();
    setNames(L, className, baseClass);
    lua_pushvalue(L, fieldMethods);
    lua_setfield(L, LUA_GLOBALSINDEX, concat(name, kFieldMethodsSuffix).c_str());

    lua_newtable(L);
    setNames(L, className, baseClass);
    pushCppFunction(objectIndex);
    lua_setfield(L, -2, "__index");
    pushCppFunction(objectNewIndex);
    lua_setfield(L, -2, "__newindex");
    pushCppFunction(objectEquals);
    lua_setfield(L, -2, "__eq");
    pushCppFunction(objectCollect);
    lua_setfield(L, -2, "__gc");
    lua_pushvalue(L, methods);
    lua_setfield(L, -2, "methods");
    lua_pushvalue(L, fieldMethods);
    lua_setfield(L, -2, "fieldmethods");
    m_bindings->objectMetatables.insert(lua_topointer(L, -1));
    lua_pushvalue(L, -1);
    ref();
    lua_setfield(L, LUA_GLOBALSINDEX, concat(name, kMetatableSuffix).c_str());

    if (!name.empty() && name != "LuaObject") {
        inheritFrom(L, methods, base);
        inheritFrom(L, fieldMethods, concat(base, kFieldMethodsSuffix));
    }
    lua_pop(L, 2);
}

void LuaInterface::registerSingletonClass(std::string_view global)
{
    newTable();
    setGlobal(global);
}

void LuaInterface::registerSingletonFunction(std::string_view global, std::string_view name, const LuaCppFunction& function)
{
    getGlobal(global);
    pushCppFunction(function);
    setField(name);
    pop();
}

void LuaInterface::registerGlobalFunction(std::string_view name, const LuaCppFunction& function)
{
    pushCppFunction(function);
    setGlobal(name);
}

void LuaInterface::registerLuaObject()
{
    registerClass<LuaObject, LuaObject>();
    bindClassMemberFunction<LuaObject>("getClassName", &LuaObject::getClassName);
    registerClassMemberFunction<LuaObject>("getFieldsTable", [](LuaInterface* lua) {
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

int LuaInterface::metatableReference(const LuaObject& object)
{
    const std::type_info* type = &typeid(object);
    if (const auto known = m_bindings->metatableRefs.find(type); known != m_bindings->metatableRefs.end())
        return known->second;
    getGlobal(concat(object.getClassName(), kMetatableSuffix));
    const int reference = ref();
    m_bindings->metatableRefs.emplace(type, reference);
    return reference;
}

void LuaInterface::pushObject(std::shared_ptr<LuaObject> object)
{
    const int metatable = metatableReference(*object);
    void* memory = lua_newuserdata(L, sizeof(std::shared_ptr<LuaObject>));
    new (memory) std::shared_ptr<LuaObject>(std::move(object));
    lua_rawgeti(L, LUA_REGISTRYINDEX, metatable);
    if (lua_isnil(L, -1)) {
        const auto& held = *static_cast<std::shared_ptr<LuaObject>*>(memory);
        g_logger.fatal("metatable for class '{}' not found, did you bind the C++ class?", held->getClassName());
    }
    lua_setmetatable(L, -2);
}

std::shared_ptr<LuaObject>* LuaInterface::objectHolder(int index) const
{
    if (lua_type(L, index) != LUA_TUSERDATA || lua_getmetatable(L, index) == 0)
        return nullptr;
    const void* metatable = lua_topointer(L, -1);
    lua_pop(L, 1);
    if (!m_bindings->objectMetatables.contains(metatable))
        return nullptr;
    return static_cast<std::shared_ptr<LuaObject>*>(lua_touserdata(L, index));
}

const std::shared_ptr<LuaObject>* LuaInterface::toObjectHolder(int index) const
{
    return objectHolder(index);
}

void LuaInterface::getObjectField(std::string_view key)
{
    indexObject(stackSize(), key);
}

// Pushes what reading `key` from the userdata at `userdata` gives: its
// accessor's result, the object's own field, or the class function.
void LuaInterface::indexObject(int userdata, std::string_view key)
{
    std::shared_ptr<LuaObject> object;
    if (const std::shared_ptr<LuaObject>* held = objectHolder(userdata))
        object = *held;
    if (lua_getmetatable(L, userdata) == 0) {
        lua_pushnil(L);
        return;
    }
    const int metatable = stackSize();

    if (pushAccessor(L, metatable, "get_", key)) {
        lua_pushvalue(L, userdata);
        protectedCall(1, 1);
        // A getter that fails leaves its nil alone on an emptied stack (a
        // LuaException empties it); otherwise the metatable is below.
        if (stackSize() > metatable)
            lua_replace(L, metatable);
        return;
    }
    if (!(object && pushOwnField(L, *object, key)))
        pushClassFunction(L, metatable, key);
    lua_replace(L, metatable);
}

int LuaInterface::objectIndex(LuaInterface* lua)
{
    lua_State* L = lua->L;
    std::string storage;
    const std::string_view key = keyText(L, 2, storage);
    lua->indexObject(1, key);
    return 1;
}

int LuaInterface::objectNewIndex(LuaInterface* lua)
{
    lua_State* L = lua->L;
    lua_settop(L, 3);
    std::shared_ptr<LuaObject> object;
    if (const std::shared_ptr<LuaObject>* held = lua->objectHolder(1))
        object = *held;
    std::string storage;
    const std::string_view key = keyText(L, 2, storage);

    // Any assignment to an "on..." field, nil included, makes the event
    // worth fetching again.
    if (object && key.size() >= 2 && key.starts_with("on"))
        object->m_events.insert_or_assign(std::string(key), true);

    if (lua_getmetatable(L, 1) != 0 && pushAccessor(L, lua_gettop(L), "set_", key)) {
        lua_pushvalue(L, 1);
        lua_pushvalue(L, 3);
        lua->protectedCall(2, 0);
    } else if (object) {
        lua_pushvalue(L, 3);
        object->setField(key);
    }
    return 0;
}

int LuaInterface::objectEquals(LuaInterface* lua)
{
    const std::shared_ptr<LuaObject>* first = lua->objectHolder(1);
    const std::shared_ptr<LuaObject>* second = lua->objectHolder(2);
    const bool equal = first && second && first->get() == second->get();
    lua->clearStack();
    lua->pushBoolean(equal);
    return 1;
}

int LuaInterface::objectCollect(LuaInterface* lua)
{
    // Emptied rather than destroyed: a second call finds an empty pointer.
    if (std::shared_ptr<LuaObject>* held = lua->objectHolder(1))
        held->reset();
    lua->clearStack();
    return 0;
}
