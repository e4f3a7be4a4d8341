#pragma once

// What the engine keeps for its classes and bound functions while a state is
// open. Only the engine's own files include this.

#include "luainterface.h"
#include "luaobject.h"

#include <boost/container_hash/hash.hpp>
#include <boost/unordered/unordered_flat_map.hpp>
#include <boost/unordered/unordered_flat_set.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

// The names that the class tables of one class and its bases were found
// not to hold, while the class tables kept the generation noted.
struct MissingClassFields
{
    struct NameHash
    {
        using is_transparent = void;
        size_t operator()(std::string_view name) const { return boost::hash<std::string_view>()(name); }
    };
    struct NameEqual
    {
        using is_transparent = void;
        bool operator()(std::string_view first, std::string_view second) const { return first == second; }
    };

    uint64_t generation = 0;
    boost::unordered_flat_set<std::string, NameHash, NameEqual> names;
};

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
    // Counts the stores of new keys into class tables (and the
    // registrations), which may give a class a function it lacked.
    uint64_t classTablesGeneration = 1;
    boost::unordered_flat_map<const std::type_info*, MissingClassFields> missingClassFields;
    // The compiled maker of the index functions.
    int indexMakerRef = -1;
    // The one metatable of the userdata that own bound functions.
    int functionMetatableRef = -1;
};
