/*
 * Script fields sit in a Lua table that the object holds by reference number, a negative number
 * meaning no table yet. Stores create the table on demand, while reads push nil without creating
 * one. Calls into scripts first look the field up on the object, and the event cache lets repeated
 * misses skip that lookup.
 */
#include "luaobject.h"

#include <framework/core/logger.h>

#include <algorithm>

// Objects may die on any thread (a text expiring on the foreground-map task,
// say), so their fields are released through the thread-safe path. After the
// state is closed the references are gone with it.
LuaObject::~LuaObject()
{
    releaseLuaFieldsTable();
}

void LuaObject::releaseLuaFieldsTable()
{
    g_lua.unrefFromAnyThread(m_fieldsTableRef);
    // Back to the no-table state, so a later setField starts a fresh table instead of using a
    // released reference.
    m_fieldsTableRef = -1;
}

void LuaObject::copyFields(LuaObject& target, const LuaObject& source)
{
    if (&target == &source)
        return;
    if (source.m_fieldsTableRef >= 0 && g_lua.hasState()) {
        target.releaseLuaFieldsTable();
        g_lua.getRef(source.m_fieldsTableRef);
        target.m_fieldsTableRef = g_lua.ref();
        g_lua.noteOwnFields(target);
    }
    target.m_events = source.m_events;
}

std::string LuaObject::getClassName() const
{
    return demangleClassName(typeid(*this));
}

int LuaObject::getUseCount()
{
    const LuaObjectPtr self = weak_from_this().lock();
    // The lock above is itself an owner, so it is subtracted: two outside owners give a count of 3
    // and a result of 2.
    return self ? static_cast<int>(self.use_count()) - 1 : 0;
}

void LuaObject::setField(std::string_view key)
{
    if (m_fieldsTableRef < 0) {
        g_lua.newTable();
        m_fieldsTableRef = g_lua.ref();
        g_lua.noteOwnFields(*this);
    }
    g_lua.getRef(m_fieldsTableRef);
    // Moves the table beneath the value, because the store takes the value from the top.
    g_lua.insert(-2);
    g_lua.setField(key);
    g_lua.pop();
}

void LuaObject::clearField(std::string_view key)
{
    g_lua.pushNil();
    setField(key);
}

void LuaObject::getField(std::string_view key)
{
    if (m_fieldsTableRef < 0) {
        g_lua.pushNil();
        return;
    }
    g_lua.getRef(m_fieldsTableRef);
    g_lua.getField(key);
    g_lua.remove(-2);
}

bool LuaObject::pushFieldForCall(const LuaObjectPtr& self, const std::string& field)
{
    if (!g_lua.hasState() || !g_lua.objectMayHaveField(*self, field))
        return false;
    // With base 3, a plain miss leaves 5 entries and min(3, 4) restores 3; after an emptied stack
    // only the nil remains, and min(3, 0) gives 0.
    const int base = g_lua.stackSize();
    g_lua.pushObject(self);
    g_lua.getObjectField(field);
    if (g_lua.isNil()) {
        // A failed getter empties the stack, the object with it.
        g_lua.resizeStack(std::min(base, g_lua.stackSize() - 1));
        return false;
    }
    g_lua.insert(-2);
    return true;
}

bool LuaObject::lacksLuaEvent(std::string_view field)
{
    if (const bool* known = m_events.find(field))
        return !*known;
    // An uncertain answer is not cached; the caller goes on to the real call.
    if (!isSurelyMissing(field))
        return false;
    m_events.noteIfNew(field, false);
    return true;
}

bool LuaObject::isSurelyMissing(std::string_view field) const
{
    // The thread test comes first, so off the Lua thread the state is not consulted.
    return g_lua.isInLuaThread() && !weak_from_this().expired() && g_lua.hasState() && !g_lua.objectMayHaveField(*this, field);
}

void LuaObject::warnCallDuringConstruction() const
{
    g_logger.warning("({}):luaCallLuaField: Calling lua during object construction is not allowed.", getClassName());
}
