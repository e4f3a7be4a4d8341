#pragma once

// What the engine keeps for its classes and bound functions while a state is
// open. Only the engine's own files include this.

#include "luainterface.h"
#include "luaobject.h"

#include <boost/unordered/unordered_flat_map.hpp>
#include <boost/unordered/unordered_flat_set.hpp>

#include <string>
#include <typeinfo>
#include <vector>

struct LuaInterface::BindingState
{
    // The registry reference of the "_mt" table of each dynamic type pushed
    // so far. Filled on a type's first push, kept until the state closes.
    boost::unordered_flat_map<const std::type_info*, int> metatableRefs;
    std::vector<std::shared_ptr<LuaObject>> deferredReleases;
    // What a native function that failed leaves for its Lua error.
    std::string failurePrefix;
    std::string failureText;
    // Whether a script has stored into an accessor table (X_fieldmethods).
    bool hasAccessors = false;
    // The classes one of whose objects has held fields of its own, and, by
    // class name, the registry references of the functions that end the
    // direct index of a class that is still read directly (one for each
    // registration of the name).
    boost::unordered_flat_set<std::string> classesWithOwnFields;
    boost::unordered_flat_map<std::string, std::vector<int>> directIndexSwitches;
    // The compiled maker of the index functions.
    int indexMakerRef = -1;
    // The one metatable of the userdata that own bound functions.
    int functionMetatableRef = -1;
};
