#pragma once

// The base of every native object that scripts can see. Scripts hang their
// own fields on an object (`widget.onClick = ...`); they live in the object's
// fields table, made on the first store and released with the object.
// Native code reports events to scripts with callLuaField, which remembers
// per object which "on..." fields are missing, so that an event nobody
// handles costs one hash lookup.
//
// An object must be owned by a shared pointer before it can call scripts,
// and everything here runs on the Lua thread.

#include "luaeventcache.h"
#include "luainterface.h"

#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>

class LuaObject;
using LuaObjectPtr = std::shared_ptr<LuaObject>;

class LuaObject : public std::enable_shared_from_this<LuaObject>
{
public:
    LuaObject() = default;
    // A copy is a new object: it starts without script fields and without
    // the cache, so that the fields table keeps exactly one owner.
    LuaObject(const LuaObject&) : std::enable_shared_from_this<LuaObject>() {}
    LuaObject& operator=(const LuaObject&) { return *this; }
    virtual ~LuaObject();

    // The dynamic class's name, as scripts know the class.
    std::string getClassName() const;
    // The shared owners of the object; 0 when none owns it.
    int getUseCount();

    // Pops the top value into the object's field `key`.
    void setField(std::string_view key);
    template<typename T>
    void setLuaField(std::string_view key, const T& value)
    {
        luavalue_push(value);
        setField(key);
    }
    void clearField(std::string_view key);
    // Pushes the object's field `key`: nil when it has none.
    void getField(std::string_view key);
    // Drops every script field of the object at once.
    void releaseLuaFieldsTable();
    // Gives `target` the script side of `source`, for clones: a reference of
    // its own to the same fields table (a field set through one shows through
    // the other, and the table lives until both let go) and a copy of the
    // cache of known callback fields. Copying an object onto itself changes
    // nothing; a source without fields leaves the target's table as it is.
    static void copyFields(LuaObject& target, const LuaObject& source);

    // Calls the field (a function, or a table of handlers asked in turn
    // until one returns true) with the object and `args`. Returns the number
    // of results left on the stack; -1 when the field is nil or the object is
    // not owned yet; 0 when refused off the Lua thread.
    template<typename... T>
    int luaCallLuaField(const std::string& field, const T&... args);
    // The form for native code. Without a result type: an event, skipped at
    // once when the field is known to be missing, its results dropped. With
    // one: the last result converted (a boolean by Lua truth), or a default.
    template<typename R = void, typename... T>
    R callLuaField(const std::string& field, const T&... args);
    // luaCallLuaField through callLuaField's cache of missing fields, for
    // callers that take the results themselves: -1 at once for a field
    // known to be missing; a call that finds it missing notes it so.
    template<typename... T>
    int luaCallLuaEvent(const std::string& field, const T&... args);
    // Whether luaCallLuaEvent would return -1 at once, calling and looking
    // up nothing in Lua: the field is noted as missing, or is surely missing
    // now (and is noted so).
    bool lacksLuaEvent(std::string_view field);

    // The object has the field now: events that found it missing before
    // call it from here on.
    void markLuaFieldPresent(std::string_view field) { m_events.note(field, true); }

    template<typename T>
    std::shared_ptr<T> static_self_cast()
    {
        return std::static_pointer_cast<T>(shared_from_this());
    }

private:
    friend class LuaClassRegistry;
    friend class LuaInterface;

    // Pushes the field's value with the object above it; false, with
    // nothing left, when the value is nil.
    bool pushFieldForCall(const LuaObjectPtr& self, const std::string& field);
    // Whether luaCallLuaField would find the field missing at once: on the
    // Lua thread, for an owned object, without any script running.
    bool isSurelyMissing(std::string_view field) const;
    void warnCallDuringConstruction() const;

    int m_fieldsTableRef = -1;
    // The live userdata of this object whose metatable reads the class table
    // directly (see LuaClassRegistry::pushObject).
    uint32_t m_directUserdata = 0;
    // Whether each field was found; see callLuaField.
    LuaEventCache m_events;
};

template<typename... T>
int LuaObject::luaCallLuaField(const std::string& field, const T&... args)
{
    if (!g_lua.isInLuaThread()) {
        LuaInterface::warnOutsideLuaThread("luaCallLuaField(" + field + ")");
        return 0;
    }
    const LuaObjectPtr self = weak_from_this().lock();
    if (!self) {
        warnCallDuringConstruction();
        return -1;
    }
    // A missing field is not a call: only calls are timed.
    if (!pushFieldForCall(self, field))
        return -1;
    const StatsZone zone(StatsCategory::ScriptCallbacks, demangleClassName(typeid(*this)) + ":" + field);
    const int numArgs = (0 + ... + luavalue_push(args));
    return g_lua.protectedCall(1 + numArgs, -1);
}

template<typename... T>
int LuaObject::luaCallLuaEvent(const std::string& field, const T&... args)
{
    // The common case, an event that no script handles: nothing is called,
    // so no owner is kept alive for the call.
    if (lacksLuaEvent(field))
        return -1;
    const bool cached = m_events.find(field) != nullptr;
    // The script may drop the last owner of this object; the cache is
    // written after it returns.
    const LuaObjectPtr keepAlive = weak_from_this().lock();
    const int rets = luaCallLuaField(field, args...);
    if (!cached)
        m_events.noteIfNew(field, rets >= 0);
    return rets;
}

template<typename R, typename... T>
R LuaObject::callLuaField(const std::string& field, const T&... args)
{
    if constexpr (std::is_void_v<R>) {
        const int rets = luaCallLuaEvent(field, args...);
        if (rets > 0)
            g_lua.pop(rets);
    } else {
        return g_lua.takeCallResult<R>(luaCallLuaField(field, args...));
    }
}

// Objects in Lua: a userdata per push, sharing the object's ownership; nil
// for an empty pointer. Read back, an object of another class than T (or
// nil) gives an empty pointer; a value that is no object fails.

namespace luabinder {

// The object seen as a T, or null for null and for an object of another class.
template<typename T>
T* objectCast(LuaObject* object)
{
    if constexpr (std::is_same_v<T, LuaObject>) {
        return object;
    } else {
        if (!object)
            return nullptr;
        // The exact class is the common case and costs no hierarchy walk.
        if (typeid(*object) == typeid(T))
            return static_cast<T*>(object);
        return dynamic_cast<T*>(object);
    }
}

template<typename T>
std::shared_ptr<T> objectCast(const LuaObjectPtr& object)
{
    T* seen = objectCast<T>(object.get());
    if (!seen)
        return {};
    // Shares the ownership of `object`, as the pointer casts do.
    return std::shared_ptr<T>(object, seen);
}

}

template<typename T>
requires std::derived_from<T, LuaObject>
int luavalue_push(const std::shared_ptr<T>& object)
{
    if (object)
        g_lua.pushObject(object);
    else
        g_lua.pushNil();
    return 1;
}

template<typename T>
requires std::derived_from<T, LuaObject>
bool luavalue_cast(int index, std::shared_ptr<T>& object)
{
    if (const LuaObjectPtr* held = g_lua.toObjectHolder(index)) {
        object = luabinder::objectCast<T>(*held);
        return true;
    }
    object.reset();
    return g_lua.isNil(index);
}
