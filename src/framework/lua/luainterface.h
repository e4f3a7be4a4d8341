#pragma once

// The program's one Lua state and the stack through which native code talks
// to it. Code outside this folder sees Lua only through this class and
// LuaObject; it never includes the Lua headers.
//
// Lua is single-threaded: it is used from the thread in g_luaThreadIndex, the
// thread that made the state until the logic thread takes it over. The entries
// from native code into scripts check it with isInLuaThread() and refuse the
// call with warnOutsideLuaThread().
//
// Errors: a Lua error that reaches native code becomes a LuaException (its
// text begins "LUA ERROR:"). NOTE: native functions called from Lua never
// raise a Lua error from a frame that holds objects with destructors: they
// leave their C++ scope first and raise it from a plain frame.
//
// Native code reaches scripts as classes, singletons and global functions:
// - a class X (derived from LuaObject) is three global tables: X holds its
//   functions, X_fieldmethods the script's get_/set_ accessors, and X_mt is
//   the metatable of every userdata whose object's dynamic class is X; each
//   falls back to the tables of the base named at registration;
// - a singleton is a plain global table of functions, called with a dot;
// - every native function is a Lua function that owns a copy of what it
//   runs: a LuaCppFunction, or the adapter that the typed registrations
//   (bind..., defined in luabinder.h) make of ordinary native code.

#include "classname.h"
#include "luaclassregistry.h"
#include "luavaluecasts.h"
#include "luascriptrunner.h"
#include "luavaluestack.h"

#include <framework/core/statszone.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

struct lua_State;
class LuaObject;
class ScriptFiles;

class LuaInterface : public LuaValueStack
{
public:
    // Makes `state` the stack that the operations work on for the scope's
    // life: native code entered from a coroutine works on that coroutine's
    // stack, not on the main one.
    class StateScope
    {
    public:
        StateScope(LuaInterface& lua, lua_State* state) : m_lua(lua), m_previous(lua.L) { m_lua.L = state; }
        ~StateScope() { m_lua.L = m_previous; }
        StateScope(const StateScope&) = delete;
        StateScope& operator=(const StateScope&) = delete;

    private:
        LuaInterface& m_lua;
        lua_State* m_previous;
    };

    constexpr LuaInterface() = default;
    LuaInterface(const LuaInterface&) = delete;
    LuaInterface& operator=(const LuaInterface&) = delete;

    // Makes the state; the calling thread becomes the Lua thread.
    void init();
    // Closes the state; objects that outlive it skip releasing their
    // references. No thread is the Lua thread afterwards.
    void terminate();
    // Two full collections in a row; a call during a running one does nothing.
    void collectGarbage();

    // Where scripts are read from; not owned. Null until the file system is up.
    void setScriptFiles(ScriptFiles* files) { m_scriptFiles = files; }
    ScriptFiles* getScriptFiles() const { return m_scriptFiles; }

    // Scripts and code strings (see LuaScriptRunner).
    bool safeRunScript(const std::string& fileName) { return m_scripts.safeRunScript(fileName); }
    void loadScript(const std::string& fileName) { m_scripts.loadScript(fileName); }
    void loadBuffer(std::string_view buffer, const std::string& source) { m_scripts.loadBuffer(buffer, source); }
    void loadFunction(const std::string& buffer, const std::string& source = "lua function buffer")
    {
        m_scripts.loadFunction(buffer, source);
    }
    void evaluateExpression(const std::string& expression, const std::string& source = "lua expression")
    {
        m_scripts.evaluateExpression(expression, source);
    }
    void loadFiles(const std::string& directory, bool recursive = false, const std::string& contains = {})
    {
        m_scripts.loadFiles(directory, recursive, contains);
    }

    // Calls the function that lies below its `numArgs` arguments, with a
    // traceback on error; logs and throws LuaException when it fails. Returns
    // the number of results left: `numRets`, or all of them for -1.
    int call(int numArgs = 0, int numRets = 0);
    // Calls a function, each function of a table of handlers until one returns
    // true, or nothing (nil). Never throws: a failure is logged as one line
    // ("protected lua call failed: ...", a script's error with its traceback)
    // and counts as no result. Pads the results with nil up to `numRets` (-1:
    // all results).
    int protectedCall(int numArgs = 0, int numRets = 0);

    // The directory of the innermost running Lua function; empty when it does
    // not come from a file, when nothing runs, or off the Lua thread.
    std::string getCurrentSourcePath();
    // Pops a function and gives the directory of the file it was loaded from.
    std::string functionSourcePath();
    // "source:line" of a level of the call stack; ":0" for a level that does not exist.
    std::string sourceLocation(int level);
    // "stack traceback:" and one line per call frame, from `level` on (0 is
    // the innermost running function).
    std::string traceback(int level = 0);

    bool isInLuaThread() const;
    // The warning of a refused call; `call` names it, as in "getCurrentSourcePath".
    static void warnOutsideLuaThread(std::string_view call);

    // How many bound native functions are running on the Lua stack; above 0,
    // native code was called from a script.
    int getCppCallbackDepth() const { return m_cppCallbackDepth; }
    void enterCppCallback() { ++m_cppCallbackDepth; }
    void leaveCppCallback() { --m_cppCallbackDepth; }

    // Pops the top value into the table of weak references and returns its
    // id. Once ids wrap around, an id whose value is still alive is skipped.
    int weakRef();
    // Pushes the value of a weak reference: nil once it was collected.
    void getWeakRef(int id);
    // Lets tests reach the wrap of the weak reference ids.
    void setLastWeakRef(int id) { m_lastWeakRef = id; }

    // Releases a registry reference from any thread. Off the Lua thread (an
    // object whose last owner was a drawing task) the registry is not
    // touched: the reference waits for releaseDeferredRefs on the Lua thread.
    void unrefFromAnyThread(int ref);
    // Releases the references that other threads handed over; on the Lua thread.
    void releaseDeferredRefs();
    size_t getDeferredRefCount();


    // Registration, on the main thread before the first script runs. A base
    // class is registered before the classes that name it: its tables are
    // looked up when the derived class is registered. Registering a name
    // again replaces it.
    void registerClass(std::string_view className, std::string_view baseClass) { m_classes.registerClass(className, baseClass); }
    template<typename T, typename Base = LuaObject>
    void registerClass()
    {
        registerClass(demangleClassName<T>(), demangleClassName<Base>());
    }
    // The global becomes a new, empty table.
    void registerSingletonClass(std::string_view global) { m_classes.registerSingletonClass(global); }
    // The field `name` of the global table `global`, which must exist.
    void registerSingletonFunction(std::string_view global, std::string_view name, const LuaCppFunction& function)
    {
        m_classes.registerSingletonFunction(global, name, function);
    }
    void registerGlobalFunction(std::string_view name, const LuaCppFunction& function) { m_classes.registerGlobalFunction(name, function); }
    template<typename T>
    void registerClassMemberFunction(std::string_view name, const LuaCppFunction& function)
    {
        registerSingletonFunction(demangleClassName<T>(), name, function);
    }

    // The typed adapters, defined in luabinder.h: they wrap native code into
    // an adapter that converts its arguments and result, and register it. `function` is a plain function or a
    // lambda; `member` a member function pointer (for a class: of T or of one
    // of its bases; one taking LuaInterface* and returning int works on the
    // stack itself), or for a class a lambda whose first parameter is the
    // object.
    template<typename F>
    void bindGlobalFunction(std::string_view name, const F& function);
    // The same for a plain function named at compile time
    // (bindGlobalFunction<&f>("f")): its Lua function holds no pointer to
    // read on each call.
    template<auto Function>
    void bindGlobalFunction(std::string_view name);
    template<typename Member, typename Instance>
    void bindSingletonFunction(std::string_view global, std::string_view name, Member member, Instance* instance);
    template<typename F>
    void bindSingletonFunction(std::string_view global, std::string_view name, const F& function);
    template<typename T, typename F>
    void bindClassMemberFunction(std::string_view name, const F& member);
    template<typename T, typename F>
    void bindClassStaticFunction(std::string_view name, const F& function);

    // Pushes a userdata that shares the ownership of `object` (not empty),
    // with the metatable of its dynamic class. An object of a class that was
    // never registered ends the process with a fatal message.
    void pushObject(std::shared_ptr<LuaObject> object) { m_classes.pushObject(std::move(object)); }
    // Pushes a Lua function that runs `function`. A native exception that
    // escapes it becomes a Lua error of the calling script.
    void pushCppFunction(LuaCppFunction function);
    // The object held by the userdata at `index`, or null when the value is
    // no object userdata (the held pointer itself is empty once collected).
    const std::shared_ptr<LuaObject>* toObjectHolder(int index) const { return m_classes.toObjectHolder(index); }
    // With an object userdata on top, pushes its field `key` as scripts see
    // it: accessor, then the object's own fields, then the class functions.
    void getObjectField(std::string_view key) { m_classes.getObjectField(key); }
    bool objectMayHaveField(const LuaObject& object, std::string_view key) { return m_classes.mayHaveField(object, key); }

    // Converts and pops the top value; throws LuaBadValueCastException, leaving
    // the value, when it does not convert. Defined in luabinder.h.
    template<typename T>
    T popValue();

    // Calls global.field(args...) for native code: nothing happens when
    // there is nothing to call, and a failure is logged, never thrown. A call
    // off the Lua thread is refused with a warning. With a result type,
    // gives the last result converted (a boolean by Lua truth), or a default
    // when there is none or it does not convert.
    template<typename R = void, typename... T>
    R callGlobalField(const std::string& global, const std::string& field, const T&... args);
    // The same without the thread check; leaves the results and returns their number.
    template<typename... T>
    int luaCallGlobalField(const std::string& global, const std::string& field, const T&... args);
    // Takes the last of `rets` results (as callGlobalField does) and pops them all.
    template<typename R>
    R takeCallResult(int rets);
    // Pushes global.field, the function that callGlobalField calls, when the
    // global is a table and the field is not nil; false, with nothing pushed,
    // otherwise.
    bool pushGlobalField(const std::string& global, const std::string& field);

    // For the engine's own function entries (luanativefunction.h): the call
    // of a native function works on the calling state (a coroutine has its
    // own stack) and counts the nesting for its life.
    class NativeCallScope
    {
    public:
        NativeCallScope(LuaInterface& lua, lua_State* state) : m_lua(lua), m_state(lua, state) { m_lua.enterCppCallback(); }
        // Deferred objects are released while the calling state is still
        // the one worked on: the state scope ends after this body.
        ~NativeCallScope()
        {
            m_lua.leaveCppCallback();
            if (m_lua.m_cppCallbackDepth == 0 && m_lua.m_hasDeferredReleases)
                m_lua.releaseDeferredObjects();
        }
        NativeCallScope(const NativeCallScope&) = delete;
        NativeCallScope& operator=(const NativeCallScope&) = delete;

    private:
        LuaInterface& m_lua;
        StateScope m_state;
    };
    // Inside a catch block: keeps the text of the exception being handled,
    // or lets a Lua error on its way through go on.
    static void takeNativeFailure();
    // Replaces the stack with the error text of the kept failure ("C++ call
    // failed: ..." and a traceback); returns -1.
    static int pushNativeFailure(lua_State* state);
    // Objects whose last userdata is collected while native functions run
    // are released only when the outermost of them returns: every object a
    // running native function was given stays alive until it returns, even
    // when a failure empties the stack that held it.
    void deferRelease(std::shared_ptr<LuaObject> object) { m_classes.deferRelease(std::move(object)); }
    void releaseDeferredObjects() { m_classes.releaseDeferredObjects(); }
    // Gives the function userdata on top its metatable.
    void setFunctionMetatable();
    // Pops the value on top into the field `name` of the global table `global`.
    void setGlobalTableField(std::string_view global, std::string_view name);
    // For LuaObject: the object made its fields table, so that its userdata
    // can no longer read the class table directly.
    void noteOwnFields(const LuaObject& object) { m_classes.noteOwnFields(object); }

    // Makes the table behind `envRef` the globals of the running Lua thread;
    // chunks compiled afterwards see it. Reset brings back the globals of init.
    void setGlobalEnvironment(int envRef);
    void resetGlobalEnvironment();
    // The registry reference of the globals of init.
    int getGlobalEnvironmentRef() const { return m_globalEnvironmentRef; }


private:
    friend class LuaClassRegistry;
    struct BindingState;

    void installBindings();
    int callHandlers(int numArgs, int numRets);
    // Whether a failed call logs its error itself or leaves it, whole, to
    // the exception's text.
    enum class CallFailure : uint8_t {
        Logged,
        InTheException,
    };
    int callFunction(int numArgs, int numRets, CallFailure failure);

    // The message followed by a traceback from `level`, unless it holds one.
    std::string addTraceback(std::string_view message, int level);

    static int collectCppFunction(lua_State* state);

    lua_State* m_mainState = nullptr;
    int m_weakTableRef = -1;
    int m_cppCallbackDepth = 0;
    int m_globalEnvironmentRef = -1;
    int m_tracebackHandlerRef = -1;
    int m_lastWeakRef = 0;
    bool m_collecting = false;
    bool m_hasDeferredReleases = false;
    struct DeferredRef
    {
        int ref;
        uint32_t stateGeneration;
    };
    std::atomic<bool> m_hasDeferredRefs{false};
    // Counts the states closed, so that a reference of a closed state is never
    // released in the next one.
    std::atomic<uint32_t> m_stateGeneration{0};
    std::mutex m_deferredRefsMutex;
    std::vector<DeferredRef> m_deferredRefs;
    // Owned; made by init and deleted by terminate, so that the interface
    // itself stays constant-initialised.
    BindingState* m_bindings = nullptr;
    ScriptFiles* m_scriptFiles = nullptr;
    LuaScriptRunner m_scripts{*this};
    LuaClassRegistry m_classes{*this};
};

extern LuaInterface g_lua;

// The index of the only thread that may use Lua; -1: no thread is chosen and
// nothing is checked (while there is no Lua state).
extern std::atomic<int16_t> g_luaThreadIndex;

template<typename... T>
int LuaInterface::luaCallGlobalField(const std::string& global, const std::string& field, const T&... args)
{
    const StatsZone zone(StatsCategory::ScriptCallbacks, global + ":" + field);
    if (!pushGlobalField(global, field))
        return 0;
    const int numArgs = (0 + ... + luavalue_push(args));
    return protectedCall(numArgs, -1);
}

template<typename R, typename... T>
R LuaInterface::callGlobalField(const std::string& global, const std::string& field, const T&... args)
{
    if (!isInLuaThread()) {
        warnOutsideLuaThread("callGlobalField(" + global + ", " + field + ")");
        return R();
    }
    const int rets = luaCallGlobalField(global, field, args...);
    if constexpr (std::is_void_v<R>) {
        if (rets > 0)
            pop(rets);
    } else {
        return takeCallResult<R>(rets);
    }
}

template<typename R>
R LuaInterface::takeCallResult(int rets)
{
    R value{};
    if (rets < 1)
        return value;
    if constexpr (std::is_same_v<R, bool>) {
        value = toBoolean(-1);
    } else if (!luavalue_cast(-1, value)) {
        value = R{};
    }
    pop(rets);
    return value;
}
