#pragma once

// What an object remembers of its "on..." fields: for each name asked for,
// whether the field was there (see LuaObject::callLuaField). An object is
// asked for a handful of names, so a short list searched in order costs
// less than a hash table: no hash of the name per event, and a new object
// makes one allocation for its first names instead of one per name.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

class LuaEventCache
{
public:
    // Whether the field was found; null when the name was never noted.
    const bool* find(std::string_view name) const
    {
        for (const auto& [known, present] : m_entries) {
            if (known == name)
                return &present;
        }
        return nullptr;
    }
    // Notes the name unless it is noted already.
    void noteIfNew(std::string_view name, bool present)
    {
        if (!find(name))
            add(name, present);
    }
    void note(std::string_view name, bool present)
    {
        for (auto& [known, wasPresent] : m_entries) {
            if (known == name) {
                wasPresent = present;
                return;
            }
        }
        add(name, present);
    }

private:
    static constexpr size_t kFirstCapacity = 4;

    void add(std::string_view name, bool present)
    {
        if (m_entries.empty())
            m_entries.reserve(kFirstCapacity);
        m_entries.emplace_back(std::string(name), present);
    }

    std::vector<std::pair<std::string, bool>> m_entries;
};
