#include "luainterface.h"

#include "luabindingstate.h"
#include "luaexception.h"

#include <framework/core/logger.h>
#include <framework/core/threadindex.h>

#include <luajit-2.1/lua.hpp>

#include <limits>

namespace {

// An error text that is this long and names a traceback carries one already,
// for instance one raised by a bound native function.
constexpr size_t kMinTracedTextLength = 16;
constexpr std::string_view kTracebackMark = "stack traceback:";

bool holdsTraceback(std::string_view text)
{
    return text.size() >= kMinTracedTextLength && text.find(kTracebackMark) != std::string_view::npos;
}

// The message handler of every protected call: the error text followed by
// the traceback of where it was raised. The traceback comes from the library
// itself, not from the script-visible debug.traceback, which a script may
// have replaced or removed.
int tracebackHandler(lua_State* L)
{
    if (lua_type(L, 1) == LUA_TSTRING || lua_type(L, 1) == LUA_TNUMBER) {
        size_t length = 0;
        const char* text = lua_tolstring(L, 1, &length);
        if (holdsTraceback({text, length}))
            return 1;
    } else {
        lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
        lua_replace(L, 1);
    }
    lua_settop(L, 1);
    lua_pushliteral(L, "\n");
    // Level 1 skips this handler's own frame.
    luaL_traceback(L, L, nullptr, 1);
    lua_concat(L, 3);
    return 1;
}

// What the logger adds to a traced message: the script's traceback while a
// bound native function runs, nothing otherwise.
std::string scriptTraceback()
{
    if (!g_lua.hasState() || g_lua.getCppCallbackDepth() <= 0 || !g_lua.isInLuaThread())
        return {};
    std::string text(1, '\n');
    text += g_lua.traceback(0);
    return text;
}

int collectTwice(lua_State* L)
{
    lua_gc(L, LUA_GCCOLLECT, 0);
    lua_gc(L, LUA_GCCOLLECT, 0);
    return 0;
}

}

void LuaInterface::init()
{
    m_mainState = luaL_newstate();
    if (!m_mainState) {
        g_logger.fatal("Unable to create lua state");
        return;
    }
    L = m_mainState;
    // NOTE: the thread that makes the state is the Lua thread from here on,
    // so that no other thread slips in before the logic thread takes over.
    g_luaThreadIndex.store(stdext::getThreadIndex(), std::memory_order_release);
    m_bindings = new BindingState;
    luaL_openlibs(L);

    newTable();
    newTable();
    pushString("v");
    setField("__mode");
    lua_setmetatable(L, -2);
    m_weakTableRef = ref();

    lua_pushcfunction(L, tracebackHandler);
    m_tracebackHandlerRef = ref();

    m_scripts.installScriptGlobals();
    installBindings();
    m_classes.registerLuaObject();

    lua_pushthread(L);
    lua_getfenv(L, -1);
    m_globalEnvironmentRef = ref();
    pop();

    g_logger.setTracebackProvider(scriptTraceback);
}

void LuaInterface::terminate()
{
    g_logger.setTracebackProvider({});
    if (m_mainState)
        lua_close(m_mainState);
    L = nullptr;
    m_mainState = nullptr;
    g_luaThreadIndex.store(-1, std::memory_order_release);
    m_weakTableRef = -1;
    m_cppCallbackDepth = 0;
    m_globalEnvironmentRef = -1;
    m_tracebackHandlerRef = -1;
    m_lastWeakRef = 0;
    m_collecting = false;
    m_hasDeferredReleases = false;
    {
        // They died with the state.
        const std::scoped_lock lock(m_deferredRefsMutex);
        m_deferredRefs.clear();
        m_hasDeferredRefs = false;
        m_stateGeneration.fetch_add(1, std::memory_order_acq_rel);
    }
    delete m_bindings;
    m_bindings = nullptr;
}

void LuaInterface::collectGarbage()
{
    if (m_collecting || !L)
        return;
    m_collecting = true;
    // Protected, since a finalizer may raise an error.
    lua_pushcfunction(L, collectTwice);
    if (lua_pcall(L, 0, 0, 0) != 0)
        g_logger.error("Lua exception: {}", popString());
    m_collecting = false;
}

int LuaInterface::call(int numArgs, int numRets)
{
    return callFunction(numArgs, numRets, CallFailure::Logged);
}

int LuaInterface::callFunction(int numArgs, int numRets, CallFailure failure)
{
    const int base = stackSize();
    const int functionIndex = base - numArgs;
    getRef(m_tracebackHandlerRef);
    insert(functionIndex);
    const int status = lua_pcall(L, numArgs, LUA_MULTRET, functionIndex);
    remove(functionIndex);

    if (status != 0) {
        const std::string error = popString();
        if (failure == CallFailure::Logged) {
            g_logger.error("Lua exception: {}", error);
            throw LuaException(error, -1);
        }
        throw LuaException("Lua exception: " + error, -1);
    }

    int rets = stackSize() - base + numArgs + 1;
    if (numRets != -1) {
        for (; rets < numRets; ++rets)
            pushNil();
        if (rets > numRets) {
            pop(rets - numRets);
            rets = numRets;
        }
    }
    return rets;
}

int LuaInterface::protectedCall(int numArgs, int numRets)
{
    int rets = 0;
    try {
        const int callee = -(numArgs + 1);
        if (isFunction(callee)) {
            rets = callFunction(numArgs, -1, CallFailure::InTheException);
            if (numRets != -1 && rets != numRets)
                throw LuaException("function call didn't return the expected number of results", 0);
        } else if (isTable(callee)) {
            rets = callHandlers(numArgs, numRets);
        } else if (isNil(callee)) {
            pop(numArgs + 1);
        } else {
            throw LuaException("attempt to call a non function value", 0);
        }
    } catch (const stdext::exception& e) {
        g_logger.error("protected lua call failed: {}", e.what());
        rets = 0;
    }

    if (numRets != -1) {
        for (; rets < numRets; ++rets)
            pushNil();
    }
    return rets;
}

// The handlers are copied out first: one of them may add handlers to the
// table or remove some, which a walk of the table itself would not survive.
int LuaInterface::callHandlers(int numArgs, int numRets)
{
    const int table = stackSize() - numArgs;
    // Handler tables are lists as a rule: their length sizes the copy.
    lua_createtable(L, static_cast<int>(lua_objlen(L, table)), 0);
    const int handlers = stackSize();
    int count = 0;
    pushNil();
    while (lua_next(L, table) != 0)
        rawSeti(++count, handlers);

    bool handled = false;
    for (int i = 1; i <= count && !handled; ++i) {
        rawGeti(i, handlers);
        if (!isFunction())
            throw LuaException("attempt to call a non function", 0);
        for (int arg = 1; arg <= numArgs; ++arg)
            pushValue(table + arg);
        const int rets = callFunction(numArgs, -1, CallFailure::InTheException);
        if (rets == 1)
            handled = popBoolean();
        else if (rets != 0)
            throw LuaException("function call didn't return the expected number of results", 0);
    }

    lua_settop(L, table - 1);
    if (numRets == -1 || numRets == 1) {
        pushBoolean(handled);
        return 1;
    }
    return 0;
}

std::string LuaInterface::getCurrentSourcePath()
{
    if (!L)
        return {};
    if (!isInLuaThread()) {
        warnOutsideLuaThread("getCurrentSourcePath");
        return {};
    }

    lua_Debug ar;
    for (int level = 0; lua_getstack(L, level, &ar) == 1; ++level) {
        lua_getinfo(L, "f", &ar);
        if (!lua_iscfunction(L, -1))
            return functionSourcePath();
        pop();
    }
    return {};
}

std::string LuaInterface::functionSourcePath()
{
    if (!isFunction()) {
        pop();
        return {};
    }
    lua_Debug ar;
    lua_getinfo(L, ">S", &ar);

    std::string_view source = ar.source ? ar.source : "";
    if (!source.starts_with('@'))
        return {};
    source.remove_prefix(1);
    if (const size_t slash = source.rfind('/'); slash != std::string_view::npos)
        source = source.substr(0, slash);
    if (const size_t colon = source.rfind(':'); colon != std::string_view::npos)
        source = source.substr(0, colon);
    return std::string(source);
}

std::string LuaInterface::sourceLocation(int level)
{
    lua_Debug ar;
    if (lua_getstack(L, level, &ar) != 1)
        return ":0";
    lua_getinfo(L, "Sl", &ar);
    return fmt::format("{}:{}", ar.short_src, ar.currentline);
}

std::string LuaInterface::addTraceback(std::string_view message, int level)
{
    if (holdsTraceback(message))
        return std::string(message);
    const std::string text(message);
    luaL_traceback(L, L, text.c_str(), level);
    return popString();
}

std::string LuaInterface::traceback(int level)
{
    luaL_traceback(L, L, nullptr, level);
    return popString();
}

void LuaInterface::unrefFromAnyThread(int ref)
{
    if (ref < 0)
        return;
    if (isInLuaThread()) {
        if (hasState())
            unref(ref);
        return;
    }
    // L is the Lua thread's to read; the generation tells the drain whether
    // the reference still belongs to the state it finds.
    const std::scoped_lock lock(m_deferredRefsMutex);
    m_deferredRefs.push_back({ref, m_stateGeneration.load(std::memory_order_acquire)});
    m_hasDeferredRefs.store(true, std::memory_order_release);
}

void LuaInterface::releaseDeferredRefs()
{
    if (!m_hasDeferredRefs.load(std::memory_order_acquire) || !isInLuaThread())
        return;
    std::vector<DeferredRef> refs;
    {
        const std::scoped_lock lock(m_deferredRefsMutex);
        refs.swap(m_deferredRefs);
        m_hasDeferredRefs.store(false, std::memory_order_relaxed);
    }
    const uint32_t generation = m_stateGeneration.load(std::memory_order_relaxed);
    for (const DeferredRef& deferred : refs) {
        if (hasState() && deferred.stateGeneration == generation)
            unref(deferred.ref);
    }
}

size_t LuaInterface::getDeferredRefCount()
{
    const std::scoped_lock lock(m_deferredRefsMutex);
    return m_deferredRefs.size();
}

bool LuaInterface::isInLuaThread() const
{
    const int16_t luaThread = g_luaThreadIndex.load(std::memory_order_relaxed);
    return luaThread < 0 || luaThread == stdext::getThreadIndex();
}

void LuaInterface::warnOutsideLuaThread(std::string_view call)
{
    g_logger.warning("{} is being called outside the context of the lua call.", call);
}

int LuaInterface::weakRef()
{
    constexpr int kIdLimit = std::numeric_limits<int32_t>::max();
    getRef(m_weakTableRef);
    // Past the wrap an id may still hold a live value; such ids are skipped,
    // so that a stored reference never starts to name another value.
    bool taken = true;
    while (taken) {
        m_lastWeakRef = m_lastWeakRef + 1 == kIdLimit ? 0 : m_lastWeakRef + 1;
        rawGeti(m_lastWeakRef);
        taken = !isNil();
        pop();
    }
    pushValue(-2);
    rawSeti(m_lastWeakRef);
    pop(2);
    return m_lastWeakRef;
}

void LuaInterface::getWeakRef(int id)
{
    getRef(m_weakTableRef);
    rawGeti(id);
    remove(-2);
}

void LuaInterface::setGlobalEnvironment(int envRef)
{
    lua_pushthread(L);
    getRef(envRef);
    lua_setfenv(L, -2);
    pop();
}

void LuaInterface::resetGlobalEnvironment()
{
    setGlobalEnvironment(m_globalEnvironmentRef);
}

bool LuaInterface::pushGlobalField(const std::string& global, const std::string& field)
{
    if (!L)
        return false;
    // Only a table is indexed: a script may have put any value under the
    // name, and indexing a number here would raise an error outside any
    // protected call.
    getGlobal(global);
    if (!isTable()) {
        pop();
        return false;
    }
    getField(field);
    remove(-2);
    if (isNil()) {
        pop();
        return false;
    }
    return true;
}

