#pragma once

// What the engine keeps for its classes and bound functions while a state is
// open. Only the engine's own files include this.

#include "luainterface.h"
#include "luaobject.h"

#include <boost/unordered/unordered_flat_map.hpp>

#include <string>
#include <typeinfo>
#include <vector>

struct LuaInterface::BindingState
{
    // The metatables of each dynamic type pushed so far. Filled on a type's
    // first push, kept until the state closes; `direct` is -1 when the
    // type's "_mt" global was no table made by a registration.
    boost::unordered_flat_map<const std::type_info*, LuaClassRegistry::ClassMetatables> metatableRefs;
    // Every registration of each class name: userdata pushed before a class
    // was registered again keep the metatables of their time.
    boost::unordered_flat_map<std::string, std::vector<LuaClassRegistry::ClassMetatables>> registrations;
    std::vector<std::shared_ptr<LuaObject>> deferredReleases;
    // What a native function that failed leaves for its Lua error.
    std::string failurePrefix;
    std::string failureText;
    // Whether a script has stored into an accessor table (X_fieldmethods).
    bool hasAccessors = false;
    // The one metatable of the userdata that own bound functions.
    int functionMetatableRef = -1;
    // The string "methods", the key of a class table in its metatables,
    // which the lookup of every event handler reads: held, it is pushed
    // without a hash of its text.
    int methodsKeyRef = -1;
};
