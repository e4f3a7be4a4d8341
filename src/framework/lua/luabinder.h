#pragma once

// Adapters that turn ordinary native code into LuaCppFunctions, and the
// typed registration of LuaInterface built on them. Included by the files
// that bind classes to Lua.
//
// A call from Lua runs, for a function of N parameters (a member counts its
// object first):
//   1. the arguments are fitted to the N parameters: surplus ones are
//      dropped from the end, missing ones are nil (the stack is brought to N
//      values, unless every parameter type reads a missing value as nil);
//   2. the arguments are converted from the last to the first; one that does
//      not convert throws LuaBadValueCastException, which reaches the script
//      as the error "C++ call failed: ...", and nothing is called;
//   3. the native code runs; its result is pushed (a tuple or pair as that
//      many values, nothing for void) and its count returned.
// A member called with nil or with an object of another class as its self
// runs nothing: it logs "Lua warning: member function call skipped because
// the passed object is nil" and gives its result type's default.
//
// The native code is held by value; a call allocates only what converting
// its arguments and results needs. The fundamental values and objects are
// read and pushed inline, with the same rules as their luavalue_cast and
// luavalue_push overloads.
//
// NOTE: this header brings in the Lua headers; only the files that bind
// classes include it.

#include "luaexception.h"
#include "luanativefunction.h"
#include "luaobject.h"
#include "luastack.h"
#include "typenames.h"

#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace luabinder {

namespace detail {

void warnNilObject();
[[noreturn]] void throwBadCast(int index, const std::string& typeName);

// Kept out of the adapters' common path, so that they stay small enough to
// be inlined.
template<typename T>
[[noreturn, gnu::noinline, gnu::cold]] void throwBadCastTo(int index)
{
    throwBadCast(index, stdext::type_name<T>());
}

// The parameter and result types of what can be called.
template<typename F>
struct CallableTraits : CallableTraits<decltype(&F::operator())>
{};
template<typename R, typename... Args>
struct CallableTraits<R(Args...)>
{
    using Result = R;
    using Arguments = std::tuple<std::decay_t<Args>...>;
};
template<typename R, typename... Args>
struct CallableTraits<R (*)(Args...)> : CallableTraits<R(Args...)>
{};
template<typename R, typename... Args>
struct CallableTraits<R (*)(Args...) noexcept> : CallableTraits<R(Args...)>
{};
template<typename C, typename R, typename... Args>
struct CallableTraits<R (C::*)(Args...)> : CallableTraits<R(Args...)>
{};
template<typename C, typename R, typename... Args>
struct CallableTraits<R (C::*)(Args...) const> : CallableTraits<R(Args...)>
{};
template<typename C, typename R, typename... Args>
struct CallableTraits<R (C::*)(Args...) noexcept> : CallableTraits<R(Args...)>
{};
template<typename C, typename R, typename... Args>
struct CallableTraits<R (C::*)(Args...) const noexcept> : CallableTraits<R(Args...)>
{};

// The parts of a member function pointer.
template<typename Method>
struct MemberTraits;
template<typename C, typename R, typename... Args>
struct MemberTraits<R (C::*)(Args...)>
{
    using Class = C;
    using Result = R;
    using Arguments = std::tuple<Args...>;
    static constexpr bool kTakesStack = std::is_same_v<R, int> && std::is_same_v<std::tuple<Args...>, std::tuple<LuaInterface*>>;
};
template<typename C, typename R, typename... Args>
struct MemberTraits<R (C::*)(Args...) const> : MemberTraits<R (C::*)(Args...)>
{};
template<typename C, typename R, typename... Args>
struct MemberTraits<R (C::*)(Args...) noexcept> : MemberTraits<R (C::*)(Args...)>
{};
template<typename C, typename R, typename... Args>
struct MemberTraits<R (C::*)(Args...) const noexcept> : MemberTraits<R (C::*)(Args...)>
{};

// The class a bound member is called on: Object when one is named (a class
// derived from the member's own narrows what is accepted as self), else the
// member's own class.
template<typename Object, typename Method>
using BoundSelf = std::conditional_t<std::is_void_v<Object>, typename MemberTraits<Method>::Class, Object>;
template<typename Self, typename Method>
constexpr bool kMemberOf = std::is_base_of_v<typename MemberTraits<Method>::Class, Self>;

// What a parameter is held as during the call: a text view as a copy of
// its text, every other type as itself.
template<typename T>
struct Stored
{
    using type = T;
};
template<>
struct Stored<std::string_view>
{
    using type = std::string;
};
template<typename T>
using StoredType = typename Stored<std::decay_t<T>>::type;

template<typename T>
struct IsObjectPointer : std::false_type
{};
template<typename T>
struct IsObjectPointer<std::shared_ptr<T>> : std::bool_constant<std::is_base_of_v<LuaObject, T>>
{};

// The types whose reading takes a missing value (an index above the stack
// top) for nil. Calls with only such parameters need not fit the stack:
// missing arguments read as nil and surplus ones are never read.
template<typename T>
constexpr bool kReadsMissingAsNil = std::is_same_v<T, bool> || LuaInteger<T> || std::is_floating_point_v<T> ||
    std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view> || IsObjectPointer<T>::value;

template<typename T>
[[gnu::always_inline]] inline StoredType<T> readArgument(lua_State* L, int index)
{
    using Value = std::decay_t<T>;
    if constexpr (std::is_same_v<Value, bool>) {
        return lua_toboolean(L, index) != 0;
    } else if constexpr (LuaInteger<Value>) {
        Value value{};
        if (!luastack::castInteger(L, index, value))
            throwBadCastTo<Value>(index);
        return value;
    } else if constexpr (std::is_floating_point_v<Value>) {
        double number = 0;
        if (!luastack::readNumber(L, index, number))
            throwBadCastTo<Value>(index);
        if constexpr (std::is_same_v<Value, float>)
            return luastack::toFloat(number);
        else
            return number;
    } else if constexpr (IsObjectPointer<Value>::value) {
        if (luastack::ObjectHolder* holder = luastack::objectHolderAt(L, index))
            return objectCast<typename Value::element_type>(holder->object);
        if (!luastack::isNilOrNone(L, index))
            throwBadCastTo<Value>(index);
        return {};
    } else if constexpr (std::is_same_v<Value, std::string_view>) {
        std::string text;
        luavalue_cast(index, text);
        text.resize(std::strlen(text.c_str()));
        return text;
    } else {
        Value value{};
        if (!luavalue_cast(index, value))
            throwBadCastTo<Value>(index);
        return value;
    }
}

// Reads the N arguments at stack indexes First..First + N - 1, the last one first.
template<int First, typename... Args, size_t... I>
[[gnu::always_inline]] inline std::tuple<StoredType<Args>...> readArgumentTuple([[maybe_unused]] lua_State* L, std::index_sequence<I...>)
{
    constexpr size_t N = sizeof...(Args);
    using Declared = std::tuple<Args...>;
    std::tuple<StoredType<Args>...> arguments;
    ((std::get<N - 1 - I>(arguments) = readArgument<std::tuple_element_t<N - 1 - I, Declared>>(L, static_cast<int>(First + N - 1 - I))),
        ...);
    return arguments;
}

// The object of a member call, seen as Self: null for nil, a missing value
// or an object of another class; any other value fails. The userdata keeps
// the object alive for the call (see LuaInterface::deferRelease).
template<typename Self>
[[gnu::always_inline]] inline Self* readSelf(lua_State* L, int index)
{
    if (luastack::ObjectHolder* holder = luastack::objectHolderAt(L, index))
        return objectCast<Self>(holder->object.get());
    if (!luastack::isNilOrNone(L, index))
        throwBadCastTo<std::shared_ptr<Self>>(index);
    return nullptr;
}

template<typename T>
int pushResult(lua_State* L, const T& value)
{
    if constexpr (std::is_same_v<T, bool>)
        lua_pushboolean(L, value);
    else if constexpr (LuaInteger<T>)
        luastack::pushInteger(L, value);
    else if constexpr (std::is_floating_point_v<T>)
        lua_pushnumber(L, static_cast<lua_Number>(value));
    else if constexpr (std::is_convertible_v<const T&, std::string_view> && !std::is_pointer_v<T>)
        lua_pushlstring(L, std::string_view(value).data(), std::string_view(value).size());
    else
        return luavalue_push(value);
    return 1;
}
template<typename... T>
int pushResult(lua_State* L, const std::tuple<T...>& values)
{
    return std::apply([L](const auto&... value) { return (0 + ... + pushResult(L, value)); }, values);
}
template<typename A, typename B>
int pushResult(lua_State* L, const std::pair<A, B>& values)
{
    return pushResult(L, values.first) + pushResult(L, values.second);
}

template<typename R, typename F, typename Tuple>
class FunctionAdapter;

template<typename R, typename F, typename... Args>
class FunctionAdapter<R, F, std::tuple<Args...>>
{
public:
    static constexpr bool kStateless = std::is_empty_v<F> && std::is_default_constructible_v<F>;

    FunctionAdapter() requires kStateless = default;
    explicit FunctionAdapter(const F& function) : m_function(function) {}

    int operator()(LuaInterface* lua) const
    {
        lua_State* L = lua->getState();
        if constexpr (!(kReadsMissingAsNil<Args> && ...))
            lua_settop(L, static_cast<int>(sizeof...(Args)));
        auto arguments = readArgumentTuple<1, Args...>(L, std::index_sequence_for<Args...>{});
        if constexpr (std::is_void_v<R>) {
            std::apply(m_function, std::move(arguments));
            return 0;
        } else {
            return pushResult(L, std::apply(m_function, std::move(arguments)));
        }
    }

private:
    F m_function{};
};

// A member of Self (or of one of its bases) called on the object that the
// first argument holds; without one, the warning and the default result.
template<typename Self, typename Method, typename R = typename MemberTraits<Method>::Result,
    typename Arguments = typename MemberTraits<Method>::Arguments>
class ObjectMemberAdapter;

}

// The default result of a member called without an object; a member that
// returns a reference gets one to a value kept for the purpose.
template<typename R>
R defaultReturnValue()
{
    if constexpr (std::is_void_v<R>) {
        return;
    } else if constexpr (std::is_reference_v<R>) {
        static std::remove_cvref_t<R> value{};
        return value;
    } else {
        return R{};
    }
}

namespace detail {

template<typename Self, typename Method, typename R, typename... Args>
class ObjectMemberAdapter<Self, Method, R, std::tuple<Args...>>
{
public:
    explicit ObjectMemberAdapter(Method method) : m_method(method) {}

    int operator()(LuaInterface* lua) const
    {
        lua_State* L = lua->getState();
        if constexpr (!(kReadsMissingAsNil<Args> && ...))
            lua_settop(L, static_cast<int>(1 + sizeof...(Args)));
        auto arguments = readArgumentTuple<2, Args...>(L, std::index_sequence_for<Args...>{});
        Self* self = readSelf<Self>(L, 1);
        if (!self) {
            warnNilObject();
            if constexpr (std::is_void_v<R>)
                return 0;
            else
                return pushResult(L, defaultReturnValue<R>());
        }
        const auto call = [self, this](auto&&... values) -> decltype(auto) { return (self->*m_method)(values...); };
        if constexpr (std::is_void_v<R>) {
            std::apply(call, std::move(arguments));
            return 0;
        } else {
            return pushResult(L, std::apply(call, std::move(arguments)));
        }
    }

private:
    Method m_method;
};

}

// A LuaCppFunction around `function`, whose decayed parameter types form
// Tuple and whose result type is R.
template<typename R, typename F, typename Tuple>
LuaCppFunction bind_fun_specializer(const F& function)
{
    return detail::FunctionAdapter<R, F, Tuple>(function);
}

namespace detail {

template<typename F>
auto makeAdapter(const F& function)
{
    // A function named without "&" arrives as a function type: kept as its pointer.
    using Callable = std::decay_t<F>;
    using Traits = CallableTraits<Callable>;
    return FunctionAdapter<std::decay_t<typename Traits::Result>, Callable, typename Traits::Arguments>(function);
}

}

// The same with R and Tuple taken from the callable: a plain function, a
// lambda or any function object with one call operator.
template<typename F>
LuaCppFunction bind_fun(const F& function)
{
    return detail::makeAdapter(function);
}

// A member as a function of (object, args...); the object is a shared
// pointer to Object, the class the member is bound for (by default the
// member's own class; a derived class narrows what is accepted as self).
template<typename Object, typename Method, typename R = typename detail::MemberTraits<Method>::Result,
    typename Arguments = typename detail::MemberTraits<Method>::Arguments>
class MemberCallee;

// One class for every qualification of the member (const, noexcept): the
// traits give its result and parameters.
template<typename Object, typename Method, typename R, typename... Args>
class MemberCallee<Object, Method, R, std::tuple<Args...>>
{
public:
    explicit MemberCallee(Method method) : m_method(method) {}

    R operator()(const std::shared_ptr<Object>& object, const Args&... args) const
    {
        if (!object) {
            detail::warnNilObject();
            return defaultReturnValue<R>();
        }
        return ((*object).*m_method)(args...);
    }

private:
    Method m_method;
};

template<typename Object = void, typename Method>
auto make_mem_func(Method method)
{
    using Self = detail::BoundSelf<Object, Method>;
    static_assert(detail::kMemberOf<Self, Method>, "the member must belong to the bound class or one of its bases");
    return MemberCallee<Self, Method>(method);
}

// A member called on one fixed instance (a global manager, which outlives
// the Lua state): no self argument is read.
template<typename Instance, typename Method, typename R = typename detail::MemberTraits<Method>::Result,
    typename Arguments = typename detail::MemberTraits<Method>::Arguments>
class SingletonCallee;

template<typename Instance, typename Method, typename R, typename... Args>
class SingletonCallee<Instance, Method, R, std::tuple<Args...>>
{
public:
    SingletonCallee(Method method, Instance* instance) : m_method(method), m_instance(instance) {}

    R operator()(const Args&... args) const { return (m_instance->*m_method)(args...); }

private:
    Method m_method;
    Instance* m_instance;
};

template<typename Method, typename Instance>
auto make_mem_func_singleton(Method method, Instance* instance)
{
    static_assert(detail::kMemberOf<Instance, Method>, "the member must belong to the instance's class");
    return SingletonCallee<Instance, Method>(method, instance);
}

// A member that works on the stack itself: it gets the interface once its
// object is taken off stack index 1, and returns its own result count. With
// nil or an object of another class, the warning and no result.
template<typename Self, typename Method>
class RawMemberAdapter
{
public:
    static_assert(detail::MemberTraits<Method>::kTakesStack, "the member takes LuaInterface* and returns int");
    explicit RawMemberAdapter(Method method) : m_method(method) {}

    int operator()(LuaInterface* lua) const
    {
        lua_State* L = lua->getState();
        if (lua_gettop(L) == 0)
            lua_pushnil(L);
        const std::shared_ptr<Self> object = detail::readArgument<std::shared_ptr<Self>>(L, 1);
        lua_remove(L, 1);
        if (!object) {
            detail::warnNilObject();
            return 0;
        }
        return ((*object).*m_method)(lua);
    }

private:
    Method m_method;
};

template<typename Object = void, typename Method>
auto make_raw_member(Method method)
{
    using Self = detail::BoundSelf<Object, Method>;
    static_assert(detail::kMemberOf<Self, Method>, "the member must belong to the bound class or one of its bases");
    return RawMemberAdapter<Self, Method>(method);
}

template<typename Object = void, typename Method>
LuaCppFunction bind_mem_fun(Method method)
{
    return make_raw_member<Object>(method);
}

}

template<typename T>
T LuaInterface::popValue()
{
    static_assert(!std::is_same_v<T, std::string_view>, "a view would outlive the popped text; pop a std::string");
    T value = luabinder::detail::readArgument<T>(L, -1);
    pop();
    return value;
}

// The typed adapters push their callable itself, without a LuaCppFunction
// around it: a call then reaches the native code in one step.

template<typename F>
void LuaInterface::bindGlobalFunction(std::string_view name, const F& function)
{
    luanative::pushNativeFunction(luabinder::detail::makeAdapter(function));
    setGlobal(name);
}

namespace luabinder::detail {

// A plain function known at compile time, as a callable without state.
template<auto Function>
struct FunctionConstant
{
    template<typename... Args>
    decltype(auto) operator()(Args&&... args) const
    {
        return Function(std::forward<Args>(args)...);
    }
};

}

template<auto Function>
void LuaInterface::bindGlobalFunction(std::string_view name)
{
    using Pointer = decltype(Function);
    static_assert(std::is_pointer_v<Pointer> && std::is_function_v<std::remove_pointer_t<Pointer>>, "a plain function, named with &");
    using Traits = luabinder::detail::CallableTraits<Pointer>;
    luanative::pushNativeFunction(luabinder::detail::FunctionAdapter<std::decay_t<typename Traits::Result>,
        luabinder::detail::FunctionConstant<Function>, typename Traits::Arguments>());
    setGlobal(name);
}

template<typename Member, typename Instance>
void LuaInterface::bindSingletonFunction(std::string_view global, std::string_view name, Member member, Instance* instance)
{
    luanative::pushNativeFunction(luabinder::detail::makeAdapter(luabinder::make_mem_func_singleton(member, instance)));
    setGlobalTableField(global, name);
}

template<typename F>
void LuaInterface::bindSingletonFunction(std::string_view global, std::string_view name, const F& function)
{
    luanative::pushNativeFunction(luabinder::detail::makeAdapter(function));
    setGlobalTableField(global, name);
}

template<typename T, typename F>
void LuaInterface::bindClassMemberFunction(std::string_view name, const F& member)
{
    if constexpr (!std::is_member_function_pointer_v<F>) {
        // A lambda that takes the object first checks the object itself.
        luanative::pushNativeFunction(luabinder::detail::makeAdapter(member));
    } else if constexpr (luabinder::detail::MemberTraits<F>::kTakesStack) {
        luanative::pushNativeFunction(luabinder::make_raw_member<T>(member));
    } else {
        static_assert(luabinder::detail::kMemberOf<T, F>, "the member must belong to the bound class or one of its bases");
        luanative::pushNativeFunction(luabinder::detail::ObjectMemberAdapter<T, F>(member));
    }
    setGlobalTableField(demangleClassName<T>(), name);
}

template<typename T, typename F>
void LuaInterface::bindClassStaticFunction(std::string_view name, const F& function)
{
    luanative::pushNativeFunction(luabinder::detail::makeAdapter(function));
    setGlobalTableField(demangleClassName<T>(), name);
}
