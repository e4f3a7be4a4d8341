/*
 * Stores paperdoll definitions under their ids and hands the shared objects back. Registration
 * records just the two ids; the creature type is looked up at the first fetch and then kept in the
 * definition, so later fetches skip the table.
 */
#include "paperdollmanager.h"

#include "paperdoll.h"

#include <client/assets/thingtypemanager.h>
#include <framework/core/logger.h>

PaperdollPtr PaperdollManager::registerPaperdoll(uint16_t id, uint16_t thingId)
{
    if (m_paperdolls.contains(id)) {
        g_logger.error("PaperdollManager::register({}, {}): has already been registered.", id, thingId);
        return nullptr;
    }
    auto paperdoll = std::make_shared<Paperdoll>();
    paperdoll->m_id = id;
    paperdoll->m_thingId = thingId;
    m_paperdolls.emplace(id, paperdoll);
    return paperdoll;
}

PaperdollPtr PaperdollManager::getById(uint16_t id)
{
    const auto found = m_paperdolls.find(id);
    if (found == m_paperdolls.end()) {
        g_logger.error("PaperdollManager::getById({}): not found.", id);
        return nullptr;
    }
    const PaperdollPtr& paperdoll = found->second;
    // A thing id of 0 needs no look and is returned as it is. After a failed lookup the type stays
    // null, so the next call tries again.
    if (paperdoll->m_thingId != 0 && !paperdoll->m_thingType) {
        const ThingTypeTable& creatures = g_things.getThingTypes(ThingCategoryCreature);
        // The id indexes the table: with 100 creature types, 99 is the last that passes.
        if (paperdoll->m_thingId >= creatures.size()) {
            g_logger.error("PaperdollManager::getById({}): invalid thing with id {}.", id, paperdoll->m_thingId);
            return nullptr;
        }
        paperdoll->m_thingType = creatures[paperdoll->m_thingId];
    }
    return paperdoll;
}
