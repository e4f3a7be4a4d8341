#pragma once

#include <framework/core/exception.h>
#include <framework/lua/luabinder.h>
#include <framework/lua/luainterface.h>
#include <framework/lua/typenames.h>

#include <support/luafixture.h>

#include <stdexcept>
#include <string>

// Stand-ins for the classes and managers that the program binds. They live
// in the global namespace, as the program's own classes do, so that scripts
// know them by their plain names.
ZB_CLASS_TYPE_NAME(ShapeBase);
ZB_CLASS_TYPE_NAME(ShapeSquare);
ZB_CLASS_TYPE_NAME(ShapeOther);

class ShapeBase : public LuaObject
{
public:
    ~ShapeBase() override { ++destroyed; }

    int value() const { return m_value; }
    // Runs both scripts, then reads its own state.
    int runBoth(const std::function<void()>& first, const std::function<void()>& second) const
    {
        first();
        second();
        return m_value;
    }
    void setValue(int value) { m_value = value; }
    std::string name() const { return "shape"; }
    virtual std::string kind() const { return "base"; }
    int add(int a, int b) const { return a + b + m_value; }
    // Works on the stack itself: pushes its value and every argument it got.
    int echo(LuaInterface* lua)
    {
        const int arguments = lua->stackSize();
        lua->pushInteger(m_value);
        lua->insert(1);
        return arguments + 1;
    }

    static inline int destroyed = 0;

private:
    int m_value = 0;
};

class ShapeSquare : public ShapeBase
{
public:
    std::string kind() const override { return "square"; }
    int area() const { return value() * value(); }
};

class ShapeOther : public LuaObject
{};

// A class that is never registered.
class ShapeHidden : public LuaObject
{};

class ShapeRegistry
{
public:
    int count() const { return m_count; }
    void bump(int by) { m_count += by; }

private:
    int m_count = 0;
};

inline ShapeRegistry g_shapes;

inline int multiply(int a, int b)
{
    return a * b;
}

// A fresh Lua state with the stand-ins registered: ShapeBase (and its base
// LuaObject), ShapeSquare below it, ShapeOther beside them, the singleton
// g_shapes and the global functions multiply, fail and failStd.
class BinderTest : public LuaFixture
{
protected:
    void SetUp() override
    {
        LuaFixture::SetUp();
        g_shapes = ShapeRegistry();
        g_lua.registerClass<ShapeBase>();
        g_lua.bindClassStaticFunction<ShapeBase>("create", [] { return std::make_shared<ShapeBase>(); });
        g_lua.bindClassMemberFunction<ShapeBase>("value", &ShapeBase::value);
        g_lua.bindClassMemberFunction<ShapeBase>("setValue", &ShapeBase::setValue);
        g_lua.bindClassMemberFunction<ShapeBase>("name", &ShapeBase::name);
        g_lua.bindClassMemberFunction<ShapeBase>("kind", &ShapeBase::kind);
        g_lua.bindClassMemberFunction<ShapeBase>("add", &ShapeBase::add);
        g_lua.bindClassMemberFunction<ShapeBase>("echo", &ShapeBase::echo);
        g_lua.bindClassMemberFunction<ShapeBase>("runBoth", &ShapeBase::runBoth);

        g_lua.registerClass<ShapeSquare, ShapeBase>();
        g_lua.bindClassStaticFunction<ShapeSquare>("create", [] { return std::make_shared<ShapeSquare>(); });
        g_lua.bindClassMemberFunction<ShapeSquare>("area", &ShapeSquare::area);
        g_lua.bindClassMemberFunction<ShapeSquare>("label", [](const std::shared_ptr<ShapeSquare>& square) {
            return square ? "square " + std::to_string(square->value()) : std::string("none");
        });

        g_lua.registerClass<ShapeOther>();
        g_lua.bindClassStaticFunction<ShapeOther>("create", [] { return std::make_shared<ShapeOther>(); });

        g_lua.registerSingletonClass("g_shapes");
        g_lua.bindSingletonFunction("g_shapes", "count", &ShapeRegistry::count, &g_shapes);
        g_lua.bindSingletonFunction("g_shapes", "bump", &ShapeRegistry::bump, &g_shapes);

        g_lua.bindGlobalFunction("multiply", &multiply);
        g_lua.bindGlobalFunction("fail", [](const std::string& text) { throw stdext::exception(text); });
        g_lua.bindGlobalFunction("failStd", [](const std::string& text) { throw std::runtime_error(text); });
        g_lua.bindGlobalFunction("failOther", [] { throw 42; });
    }

    // Pushes a native value, as one Lua value, into the global `pushed`.
    template<typename T>
    static void pushAsGlobal(const T& value)
    {
        EXPECT_EQ(luavalue_push(value), 1);
        g_lua.setGlobal("pushed");
    }

    // Pushes a native value and gives the text `probe` makes of it in Lua.
    template<typename T>
    static std::string pushedAs(const T& value, const std::string& probe)
    {
        pushAsGlobal(value);
        return text(probe);
    }
};
