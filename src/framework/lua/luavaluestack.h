#pragma once

// The stack through which native code talks to the Lua state: the values
// pushed, read and popped, tables read and written, and references kept in
// the registry. LuaInterface is one (g_lua); code outside the engine reaches
// Lua only through it and LuaObject.

#include <cstdint>
#include <string>
#include <string_view>

struct lua_State;

class LuaValueStack
{
public:
    constexpr LuaValueStack() = default;
    LuaValueStack(const LuaValueStack&) = delete;
    LuaValueStack& operator=(const LuaValueStack&) = delete;

    bool hasState() const { return L != nullptr; }
    // The stack being worked on, for the engine's own files.
    lua_State* getState() const { return L; }

    // Pops the top value into the registry and returns its reference.
    int ref();
    void unref(int ref);
    void getRef(int ref);

    // Stack operations. Indexes are those of the Lua library: 1 is the
    // bottom of the running call's stack, -1 its top.
    int stackSize() const;
    // The same slot counted from the bottom (pseudo-indexes stay as they
    // are), which stays valid while values are pushed above it.
    int absoluteIndex(int index) const;
    void clearStack();
    void pop(int count = 1);
    void insert(int index);
    void remove(int index);
    void pushValue(int index);
    // Drops values from the top, or pushes nils, until `size` values remain.
    void resizeStack(int size);

    void pushNil();
    void pushBoolean(bool value);
    void pushInteger(int64_t value);
    void pushNumber(double value);
    void pushString(std::string_view value);
    void newTable();
    // A new table with room for `arraySize` elements and `hashSize` named fields.
    void createTable(int arraySize, int hashSize);

    bool isNil(int index = -1) const;
    bool isBoolean(int index = -1) const;
    bool isNumber(int index = -1) const;
    bool isString(int index = -1) const;
    bool isTable(int index = -1) const;
    bool isFunction(int index = -1) const;
    bool isUserdata(int index = -1) const;
    bool rawEqual(int index1, int index2) const;
    // The C entry of the native function at `index`: null for a Lua
    // function and for any value that is no function. A bound captureless
    // function has an entry of its own, so the entry tells what it runs.
    using NativeEntry = int (*)(lua_State*);
    NativeEntry toNativeEntry(int index = -1) const;

    bool toBoolean(int index = -1) const;
    double toNumber(int index = -1) const;
    int64_t toInteger(int index = -1) const;
    // The value as text, without converting it on the stack; empty when it has
    // no text form (only strings and numbers have one).
    std::string toString(int index = -1) const;
    // Lua's name of the value's type: "nil", "number", ..., "no value" past the top.
    std::string typeName(int index = -1) const;

    std::string popString();
    bool popBoolean();

    void getGlobal(std::string_view name);
    // Pops the top value into the global `name`.
    void setGlobal(std::string_view name);
    // Pushes table[key] of the table at `index`, through its metamethods.
    void getField(std::string_view key, int index = -1);
    // Pops the top value into table[key] of the table at `index` (before the pop).
    void setField(std::string_view key, int index = -2);
    void rawGeti(int n, int index = -1);
    // Pops the top value into table[n] of the table at `index` (before the pop).
    void rawSeti(int n, int index = -2);
    // Pops a key and a value (pushed in that order) into the table at `index`
    // (before the pops), without metamethods.
    void rawSet(int index = -3);
    // Pops a key and pushes the key and value that follow it in the table at
    // `index` (before the pop); a nil key starts the walk. After the last
    // entry it pushes nothing and answers false. Setting a visited field to
    // nil during the walk is allowed; adding fields is not.
    bool next(int index = -2);
    // Pops a table and makes it the metatable of the value at `index` (before the pop).
    void setMetatable(int index = -2);

protected:
    bool isValidIndex(int index) const;

    // The stack worked on: the main state's, or a coroutine's while native
    // code entered from it runs (see LuaInterface::StateScope).
    lua_State* L = nullptr;
};
