/*
 * Keeps compiled selectors in one process-wide map behind a mutex. A lookup that misses takes the
 * lock twice, to search and then to insert, and compiles in between, so two threads may compile
 * the same text side by side.
 */
#include "htmlselectorcache.h"

#include "htmlstringkeys.h"

#include <mutex>

namespace html {

namespace {

struct SelectorCache
{
    std::mutex mutex;
    TextKeyMap<CompiledSelectorPtr> entries;
};

SelectorCache& selectorCache()
{
    static SelectorCache cache;
    return cache;
}

} // namespace

CompiledSelectorPtr getCachedSelector(std::string_view selector)
{
    SelectorCache& cache = selectorCache();
    {
        const std::lock_guard lock(cache.mutex);
        if (const auto it = cache.entries.find(selector); it != cache.entries.end())
            return it->second;
    }
    // Compiled outside the lock: it is the slow part.
    auto compiled = std::make_shared<const CompiledSelector>(compileSelector(selector));
    const std::lock_guard lock(cache.mutex);
    // The entry dropped is whichever the hash map lists first, not the oldest. A text that another
    // thread stored meanwhile needs no room.
    if (cache.entries.size() >= kMaxCachedSelectors && !cache.entries.contains(selector))
        cache.entries.erase(cache.entries.begin());
    // If the text is there by now, emplace keeps that entry and the form compiled here is dropped.
    return cache.entries.emplace(std::string(selector), std::move(compiled)).first->second;
}

size_t cachedSelectorCount()
{
    SelectorCache& cache = selectorCache();
    const std::lock_guard lock(cache.mutex);
    return cache.entries.size();
}

}
