#pragma once

#include <string>
#include <typeinfo>

// The name under which scripts know a native class: the class's name as the
// compiler's run-time type information gives it, demangled ("UIWidget",
// "ScheduledEvent"). A class in a namespace keeps its qualification.
// Each name is worked out once per type and kept for the life of the
// process, so the reference stays valid; any thread may ask.
const std::string& demangleClassName(const std::type_info& type);
// Gives a class the name that scripts know it by in place of its own: the
// script form of a native type that is no LuaObject itself answers for that
// type. Call it before anything asks for the name (from a static
// initializer of the class's file).
void setClassName(const std::type_info& type, std::string name);

template<typename T>
const std::string& demangleClassName()
{
    return demangleClassName(typeid(T));
}
