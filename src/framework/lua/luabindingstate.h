#pragma once

// What the engine keeps for its classes and bound functions while a state is
// open. Only the engine's own files include this.

#include "luainterface.h"

#include <boost/unordered/unordered_flat_map.hpp>
#include <boost/unordered/unordered_flat_set.hpp>

#include <typeinfo>

struct LuaInterface::BindingState
{
    // The registry reference of the "_mt" table of each dynamic type pushed
    // so far. Filled on a type's first push, kept until the state closes.
    boost::unordered_flat_map<const std::type_info*, int> metatableRefs;
    // Every "_mt" table ever registered, by address: a userdata whose
    // metatable is one of them holds an object. The tables are kept alive by
    // registry references, so an address is never reused while listed.
    boost::unordered_flat_set<const void*> objectMetatables;
    // The one metatable of the userdata that own bound functions.
    int functionMetatableRef = -1;
};
