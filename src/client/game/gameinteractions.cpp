// The player's requests that the server answers on its own: trade, texts and
// lists, reports, quests, equipping, item details, modal dialogs, fields,
// container pages, the supply stash, quick loot, the game master's teleport
// and inspection. None changes the session; the answers come as messages.

#include "game.h"

#include <client/assets/thingtype.h>
#include <client/assets/thingtypemanager.h>
#include <client/things/creature.h>
#include <client/things/item.h>
#include <framework/core/logger.h>

namespace {

// The inspection types that name an item by id and count; type 0 is the
// normal object, named by its position.
bool isItemInspectionType(uint8_t type)
{
    // Types 1, 3 and 4 pass; 0 and 2 do not, so inspectionObject with type 2 sends nothing.
    return type == 1 || type == 3 || type == 4;
}

// Whether an item type is equipped, browsed and offered by its tier.
bool isClassified(const ThingType* type)
{
    // The order matters: a null pointer and then a null type are ruled out before the
    // classification is read. A classification of 0 counts as unclassified, so such an item goes
    // out without its tier.
    return type && !type->isNull() && type->getClassification() > 0;
}

uint8_t itemStackPos(const Item& item)
{
    // Narrowed to the single byte that the messages take. Values from 0 to 255 pass unchanged; one
    // outside that range wraps, so -1 would become 255.
    return static_cast<uint8_t>(item.getStackPos());
}

}

void Game::inspectNpcTrade(const ItemPtr& item)
{
    // The state is tested before m_protocol is used and the item before it is dereferenced. A
    // failed test drops the request silently, and the caller gets no result to look at.
    if (canPerformGameAction() && item)
        m_protocol->sendInspectNpcTrade(item->getId(), static_cast<uint16_t>(item->getCount()));
}

void Game::buyItem(const ItemPtr& item, uint32_t amount, bool firstFlag, bool secondFlag)
{
    // Two different quantities travel here. The item's own count or subtype is cut to one byte and
    // helps to name the item, while the amount to buy keeps its full 32 bits, so an order of 300
    // stays 300.
    if (canPerformGameAction() && item)
        m_protocol->sendBuyItem(item->getId(), static_cast<uint8_t>(item->getCountOrSubType()), amount, firstFlag, secondFlag);
}

void Game::sellItem(const ItemPtr& item, uint32_t amount, bool flag)
{
    // Takes the plain subtype where buyItem takes the count or subtype, so the two calls can name
    // the same item with different bytes.
    if (canPerformGameAction() && item)
        m_protocol->sendSellItem(item->getId(), static_cast<uint8_t>(item->getSubType()), amount, flag);
}

void Game::closeNpcTrade()
{
    if (canPerformGameAction())
        m_protocol->sendCloseNpcTrade();
}

void Game::requestTrade(const ItemPtr& item, const CreaturePtr& creature)
{
    // The item is named by position, id and stack position together, and the partner by creature
    // id. Both pointers are dereferenced, so both are tested first.
    if (canPerformGameAction() && item && creature)
        m_protocol->sendRequestTrade(item->getPosition(), item->getId(), itemStackPos(*item), creature->getId());
}

void Game::inspectTrade(bool side, uint8_t index)
{
    if (canPerformGameAction())
        m_protocol->sendInspectTrade(side, index);
}

void Game::acceptTrade()
{
    if (canPerformGameAction())
        m_protocol->sendAcceptTrade();
}

void Game::rejectTrade()
{
    if (canPerformGameAction())
        m_protocol->sendRejectTrade();
}

void Game::openRuleViolation(const std::string& name)
{
    if (canPerformGameAction())
        m_protocol->sendOpenRuleViolation(name);
}

void Game::closeRuleViolation(const std::string& name)
{
    if (canPerformGameAction())
        m_protocol->sendCloseRuleViolation(name);
}

void Game::cancelRuleViolation()
{
    if (canPerformGameAction())
        m_protocol->sendCancelRuleViolation();
}

void Game::reportBug(const std::string& text)
{
    if (canPerformGameAction())
        m_protocol->sendBugReport(text);
}

void Game::reportRuleViolation(const std::string& name, uint8_t firstCode, uint8_t secondCode, const std::string& firstText,
    const std::string& secondText, uint16_t number, bool flag)
{
    if (canPerformGameAction())
        m_protocol->sendRuleViolation(name, firstCode, secondCode, firstText, secondText, number, flag);
}

// A debug report is worth sending about a session that went wrong, so it
// needs a protocol alone.
void Game::debugReport(const std::string& first, const std::string& second, const std::string& third, const std::string& fourth)
{
    if (m_protocol)
        m_protocol->sendDebugReport(first, second, third, fourth);
}

void Game::editText(uint32_t id, const std::string& text)
{
    if (canPerformGameAction())
        m_protocol->sendEditText(id, text);
}

void Game::editList(uint32_t id, uint8_t tag, const std::string& text)
{
    if (canPerformGameAction())
        m_protocol->sendEditList(id, tag, text);
}

void Game::requestQuestLog()
{
    if (canPerformGameAction())
        m_protocol->sendRequestQuestLog();
}

void Game::requestQuestLine(uint16_t questId)
{
    if (canPerformGameAction())
        m_protocol->sendRequestQuestLine(questId);
}

void Game::equipItem(const ItemPtr& item)
{
    if (!canPerformGameAction() || !item)
        return;
    // The tier message needs both the feature and a classified type. A classified item of tier 0
    // still takes this branch; an unclassified one, or a session without the feature, takes the
    // plain message, which carries the count or subtype.
    if (getFeature(Zmb::GameThingUpgradeClassification) && isClassified(item->getThingType()))
        m_protocol->sendEquipItemWithTier(item->getId(), item->getTier());
    else
        m_protocol->sendEquipItem(item->getId(), static_cast<uint16_t>(item->getCountOrSubType()));
}

void Game::equipItemId(uint16_t itemId, uint8_t tier)
{
    if (!canPerformGameAction())
        return;
    // There is no item to ask, only an id, so the type comes from the global type table.
    // isClassified copes with a null result, and an id without a usable type falls through to the
    // plain message.
    if (getFeature(Zmb::GameThingUpgradeClassification) && isClassified(g_things.getThingTypePtr(itemId, ThingCategoryItem)))
        m_protocol->sendEquipItemWithTier(itemId, tier);
    else
        m_protocol->sendEquipItem(itemId, tier);
}

void Game::mount(bool mount)
{
    if (!canPerformGameAction())
        return;
    // Tested after the game state, so the error is logged only for a player who could otherwise
    // act. The other feature checks among these requests drop the call without a log line.
    if (!getFeature(Zmb::GameMounts)) {
        g_logger.error("ProtocolGame::sendMountStatus does not support the current protocol.");
        return;
    }
    m_protocol->sendMountStatus(mount);
}

void Game::requestItemInfo(const ItemPtr& item, uint8_t index)
{
    if (canPerformGameAction() && item)
        m_protocol->sendRequestItemInfo(item->getId(), static_cast<uint8_t>(item->getSubType()), index);
}

void Game::answerModalDialog(uint32_t dialogId, uint8_t button, uint8_t choice)
{
    if (canPerformGameAction())
        m_protocol->sendAnswerModalDialog(dialogId, button, choice);
}

void Game::browseField(const Position& position)
{
    // Without the feature the request is dropped silently, so a script that waits for an answer
    // has to check the feature itself.
    if (canPerformGameAction() && getFeature(Zmb::GameBrowseField))
        m_protocol->sendBrowseField(position);
}

void Game::seekInContainer(uint8_t containerId, uint16_t index)
{
    // Only sessions with container pagination send this; in the others the call does nothing. The
    // index is 16 bits wide and is not compared with the container's size here.
    if (canPerformGameAction() && getFeature(Zmb::GameContainerPagination))
        m_protocol->sendSeekInContainer(containerId, index);
}

void Game::stashWithdraw(uint16_t itemId, uint32_t count, uint8_t stackPos)
{
    if (canPerformGameAction())
        m_protocol->sendStashWithdraw(itemId, count, stackPos);
}

void Game::stashStowItem(const Position& position, uint16_t itemId, uint32_t count, uint8_t stackPos, uint8_t action)
{
    // The order changes on the way: the action moves to the front and the stack position goes
    // before the count. These are all integers that convert silently, so a mix-up would still
    // compile.
    if (canPerformGameAction())
        m_protocol->sendStashAction(action, position, itemId, stackPos, count);
}

void Game::sendQuickLoot(uint8_t action, const ItemPtr& item)
{
    if (!canPerformGameAction())
        return;
    // A missing item is a valid request here, unlike in the trade calls above: the action goes out
    // alone, with a zero position, id 0 and stack position 0.
    if (!item) {
        m_protocol->sendQuickLoot(action, Position(0, 0, 0), 0, 0);
        return;
    }
    // An item off the map (carried or in a window) is named by id alone.
    const Position position = item->getPosition();
    // Only the position is replaced when it is not valid; the id and the stack position still come
    // from the item.
    m_protocol->sendQuickLoot(action, position.isValid() ? position : Position(0, 0, 0), item->getId(), itemStackPos(*item));
}

void Game::requestQuickLootBlackWhiteList(uint8_t filter, uint16_t size, const std::vector<uint16_t>& itemIds)
{
    if (canPerformGameAction())
        m_protocol->sendQuickLootBlackWhiteList(filter, size, itemIds);
}

void Game::openContainerQuickLoot(uint8_t action, uint8_t kind, const Position& position, uint16_t itemId, uint8_t stackPos, bool option)
{
    if (canPerformGameAction())
        m_protocol->sendOpenContainerQuickLoot(action, kind, position, itemId, stackPos, option);
}

void Game::sendGmTeleport(const Position& position)
{
    if (canPerformGameAction())
        m_protocol->sendGmTeleport(position);
}

void Game::inspectionNormalObject(const Position& position)
{
    if (canPerformGameAction())
        m_protocol->sendInspectionNormalObject(position);
}

void Game::inspectionObject(uint8_t type, uint16_t itemId, uint8_t count)
{
    // Any other type is dropped before it reaches the protocol. Type 0 belongs to
    // inspectionNormalObject, which sends a position instead of an id and count.
    if (canPerformGameAction() && isItemInspectionType(type))
        m_protocol->sendInspectionObject(type, itemId, count);
}

void Game::inspectCharacter(uint32_t playerId, uint8_t type)
{
    // Id 0 stops here, and any other id is handed to inspectPlayer, which tests the game state.
    // The arguments swap places in that call: passing them in the wrong order would compile and
    // cut the player id to one byte.
    if (playerId != 0)
        inspectPlayer(type, playerId);
}

void Game::inspectPlayer(uint8_t type, uint32_t playerId)
{
    // The id is not tested on this path, so a direct caller that passes 0 does send the request;
    // only inspectCharacter filters it.
    if (canPerformGameAction())
        m_protocol->sendInspectPlayer(type, playerId);
}
