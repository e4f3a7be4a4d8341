#pragma once

#include <cstddef>
#include <utility>
#include <vector>

// Visits the elements in order and drops, in the same pass, those for which
// the visit answers true; the others keep their order. The visit may append
// to other lists, but not to this one.
template<typename T, typename Visit>
void pruneInOrder(std::vector<T>& list, Visit&& visit)
{
    size_t kept = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (visit(list[i]))
            continue;
        if (kept != i)
            list[kept] = std::move(list[i]);
        ++kept;
    }
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(kept), list.end());
}
