#pragma once

// The classes, singletons and global functions that scripts see, and the
// object userdata: the tables of a class, the handlers of its userdata
// (index, new index, equality, collection), the push of an object and the
// release of objects collected while native functions run. g_lua holds it;
// its operations are g_lua's (see LuaInterface for the tables of a class).

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct lua_State;
class LuaInterface;
class LuaObject;
namespace luastack {
struct ObjectHolder;
}

// A native function callable from Lua: it works on the stack of the running
// call (its arguments), leaves its results on top and returns their number.
using LuaCppFunction = std::function<int(LuaInterface*)>;

class LuaClassRegistry
{
public:
    // The two metatables of one registration of a class, as registry
    // references: the "_mt" table, and the direct metatable of objects
    // without fields of their own (see pushObject), -1 when there is none.
    struct ClassMetatables
    {
        int full = -1;
        int direct = -1;
    };

    explicit constexpr LuaClassRegistry(LuaInterface& lua) : m_lua(lua) {}
    LuaClassRegistry(const LuaClassRegistry&) = delete;
    LuaClassRegistry& operator=(const LuaClassRegistry&) = delete;

    // Registration, on the main thread before the first script runs. A base
    // class is registered before the classes that name it: its tables are
    // looked up when the derived class is registered. Registering a name
    // again replaces it.
    void registerClass(std::string_view className, std::string_view baseClass);
    // LuaObject itself, with its own two functions; first of all classes.
    void registerLuaObject();
    // The global becomes a new, empty table.
    void registerSingletonClass(std::string_view global);
    // The field `name` of the global table `global`, which must exist.
    void registerSingletonFunction(std::string_view global, std::string_view name, const LuaCppFunction& function);
    void registerGlobalFunction(std::string_view name, const LuaCppFunction& function);

    // Pushes a userdata that shares the ownership of `object` (not empty),
    // with the metatable of its dynamic class. An object of a class that was
    // never registered ends the process with a fatal message.
    void pushObject(std::shared_ptr<LuaObject> object);
    // The object held by the userdata at `index`, or null when the value is
    // no object userdata (the held pointer itself is empty once collected).
    const std::shared_ptr<LuaObject>* toObjectHolder(int index) const;
    // With an object userdata on top, pushes its field `key` as scripts see
    // it: accessor, then the object's own fields, then the class functions.
    void getObjectField(std::string_view key);
    // False when reading the key from the object surely gives nil: without
    // accessors and fields of its own, only its class's functions can
    // answer. Pushes nothing, and makes no userdata for the object.
    bool mayHaveField(const LuaObject& object, std::string_view key);
    // The object made its fields table: its userdata can no longer read
    // the class table directly.
    void noteOwnFields(const LuaObject& object);

    // Objects whose last userdata is collected while native functions run
    // are released only when the outermost of them returns.
    void deferRelease(std::shared_ptr<LuaObject> object);
    void releaseDeferredObjects();

private:
    const ClassMetatables& metatablesOf(const LuaObject& object);
    void pushMethodsKey(lua_State* L);
    void endDirectReading(const ClassMetatables& metatables);
    void leaveDirectMetatable(int index, luastack::ObjectHolder& holder);
    std::shared_ptr<LuaObject>* objectHolder(int index) const;
    void indexObject(int userdata, int key, int methods, int accessors);
    static bool pushOwnField(lua_State* state, const LuaObject& object, int key);

    static int objectIndex(LuaInterface* lua);
    static int objectIndexEntry(lua_State* state);
    static int objectNewIndex(LuaInterface* lua);
    static int objectEquals(LuaInterface* lua);
    static int accessorStored(LuaInterface* lua);
    static int objectCollect(LuaInterface* lua);

    LuaInterface& m_lua;
};
