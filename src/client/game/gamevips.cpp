// The VIP list: the player's requests, and the entries the server reports.

#include "game.h"

#include "gamecallbacks.h"

namespace {

// The values are sent as they stand, and editVipGroups drops any action outside 1 to 3.
enum VipGroupAction : uint8_t {
    VipGroupAdd = 1,
    VipGroupRename = 2,
    VipGroupRemove = 3,
};

}

void Game::addVip(const std::string& name)
{
    if (canPerformGameAction() && !name.empty())
        m_protocol->sendAddVip(name);
}

void Game::removeVip(uint32_t playerId)
{
    // The entry is erased only if the player may act, as the first test cuts the second short. An
    // unknown id erases nothing, so a repeated removal sends no second message.
    if (!canPerformGameAction() || m_vips.erase(playerId) == 0)
        return;
    m_protocol->sendRemoveVip(playerId);
}

void Game::editVip(
    uint32_t playerId, const std::string& description, uint32_t iconId, bool notifyLogin, const std::vector<uint8_t>& groupIds)
{
    if (!canPerformGameAction())
        return;
    const auto found = m_vips.find(playerId);
    // An unknown id ends the edit; find is used so that the lookup creates no entry.
    if (found == m_vips.end())
        return;
    VipEntry& entry = found->second;
    entry.description = description;
    entry.iconId = iconId;
    entry.notifyLogin = notifyLogin;
    entry.groupIds = groupIds;
    // The local entry is already changed at this point, so without the feature the edit lives in
    // the client alone.
    if (!getFeature(Zmb::GameAdditionalVipInfo))
        return;
    m_protocol->sendEditVip(
        playerId, description, iconId, notifyLogin, getFeature(Zmb::GameVipGroups) ? groupIds : std::vector<uint8_t>{});
}

void Game::editVipGroups(uint8_t action, uint8_t groupId, const std::string& name)
{
    if (!canPerformGameAction())
        return;
    if (action == VipGroupAdd || action == VipGroupRename || action == VipGroupRemove)
        m_protocol->sendEditVipGroups(action, groupId, name);
}

void Game::processVipAdd(uint32_t playerId, const std::string& name, uint32_t status, const std::string& description, uint32_t iconId,
    bool notifyLogin, const std::vector<uint8_t>& groupIds)
{
    // Replaces the whole entry, so an id reported twice stays one entry with the latest values.
    m_vips[playerId] = VipEntry{
        .name = name,
        .status = status,
        .description = description,
        .iconId = iconId,
        .notifyLogin = notifyLogin,
        .groupIds = groupIds,
    };
    raiseGameCallback("onAddVip", playerId, name, status, description, iconId, notifyLogin, groupIds);
}

void Game::processVipState(uint32_t playerId, uint32_t status, const std::string& description, uint32_t iconId, bool notifyLogin,
    const std::vector<uint8_t>& groupIds)
{
    // An id not yet listed gets a new entry here, without a name.
    VipEntry& entry = m_vips[playerId];
    entry.status = status;
    // Empty, zero and false mean unchanged from here on; only the status is always overwritten.
    // This message can therefore switch notifyLogin on but not off.
    if (!description.empty())
        entry.description = description;
    if (iconId != 0)
        entry.iconId = iconId;
    if (notifyLogin)
        entry.notifyLogin = true;
    if (!groupIds.empty())
        entry.groupIds = groupIds;
    // Passes the groups kept in the entry, which may differ from an empty list just received.
    raiseGameCallback("onVipStateChange", playerId, status, entry.groupIds);
}

void Game::processVipLogout(uint32_t playerId)
{
    // Creates the entry if the id is unknown, as processVipState does.
    VipEntry& entry = m_vips[playerId];
    entry.status = 0;
    raiseGameCallback("onVipStateChange", playerId, entry.status, entry.groupIds);
}
