#pragma once

// Adapters that turn ordinary native code into LuaCppFunctions, and the
// typed registration of LuaInterface built on them. Included by the files
// that bind classes to Lua.
//
// A call from Lua runs, for a function of N parameters (a member counts its
// object first):
//   1. the stack is brought to exactly N values: surplus arguments are
//      dropped from the end, missing ones are nil;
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
// its arguments and results needs.

#include "luaexception.h"
#include "luaobject.h"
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

// The parameter and result types of what can be called.
template<typename F>
struct CallableTraits : CallableTraits<decltype(&F::operator())>
{
};
template<typename R, typename... Args>
struct CallableTraits<R(Args...)>
{
    using Result = R;
    using Arguments = std::tuple<std::decay_t<Args>...>;
};
template<typename R, typename... Args>
struct CallableTraits<R (*)(Args...)> : CallableTraits<R(Args...)>
{
};
template<typename R, typename... Args>
struct CallableTraits<R (*)(Args...) noexcept> : CallableTraits<R(Args...)>
{
};
template<typename C, typename R, typename... Args>
struct CallableTraits<R (C::*)(Args...)> : CallableTraits<R(Args...)>
{
};
template<typename C, typename R, typename... Args>
struct CallableTraits<R (C::*)(Args...) const> : CallableTraits<R(Args...)>
{
};
template<typename C, typename R, typename... Args>
struct CallableTraits<R (C::*)(Args...) noexcept> : CallableTraits<R(Args...)>
{
};
template<typename C, typename R, typename... Args>
struct CallableTraits<R (C::*)(Args...) const noexcept> : CallableTraits<R(Args...)>
{
};

// The parts of a member function pointer.
template<typename Method>
struct MemberTraits;
template<typename C, typename R, typename... Args>
struct MemberTraits<R (C::*)(Args...)>
{
    using Class = C;
    using Result = R;
    static constexpr bool kTakesStack = std::is_same_v<R, int> && std::is_same_v<std::tuple<Args...>, std::tuple<LuaInterface*>>;
};
template<typename C, typename R, typename... Args>
struct MemberTraits<R (C::*)(Args...) const> : MemberTraits<R (C::*)(Args...)>
{
};
template<typename C, typename R, typename... Args>
struct MemberTraits<R (C::*)(Args...) noexcept> : MemberTraits<R (C::*)(Args...)>
{
};
template<typename C, typename R, typename... Args>
struct MemberTraits<R (C::*)(Args...) const noexcept> : MemberTraits<R (C::*)(Args...)>
{
};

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
StoredType<T> readArgument(int index)
{
    using Value = std::decay_t<T>;
    if constexpr (std::is_same_v<Value, std::string_view>) {
        std::string text;
        luavalue_cast(index, text);
        text.resize(std::strlen(text.c_str()));
        return text;
    } else {
        Value value{};
        if (!luavalue_cast(index, value))
            throwBadCast(index, stdext::type_name<Value>());
        return value;
    }
}

// Reads the N arguments at stack indexes 1..N, the last one first.
template<typename... Args, size_t... I>
std::tuple<StoredType<Args>...> readArgumentTuple(std::index_sequence<I...>)
{
    constexpr size_t N = sizeof...(Args);
    using Declared = std::tuple<Args...>;
    std::tuple<StoredType<Args>...> arguments;
    ((std::get<N - 1 - I>(arguments) = readArgument<std::tuple_element_t<N - 1 - I, Declared>>(static_cast<int>(N - I))), ...);
    return arguments;
}

template<typename T>
int pushResult(const T& value)
{
    return luavalue_push(value);
}
template<typename... T>
int pushResult(const std::tuple<T...>& values)
{
    return std::apply([](const auto&... value) { return (0 + ... + luavalue_push(value)); }, values);
}
template<typename A, typename B>
int pushResult(const std::pair<A, B>& values)
{
    return luavalue_push(values.first) + luavalue_push(values.second);
}

template<typename R, typename F, typename Tuple>
class FunctionAdapter;

template<typename R, typename F, typename... Args>
class FunctionAdapter<R, F, std::tuple<Args...>>
{
public:
    explicit FunctionAdapter(const F& function) : m_function(function) {}

    int operator()(LuaInterface* lua) const
    {
        lua->resizeStack(static_cast<int>(sizeof...(Args)));
        auto arguments = readArgumentTuple<Args...>(std::index_sequence_for<Args...>{});
        if constexpr (std::is_void_v<R>) {
            std::apply(m_function, std::move(arguments));
            return 0;
        } else {
            return pushResult(std::apply(m_function, std::move(arguments)));
        }
    }

private:
    F m_function;
};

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

// A LuaCppFunction around `function`, whose decayed parameter types form
// Tuple and whose result type is R.
template<typename R, typename F, typename Tuple>
LuaCppFunction bind_fun_specializer(const F& function)
{
    return detail::FunctionAdapter<R, F, Tuple>(function);
}

// The same with R and Tuple taken from the callable: a plain function, a
// lambda or any function object with one call operator.
template<typename F>
LuaCppFunction bind_fun(const F& function)
{
    using Traits = detail::CallableTraits<F>;
    return bind_fun_specializer<std::decay_t<typename Traits::Result>, F, typename Traits::Arguments>(function);
}

// A member as a function of (object, args...); the object is a shared
// pointer to Object, the class the member is bound for (by default the
// member's own class; a derived class narrows what is accepted as self).
template<typename Object, typename Method>
class MemberCallee;

template<typename Object, typename C, typename R, typename... Args>
class MemberCallee<Object, R (C::*)(Args...)>
{
public:
    using Method = R (C::*)(Args...);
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

template<typename Object, typename C, typename R, typename... Args>
class MemberCallee<Object, R (C::*)(Args...) const>
{
public:
    using Method = R (C::*)(Args...) const;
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

template<typename Object, typename C, typename R, typename... Args>
class MemberCallee<Object, R (C::*)(Args...) noexcept> : public MemberCallee<Object, R (C::*)(Args...)>
{
public:
    explicit MemberCallee(R (C::*method)(Args...) noexcept) : MemberCallee<Object, R (C::*)(Args...)>(method) {}
};

template<typename Object, typename C, typename R, typename... Args>
class MemberCallee<Object, R (C::*)(Args...) const noexcept> : public MemberCallee<Object, R (C::*)(Args...) const>
{
public:
    explicit MemberCallee(R (C::*method)(Args...) const noexcept) : MemberCallee<Object, R (C::*)(Args...) const>(method) {}
};

template<typename Object = void, typename Method>
auto make_mem_func(Method method)
{
    using Class = typename detail::MemberTraits<Method>::Class;
    using Self = std::conditional_t<std::is_void_v<Object>, Class, Object>;
    static_assert(std::is_base_of_v<Class, Self>, "the member must belong to the bound class or one of its bases");
    return MemberCallee<Self, Method>(method);
}

// A member called on one fixed instance (a global manager, which outlives
// the Lua state): no self argument is read.
template<typename Instance, typename Method>
class SingletonCallee;

template<typename Instance, typename C, typename R, typename... Args>
class SingletonCallee<Instance, R (C::*)(Args...)>
{
public:
    using Method = R (C::*)(Args...);
    SingletonCallee(Method method, Instance* instance) : m_method(method), m_instance(instance) {}

    R operator()(const Args&... args) const { return (m_instance->*m_method)(args...); }

private:
    Method m_method;
    Instance* m_instance;
};

template<typename Instance, typename C, typename R, typename... Args>
class SingletonCallee<Instance, R (C::*)(Args...) const>
{
public:
    using Method = R (C::*)(Args...) const;
    SingletonCallee(Method method, Instance* instance) : m_method(method), m_instance(instance) {}

    R operator()(const Args&... args) const { return (m_instance->*m_method)(args...); }

private:
    Method m_method;
    Instance* m_instance;
};

template<typename Instance, typename C, typename R, typename... Args>
class SingletonCallee<Instance, R (C::*)(Args...) noexcept> : public SingletonCallee<Instance, R (C::*)(Args...)>
{
public:
    SingletonCallee(R (C::*method)(Args...) noexcept, Instance* instance) : SingletonCallee<Instance, R (C::*)(Args...)>(method, instance) {}
};

template<typename Instance, typename C, typename R, typename... Args>
class SingletonCallee<Instance, R (C::*)(Args...) const noexcept> : public SingletonCallee<Instance, R (C::*)(Args...) const>
{
public:
    SingletonCallee(R (C::*method)(Args...) const noexcept, Instance* instance)
        : SingletonCallee<Instance, R (C::*)(Args...) const>(method, instance)
    {
    }
};

template<typename Method, typename Instance>
auto make_mem_func_singleton(Method method, Instance* instance)
{
    static_assert(std::is_base_of_v<typename detail::MemberTraits<Method>::Class, Instance>, "the member must belong to the instance's class");
    return SingletonCallee<Instance, Method>(method, instance);
}

// A member that works on the stack itself: it gets the interface once its
// object is taken off stack index 1, and returns its own result count. With
// nil or an object of another class, the warning and no result.
template<typename Object = void, typename Method>
LuaCppFunction bind_mem_fun(Method method)
{
    using Class = typename detail::MemberTraits<Method>::Class;
    using Self = std::conditional_t<std::is_void_v<Object>, Class, Object>;
    static_assert(detail::MemberTraits<Method>::kTakesStack, "the member takes LuaInterface* and returns int");
    return [method](LuaInterface* lua) -> int {
        if (lua->stackSize() == 0)
            lua->pushNil();
        const std::shared_ptr<Self> object = detail::readArgument<std::shared_ptr<Self>>(1);
        lua->remove(1);
        if (!object) {
            detail::warnNilObject();
            return 0;
        }
        return ((*object).*method)(lua);
    };
}

}

template<typename T>
T LuaInterface::popValue()
{
    static_assert(!std::is_same_v<T, std::string_view>, "a view would outlive the popped text; pop a std::string");
    T value = luabinder::detail::readArgument<T>(-1);
    pop();
    return value;
}

template<typename F>
void LuaInterface::bindGlobalFunction(std::string_view name, const F& function)
{
    registerGlobalFunction(name, luabinder::bind_fun(function));
}

template<typename Member, typename Instance>
void LuaInterface::bindSingletonFunction(std::string_view global, std::string_view name, Member member, Instance* instance)
{
    registerSingletonFunction(global, name, luabinder::bind_fun(luabinder::make_mem_func_singleton(member, instance)));
}

template<typename F>
void LuaInterface::bindSingletonFunction(std::string_view global, std::string_view name, const F& function)
{
    registerSingletonFunction(global, name, luabinder::bind_fun(function));
}

template<typename T, typename F>
void LuaInterface::bindClassMemberFunction(std::string_view name, const F& member)
{
    if constexpr (!std::is_member_function_pointer_v<F>) {
        // A lambda that takes the object first checks the object itself.
        registerClassMemberFunction<T>(name, luabinder::bind_fun(member));
    } else if constexpr (luabinder::detail::MemberTraits<F>::kTakesStack) {
        registerClassMemberFunction<T>(name, luabinder::bind_mem_fun<T>(member));
    } else {
        registerClassMemberFunction<T>(name, luabinder::bind_fun(luabinder::make_mem_func<T>(member)));
    }
}

template<typename T, typename F>
void LuaInterface::bindClassStaticFunction(std::string_view name, const F& function)
{
    registerClassMemberFunction<T>(name, luabinder::bind_fun(function));
}
