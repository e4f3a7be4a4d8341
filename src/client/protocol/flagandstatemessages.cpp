#include "flagandstatemessages.h"

#include "gamecallbacks.h"
#include "opcodetable.h"
#include "protocolgame.h"
#include "thingreader.h"

#include <client/game/game.h>
#include <client/things/localplayer.h>
#include <framework/core/exception.h>
#include <framework/core/logger.h>
#include <framework/core/position.h>
#include <framework/net/inputmessage.h>

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace {

// 0xC1's kinds.
constexpr uint8_t kHarmonyKind = 0;
constexpr uint8_t kSereneKind = 1;
constexpr uint8_t kUnusedHarmonyKind = 2;

constexpr uint16_t kQuickLootBothIdsVersion = 1332;

// Category, first id, second id.
using QuickLootContainer = std::tuple<uint8_t, uint16_t, uint16_t>;

void assignQuickLootContainer(std::vector<QuickLootContainer>& containers, uint8_t category, uint16_t firstId)
{
    const auto entry = std::find_if(containers.begin(), containers.end(),
        [category](const QuickLootContainer& container) { return std::get<0>(container) == category; });
    if (entry == containers.end())
        containers.emplace_back(category, firstId, 0);
    else
        std::get<1>(*entry) = firstId;
}

std::vector<QuickLootContainer> readQuickLootContainers(InputMessage& message)
{
    const uint8_t count = message.getU8();
    std::vector<QuickLootContainer> containers;
    const bool bothIds = g_game.getClientVersion() >= kQuickLootBothIdsVersion;
    for (int entry = 0; entry < count; ++entry) {
        const uint8_t category = message.getU8();
        const uint16_t firstId = bothIds ? message.getU16() : 0;
        const uint16_t secondId = message.getU16();
        containers.emplace_back(category, firstId, secondId);
    }
    if (bothIds || message.getUnreadSize() <= 0)
        return containers;
    const uint8_t assignments = message.getU8();
    for (int entry = 0; entry < assignments; ++entry) {
        const uint8_t category = message.getU8();
        const uint16_t firstId = message.getU16();
        assignQuickLootContainer(containers, category, firstId);
    }
    return containers;
}

}

namespace FlagAndStateMessages {

void registerIn(OpcodeTable& table)
{
    table.set(0xA9, parseRestingAreaState);
    table.set(0xC0, parseQuickLootContainers);
    table.set(0xC1, parseHarmonyAndSerene);
    table.set(0xDD, parseAutomapFlag);
}

void parseHarmonyAndSerene(ProtocolGame& protocol, InputMessage& message)
{
    const uint8_t kind = message.getU8();
    // NOTE: the other kinds' payloads are unknown; read as nothing, they
    // would be parsed as opcodes.
    if (kind > kUnusedHarmonyKind)
        throw stdext::exception(fmt::format("unknown harmony kind {}", kind));
    const uint8_t value = message.getU8();
    if (kind == kUnusedHarmonyKind) {
        g_logger.debug("unused {} TO-DO L4381", value);
        return;
    }
    const LocalPlayerPtr& player = protocol.getLocalPlayer();
    if (!player)
        return;
    if (kind == kHarmonyKind)
        player->setHarmony(value);
    else
        player->setSerene(value != 0);
}

void parseAutomapFlag(ProtocolGame&, InputMessage& message)
{
    const Position position = ThingReader::getPosition(message);
    const uint8_t icon = message.getU8();
    const std::string description = message.getString();
    const bool remove = g_game.getFeature(Zmb::GameAutomapFlagRemoval) && message.getU8() != 0;
    GameCallbacks::raise(remove ? "onRemoveAutomapFlag" : "onAddAutomapFlag", position, icon, description);
}

void parseQuickLootContainers(ProtocolGame&, InputMessage& message)
{
    const bool flag = message.getU8() != 0;
    const std::vector<QuickLootContainer> containers = readQuickLootContainers(message);
    GameCallbacks::raise("onQuickLootContainers", flag, containers);
}

void parseRestingAreaState(ProtocolGame&, InputMessage& message)
{
    const uint8_t a = message.getU8();
    const uint8_t b = message.getU8();
    const std::string text = message.getString();
    GameCallbacks::raise("onRestingAreaState", a, b, text);
}

}
