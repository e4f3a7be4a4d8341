#pragma once

#include "declarations.h"

#include <boost/unordered/unordered_flat_map.hpp>

#include <cstdint>

// The registry of paperdoll definitions (g_paperdolls), by id. Unlike the
// attached-effect registry it hands out the definitions themselves: the
// protocol clones one before it adjusts it for a creature. The client's
// stop hook empties it. Everything runs on the logic thread.
class PaperdollManager
{
public:
    // The new definition; null, logged, when the id is taken. The thing id
    // is checked when the definition is first fetched.
    PaperdollPtr registerPaperdoll(uint16_t id, uint16_t thingId);
    // The definition, its creature look resolved on the first call; null,
    // logged, for an unknown id or a look past the creature types.
    PaperdollPtr getById(uint16_t id);
    void remove(uint16_t id) { m_paperdolls.erase(id); }
    void clear() { m_paperdolls.clear(); }
    size_t size() const { return m_paperdolls.size(); }

private:
    boost::unordered_flat_map<uint16_t, PaperdollPtr> m_paperdolls;
};

extern PaperdollManager g_paperdolls;
