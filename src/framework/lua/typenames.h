#pragma once

// The names of native types as failure messages show them ("unsigned short",
// "class TRect<int>", "class std::shared_ptr<class Creature>"). They are read
// from the table below rather than from a compiler's demangler, so that a
// message reads the same on every platform and with every compiler: the
// keyword ("class ", "struct ", "enum ") before a class, namespaces joined by
// "::", template arguments separated by commas without blanks and a blank
// between two closing brackets.
//
// NOTE: asking for the name of a type that has no entry fails to compile, so
// an entry is added here together with the first conversion that can fail on
// it. An enumeration of the client gets its entry beside its definition, with
// ZB_TYPE_NAME, since the framework cannot see it.

#include <framework/core/const.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

template<class T>
class TPoint;
template<class T>
class TSize;
template<class T>
class TRect;

namespace stdext {

template<typename T>
struct TypeName; // one specialisation per named type

template<typename T>
std::string type_name()
{
    return TypeName<std::remove_cv_t<T>>::name();
}

namespace detail {

// "name<a,b>", with a blank before the closing bracket when the last
// argument ends with one.
inline std::string templateName(std::string_view name, std::initializer_list<std::string> arguments)
{
    std::string text(name);
    text += '<';
    bool first = true;
    for (const std::string& argument : arguments) {
        if (!first)
            text += ',';
        text += argument;
        first = false;
    }
    if (text.back() == '>')
        text += ' ';
    text += '>';
    return text;
}

template<typename... Args>
std::string parameterList()
{
    if constexpr (sizeof...(Args) == 0) {
        return "void";
    } else {
        std::string text;
        ((text += type_name<Args>(), text += ','), ...);
        text.pop_back();
        return text;
    }
}

}

template<typename T>
struct TypeName<std::vector<T>>
{
    static std::string name()
    {
        const std::string element = type_name<T>();
        return detail::templateName("class std::vector", {element, detail::templateName("class std::allocator", {element})});
    }
};

template<typename T>
struct TypeName<std::set<T>>
{
    static std::string name()
    {
        const std::string element = type_name<T>();
        return detail::templateName("class std::set",
            {element, detail::templateName("struct std::less", {element}), detail::templateName("class std::allocator", {element})});
    }
};

template<typename K, typename V>
struct TypeName<std::map<K, V>>
{
    static std::string name()
    {
        const std::string key = type_name<K>();
        const std::string value = type_name<V>();
        const std::string pair = detail::templateName("struct std::pair", {key + " const ", value});
        return detail::templateName("class std::map",
            {key, value, detail::templateName("struct std::less", {key}), detail::templateName("class std::allocator", {pair})});
    }
};

template<typename K, typename V>
struct TypeName<std::unordered_map<K, V>>
{
    static std::string name()
    {
        const std::string key = type_name<K>();
        const std::string value = type_name<V>();
        const std::string pair = detail::templateName("struct std::pair", {key + " const ", value});
        return detail::templateName("class std::unordered_map",
            {key, value, detail::templateName("struct std::hash", {key}), detail::templateName("struct std::equal_to", {key}),
                detail::templateName("class std::allocator", {pair})});
    }
};

template<typename T>
struct TypeName<std::shared_ptr<T>>
{
    static std::string name() { return detail::templateName("class std::shared_ptr", {type_name<T>()}); }
};

template<typename R, typename... Args>
struct TypeName<std::function<R(Args...)>>
{
    static std::string name()
    {
        return detail::templateName("class std::function", {type_name<R>() + " __cdecl(" + detail::parameterList<Args...>() + ")"});
    }
};

template<typename T>
struct TypeName<TPoint<T>>
{
    static std::string name() { return detail::templateName("class TPoint", {type_name<T>()}); }
};

template<typename T>
struct TypeName<TSize<T>>
{
    static std::string name() { return detail::templateName("class TSize", {type_name<T>()}); }
};

template<typename T>
struct TypeName<TRect<T>>
{
    static std::string name() { return detail::templateName("class TRect", {type_name<T>()}); }
};

}

#define ZB_TYPE_NAME(Type, Text)                                                                                                           \
    template<>                                                                                                                             \
    struct stdext::TypeName<Type>                                                                                                          \
    {                                                                                                                                      \
        static std::string name() { return Text; }                                                                                         \
    }

// A class of the program: "class Name".
#define ZB_CLASS_TYPE_NAME(Name)                                                                                                           \
    class Name;                                                                                                                            \
    ZB_TYPE_NAME(Name, "class " #Name)

ZB_TYPE_NAME(void, "void");
ZB_TYPE_NAME(bool, "bool");
ZB_TYPE_NAME(char, "char");
ZB_TYPE_NAME(signed char, "signed char");
ZB_TYPE_NAME(unsigned char, "unsigned char");
ZB_TYPE_NAME(short, "short");
ZB_TYPE_NAME(unsigned short, "unsigned short");
ZB_TYPE_NAME(int, "int");
ZB_TYPE_NAME(unsigned int, "unsigned int");
// Both 64-bit kinds read as the fixed-width name, whichever of them the
// platform's int64_t is.
ZB_TYPE_NAME(long, "__int64");
ZB_TYPE_NAME(unsigned long, "unsigned __int64");
ZB_TYPE_NAME(long long, "__int64");
ZB_TYPE_NAME(unsigned long long, "unsigned __int64");
ZB_TYPE_NAME(float, "float");
ZB_TYPE_NAME(double, "double");

ZB_TYPE_NAME(std::string, "class std::basic_string<char,struct std::char_traits<char>,class std::allocator<char> >");
ZB_TYPE_NAME(std::string_view, "class std::basic_string_view<char,struct std::char_traits<char> >");

ZB_CLASS_TYPE_NAME(Color);
ZB_CLASS_TYPE_NAME(Position);
ZB_CLASS_TYPE_NAME(Outfit);
struct Light;
ZB_TYPE_NAME(Light, "struct Light");

ZB_TYPE_NAME(Fw::LogLevel, "enum Fw::LogLevel");
ZB_TYPE_NAME(Fw::AnchorEdge, "enum Fw::AnchorEdge");
ZB_TYPE_NAME(Fw::WidgetState, "enum Fw::WidgetState");
ZB_TYPE_NAME(Fw::FocusReason, "enum Fw::FocusReason");
ZB_TYPE_NAME(Fw::AutoFocusPolicy, "enum Fw::AutoFocusPolicy");
ZB_TYPE_NAME(Fw::AlignmentFlag, "enum Fw::AlignmentFlag");

// The classes whose objects reach Lua.
ZB_CLASS_TYPE_NAME(LuaObject);
ZB_CLASS_TYPE_NAME(Event);
ZB_CLASS_TYPE_NAME(ScheduledEvent);
ZB_CLASS_TYPE_NAME(Module);
ZB_CLASS_TYPE_NAME(Config);
ZB_CLASS_TYPE_NAME(ZBMLNode);
ZB_CLASS_TYPE_NAME(Thing);
ZB_CLASS_TYPE_NAME(Item);
ZB_CLASS_TYPE_NAME(Container);
ZB_CLASS_TYPE_NAME(Creature);
ZB_CLASS_TYPE_NAME(Player);
ZB_CLASS_TYPE_NAME(LocalPlayer);
ZB_CLASS_TYPE_NAME(Effect);
ZB_CLASS_TYPE_NAME(Missile);
ZB_CLASS_TYPE_NAME(StaticText);
ZB_CLASS_TYPE_NAME(AnimatedText);
ZB_CLASS_TYPE_NAME(AttachableObject);
ZB_CLASS_TYPE_NAME(AttachedEffect);
ZB_CLASS_TYPE_NAME(Paperdoll);
ZB_CLASS_TYPE_NAME(ThingType);
ZB_CLASS_TYPE_NAME(Tile);
ZB_CLASS_TYPE_NAME(ProtocolGame);
ZB_CLASS_TYPE_NAME(Protocol);
ZB_CLASS_TYPE_NAME(Server);
ZB_CLASS_TYPE_NAME(Connection);
ZB_CLASS_TYPE_NAME(InputMessage);
ZB_CLASS_TYPE_NAME(OutputMessage);
ZB_CLASS_TYPE_NAME(SoundSource);
ZB_CLASS_TYPE_NAME(SoundEffect);
ZB_CLASS_TYPE_NAME(SoundChannel);
ZB_CLASS_TYPE_NAME(PainterShaderProgram);
ZB_CLASS_TYPE_NAME(ParticleEffectType);
ZB_CLASS_TYPE_NAME(UIWidget);
ZB_CLASS_TYPE_NAME(UILayout);
ZB_CLASS_TYPE_NAME(UIBoxLayout);
ZB_CLASS_TYPE_NAME(UIHorizontalLayout);
ZB_CLASS_TYPE_NAME(UIVerticalLayout);
ZB_CLASS_TYPE_NAME(UIGridLayout);
ZB_CLASS_TYPE_NAME(UIAnchorLayout);
ZB_CLASS_TYPE_NAME(UITextEdit);
ZB_CLASS_TYPE_NAME(UIQrCode);
ZB_CLASS_TYPE_NAME(UIParticles);
ZB_CLASS_TYPE_NAME(UIItem);
ZB_CLASS_TYPE_NAME(UIEffect);
ZB_CLASS_TYPE_NAME(UIMissile);
ZB_CLASS_TYPE_NAME(UISprite);
ZB_CLASS_TYPE_NAME(UICreature);
ZB_CLASS_TYPE_NAME(UIMap);
ZB_CLASS_TYPE_NAME(UIMinimap);
ZB_CLASS_TYPE_NAME(UIProgressRect);
ZB_CLASS_TYPE_NAME(UIGraph);
