#pragma once

// Standard containers as Lua tables. Included at the end of luavaluecasts.h,
// so that the generic code below it (the binder, callbacks) sees these
// overloads; the element conversions are found wherever they are declared.
//
//   std::deque       array table, elements at 1..n (push only)
//   std::span        array table, elements at 1..n (push only)
//   std::vector      array table, elements at 1..n; read back from any
//                    table in traversal order, dropping elements that do
//                    not convert
//   std::tuple       array table, element k at index k (push only)
//   std::map,        table of key = value; read back entry by entry,
//   std::unordered_map  dropping entries whose key or value does not convert

#include "luavaluecasts.h"

#include <cstddef>
#include <deque>
#include <iterator>
#include <map>
#include <span>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace luabinder::detail {

bool isTable(int index);
// LuaInterface::absoluteIndex, for the templates below, which come before it.
int absoluteIndex(int index);
void newTable(int arraySize, int hashSize);
// Pops the top value into table[n] of the table at absolute index `table`.
void rawSetIndex(int table, int n);
// Pops a key and a value (pushed in that order) into the table at absolute index `table`.
void rawSetPair(int table);
void pushNil();
void pushCopy(int index);
// Pops a key and pushes the entry that follows it (key, then value) in the
// table at absolute index `table`; false after the last one.
bool nextEntry(int table);
void popValues(int count);

}

template<typename T, typename A>
int luavalue_push(const std::vector<T, A>& values);
template<typename T, typename A>
int luavalue_push(const std::deque<T, A>& values);
template<typename T, size_t N>
int luavalue_push(std::span<T, N> values);
template<typename... T>
int luavalue_push(const std::tuple<T...>& values);
template<typename K, typename V, typename C, typename A>
int luavalue_push(const std::map<K, V, C, A>& values);
template<typename K, typename V, typename H, typename E, typename A>
int luavalue_push(const std::unordered_map<K, V, H, E, A>& values);

template<typename T, typename A>
bool luavalue_cast(int index, std::vector<T, A>& values);
template<typename K, typename V, typename C, typename A>
bool luavalue_cast(int index, std::map<K, V, C, A>& values);
template<typename K, typename V, typename H, typename E, typename A>
bool luavalue_cast(int index, std::unordered_map<K, V, H, E, A>& values);

namespace luabinder::detail {

// Pushes an array of the elements of `sequence` at 1..n, each pushed by
// `pushElement`, which pushes exactly one value (nil leaves a hole).
template<typename Sequence, typename PushElement>
void pushArray(const Sequence& sequence, PushElement pushElement)
{
    newTable(static_cast<int>(std::size(sequence)), 0);
    const int table = absoluteIndex(-1);
    int n = 0;
    for (const auto& element : sequence) {
        pushElement(element);
        rawSetIndex(table, ++n);
    }
}

template<typename Map>
int pushMap(const Map& values)
{
    newTable(0, static_cast<int>(values.size()));
    const int table = absoluteIndex(-1);
    for (const auto& [key, value] : values) {
        luavalue_push(key);
        luavalue_push(value);
        rawSetPair(table);
    }
    return 1;
}

// Walks the table at `index` and hands each entry, key at -2 and value at
// -1, to `take`, which must leave the stack as it found it.
template<typename Take>
bool walkTable(int index, Take take)
{
    if (!isTable(index))
        return false;
    const int table = absoluteIndex(index);
    pushNil();
    while (nextEntry(table)) {
        take();
        popValues(1);
    }
    return true;
}

template<typename Map>
bool castMap(int index, Map& values)
{
    values.clear();
    return walkTable(index, [&values] {
        typename Map::key_type key{};
        typename Map::mapped_type value{};
        // A copy of the key, so that reading it can never change the key the
        // walk goes on from.
        pushCopy(-2);
        const bool keyRead = luavalue_cast(-1, key);
        popValues(1);
        if (keyRead && luavalue_cast(-1, value))
            values.insert_or_assign(std::move(key), std::move(value));
    });
}

}

template<typename T, typename A>
int luavalue_push(const std::vector<T, A>& values)
{
    luabinder::detail::pushArray(values, [](const T& value) { luavalue_push(value); });
    return 1;
}

template<typename T, typename A>
int luavalue_push(const std::deque<T, A>& values)
{
    luabinder::detail::pushArray(values, [](const T& value) { luavalue_push(value); });
    return 1;
}

template<typename T, size_t N>
int luavalue_push(std::span<T, N> values)
{
    luabinder::detail::pushArray(values, [](const T& value) { luavalue_push(value); });
    return 1;
}

template<typename... T>
int luavalue_push(const std::tuple<T...>& values)
{
    luabinder::detail::newTable(static_cast<int>(sizeof...(T)), 0);
    const int table = luabinder::detail::absoluteIndex(-1);
    [&]<size_t... I>(std::index_sequence<I...>)
    {
        ((luavalue_push(std::get<I>(values)), luabinder::detail::rawSetIndex(table, static_cast<int>(I + 1))), ...);
    }
    (std::index_sequence_for<T...>{});
    return 1;
}

template<typename K, typename V, typename C, typename A>
int luavalue_push(const std::map<K, V, C, A>& values)
{
    return luabinder::detail::pushMap(values);
}

template<typename K, typename V, typename H, typename E, typename A>
int luavalue_push(const std::unordered_map<K, V, H, E, A>& values)
{
    return luabinder::detail::pushMap(values);
}

template<typename T, typename A>
bool luavalue_cast(int index, std::vector<T, A>& values)
{
    values.clear();
    return luabinder::detail::walkTable(index, [&values] {
        T value{};
        if (luavalue_cast(-1, value))
            values.push_back(std::move(value));
    });
}

template<typename K, typename V, typename C, typename A>
bool luavalue_cast(int index, std::map<K, V, C, A>& values)
{
    return luabinder::detail::castMap(index, values);
}

template<typename K, typename V, typename H, typename E, typename A>
bool luavalue_cast(int index, std::unordered_map<K, V, H, E, A>& values)
{
    return luabinder::detail::castMap(index, values);
}
