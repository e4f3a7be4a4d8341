#pragma once

// The widget classes whose script `create` is a bound native function, and
// the widgets a style's class makes through it. Making a widget for a style
// asks the class for `create` as scripts see it; while that is still the
// bound function (under its class, or inherited by a class of scripts), the
// native function behind it runs without a Lua call. The call would add
// nothing scripts can see: only a userdata for the result, which nobody
// reads and which keeps the widget alive until the next collection. A
// `create` that scripts have put in its place is called as before.
//
// The widget classes bind their `create` here, so it brings in the binder.

#include "declarations.h"

#include <framework/lua/luabinder.h>

#include <string>
#include <string_view>

class NativeWidgetCreates
{
public:
    using Create = UIWidgetPtr (*)();

    // Binds `make` (captureless, without parameters) as the class's script
    // `create`, and remembers which native function that Lua function runs.
    template<typename W, typename Make>
    static void bind(Make make)
    {
        static_assert(std::is_empty_v<Make> && std::is_default_constructible_v<Make>, "a captureless lambda");
        g_lua.bindClassStaticFunction<W>("create", make);
        remember(demangleClassName<W>(), &run<Make>);
    }

    // What `className.create()` gives, as g_lua.callGlobalField gives it
    // (with its timing zone and its failures): null when there is no such
    // class or function, or the call fails.
    static UIWidgetPtr create(const std::string& className);

private:
    template<typename Make>
    static UIWidgetPtr run()
    {
        return Make()();
    }

    static void remember(std::string_view className, Create create);
};
