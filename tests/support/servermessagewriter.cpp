#include "servermessagewriter.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace {

constexpr uint16_t kChallengeExtraByteVersion = 1405;
constexpr uint16_t kNewFramingVersion = 1405;

enum ServerOpcode : uint8_t {
    EnterGameMessage = 0x0F,
    LoginAnswerMessage = 0x17,
    Challenge = 0x1F,
};

void appendServerField(std::string& buffer, uint64_t value, int width)
{
    for (int i = 0; i < width; ++i)
        buffer += static_cast<char>(value >> (8 * i) & 0xFF);
}

}

ServerMessageWriter& ServerMessageWriter::u8(uint8_t value)
{
    appendServerField(m_buffer, value, 1);
    return *this;
}

ServerMessageWriter& ServerMessageWriter::u16(uint16_t value)
{
    appendServerField(m_buffer, value, 2);
    return *this;
}

ServerMessageWriter& ServerMessageWriter::u32(uint32_t value)
{
    appendServerField(m_buffer, value, 4);
    return *this;
}

ServerMessageWriter& ServerMessageWriter::u64(uint64_t value)
{
    appendServerField(m_buffer, value, 8);
    return *this;
}

ServerMessageWriter& ServerMessageWriter::string(std::string_view text)
{
    u16(static_cast<uint16_t>(text.size()));
    return raw(text);
}

ServerMessageWriter& ServerMessageWriter::raw(std::string_view bytes)
{
    m_buffer += bytes;
    return *this;
}

ServerMessageWriter& ServerMessageWriter::decimal(double value, uint8_t precision)
{
    constexpr int64_t kBias = 0x7FFFFFFF;
    const auto scaled = static_cast<int64_t>(std::llround(value * std::pow(10.0, precision)));
    return u8(precision).u32(static_cast<uint32_t>(scaled + kBias));
}

ServerMessageWriter& ServerMessageWriter::loginAnswer(const LoginAnswer& answer)
{
    u8(LoginAnswerMessage).u32(answer.playerId).u16(answer.serverBeat);
    if (m_profile.has(Zmb::GameNewSpeedLaw))
        decimal(answer.speedA, 2).decimal(answer.speedB, 2).decimal(answer.speedC, 2);
    if (!m_profile.has(Zmb::GameNoBugReportFlag))
        u8(answer.canReportBugs ? 1 : 0);
    if (m_profile.clientVersion >= 1054)
        u8(0);
    if (m_profile.clientVersion >= 1058)
        u8(0);
    if (m_profile.has(Zmb::GameIngameStore))
        string(answer.storeText).u16(answer.storeNumber);
    if (m_profile.clientVersion >= 1281) {
        u8(answer.exivaOptions ? 1 : 0);
        if (m_profile.has(Zmb::GameExtraSessionFields))
            u8(0);
    }
    return *this;
}

ServerMessageWriter& ServerMessageWriter::enterGame()
{
    return u8(EnterGameMessage);
}

ServerMessageWriter& ServerMessageWriter::challenge(uint32_t timestamp, uint8_t random)
{
    u8(Challenge).u32(timestamp).u8(random);
    if (m_profile.clientVersion >= kChallengeExtraByteVersion)
        u8(0);
    return *this;
}

ServerMessageWriter& ServerMessageWriter::position(uint16_t x, uint16_t y, uint8_t z)
{
    return u16(x).u16(y).u8(z);
}

ServerMessageWriter& ServerMessageWriter::tileEnd(uint8_t emptyAfter)
{
    return u16(static_cast<uint16_t>(0xFF00 + emptyAfter));
}

ServerMessageWriter& ServerMessageWriter::emptyTiles(int count)
{
    constexpr int kMostPerMarker = 256;
    while (count > 0) {
        const int covered = std::min(count, kMostPerMarker);
        tileEnd(static_cast<uint8_t>(covered - 1));
        count -= covered;
    }
    return *this;
}

// Items, tiles, containers, the inventory, the world light and the item
// lists.

namespace {

enum ItemFamilyOpcode : uint8_t {
    SupplyStashMessage = 0x29,
    MapAwareRangeMessage = 0x33,
    ItemsPriceListMessage = 0x53,
    UpdateTileMessage = 0x69,
    AddThingMessage = 0x6A,
    TransformThingMessage = 0x6B,
    RemoveThingMessage = 0x6C,
    OpenContainerMessage = 0x6E,
    CloseContainerMessage = 0x6F,
    ContainerAddItemMessage = 0x70,
    ContainerUpdateItemMessage = 0x71,
    ContainerRemoveItemMessage = 0x72,
    InventoryItemMessage = 0x78,
    ClearInventorySlotMessage = 0x79,
    WorldLightMessage = 0x82,
    LootStatsMessage = 0xCF,
    ItemInfoMessage = 0xF4,
    PlayerInventoryMessage = 0xF5,
};

constexpr uint16_t kCreatureReferenceMark = 0xFFFF;
// The one item whose clock and extra word go by its id, not its type.
constexpr uint16_t kItemClockedById = 23398;

// How many 32-bit values follow a loot type of feature 106.
int lootValues(uint8_t lootType, uint16_t clientVersion)
{
    const int from1332 = clientVersion >= 1332 ? 1 : 0;
    switch (lootType) {
    case 1:
    case 2:
    case 8: return 1;
    case 3: return 2;
    case 9: return 1 + from1332;
    case 11: return 2 + from1332;
    default: return 0;
    }
}

}

ServerMessageWriter& ServerMessageWriter::item(const ItemFields& item)
{
    u16(item.id);
    const auto charges = [&] {
        const ItemFields::Charges block = item.charges.value_or(ItemFields::Charges{});
        u32(block.count).u8(block.maximum);
    };
    if (m_profile.clientVersion < 1281 && m_profile.has(Zmb::GameThingMarks))
        u8(0);
    if (item.count) {
        const bool wide = (item.quiver && m_profile.has(Zmb::GameWideQuiverCount)) || m_profile.has(Zmb::GameWideCounts);
        narrowOrWide(*item.count, wide);
    }
    if (m_profile.has(Zmb::GameTierOfEveryItem) || (m_profile.has(Zmb::GameThingUpgradeClassification) && item.classified))
        u8(item.tier);
    if (m_profile.has(Zmb::GameServerItemClock)) {
        u8(item.clock ? 1 : 0);
        if (item.clock)
            u32(item.clock->seconds).u8(item.clock->paused ? 1 : 0);
    }
    if (m_profile.has(Zmb::GameItemChargesFlag)) {
        u8(item.charges ? 1 : 0);
        if (item.charges)
            charges();
    }
    if (m_profile.has(Zmb::GameItemAnimationPhase) && item.animated)
        u8(0);
    if (item.container) {
        if (m_profile.has(Zmb::GameContainerLootValues)) {
            u8(item.lootType);
            for (int value = 0; value < lootValues(item.lootType, m_profile.clientVersion); ++value)
                u32(0);
        } else {
            for (const Zmb::GameFeature feature : {Zmb::GameContainerLootTypes, Zmb::GameContainerLootSecondField}) {
                if (!m_profile.has(feature))
                    continue;
                u8(item.lootType);
                if (item.lootType != 0)
                    u32(0);
            }
        }
    }
    if (m_profile.has(Zmb::GamePodiums) && item.podium) {
        u16(0);
        if (m_profile.has(Zmb::GamePodiumItemLook))
            u16(0);
        u16(0).u8(2).u8(1);
    }
    if (m_profile.has(Zmb::GameClockOfWornItems) && !m_profile.has(Zmb::GameServerItemClock) && item.expires && item.id != kItemClockedById)
        u32(item.duration).u8(0);
    if (m_profile.has(Zmb::GameWearOutCharges) && !m_profile.has(Zmb::GameItemChargesFlag) && item.wearsOut)
        charges();
    if (m_profile.has(Zmb::GameItemExtraWord) && (item.extraWord || item.id == kItemClockedById))
        u16(0);
    if (m_profile.has(Zmb::GameItemShaders))
        string(item.shader);
    if (m_profile.has(Zmb::GameItemTooltips))
        string(item.tooltip);
    return *this;
}

ServerMessageWriter& ServerMessageWriter::narrowOrWide(uint16_t value, bool wide)
{
    return wide ? u16(value) : u8(static_cast<uint8_t>(value));
}

ServerMessageWriter& ServerMessageWriter::mapAwareRange(uint8_t width, uint8_t height)
{
    return u8(MapAwareRangeMessage).u8(width).u8(height);
}

ServerMessageWriter& ServerMessageWriter::updateTile(const Position& at)
{
    return u8(UpdateTileMessage).position(static_cast<uint16_t>(at.x), static_cast<uint16_t>(at.y), at.z);
}

ServerMessageWriter& ServerMessageWriter::addThing(const Position& at, uint8_t stackPos)
{
    u8(AddThingMessage).position(static_cast<uint16_t>(at.x), static_cast<uint16_t>(at.y), at.z);
    if (m_profile.has(Zmb::GameAddThingStackPos))
        u8(stackPos);
    return *this;
}

ServerMessageWriter& ServerMessageWriter::transformThing(const Position& at, uint8_t stackPos)
{
    return u8(TransformThingMessage).position(static_cast<uint16_t>(at.x), static_cast<uint16_t>(at.y), at.z).u8(stackPos);
}

ServerMessageWriter& ServerMessageWriter::transformCreature(uint32_t creatureId)
{
    return u8(TransformThingMessage).u16(kCreatureReferenceMark).u32(creatureId);
}

ServerMessageWriter& ServerMessageWriter::removeThing(const Position& at, uint8_t stackPos)
{
    return u8(RemoveThingMessage).position(static_cast<uint16_t>(at.x), static_cast<uint16_t>(at.y), at.z).u8(stackPos);
}

ServerMessageWriter& ServerMessageWriter::removeCreature(uint32_t creatureId)
{
    return u8(RemoveThingMessage).u16(kCreatureReferenceMark).u32(creatureId);
}

ServerMessageWriter& ServerMessageWriter::worldLight(uint8_t intensity, uint8_t color)
{
    return u8(WorldLightMessage).u8(intensity).u8(color);
}

ServerMessageWriter& ServerMessageWriter::openContainer(const OpenContainer& container)
{
    u8(OpenContainerMessage).u8(container.id).item(container.item).string(container.name);
    u8(container.capacity).u8(container.hasParent ? 1 : 0);
    if (m_profile.clientVersion >= 1281)
        u8(0);
    if (m_profile.has(Zmb::GameContainerPagination)) {
        u8(container.unlocked ? 1 : 0).u8(container.hasPages ? 1 : 0);
        u16(container.size).u16(container.firstIndex);
    }
    u8(static_cast<uint8_t>(container.items.size()));
    for (const ItemFields& content : container.items)
        item(content);
    if (m_profile.has(Zmb::GameContainerExtraList)) {
        u8(0).u8(static_cast<uint8_t>(container.extraList.size()));
        for (const auto& [key, text] : container.extraList)
            u8(key).string(text);
    }
    if (m_profile.clientVersion >= 1340)
        u8(0).u8(0);
    return *this;
}

ServerMessageWriter& ServerMessageWriter::closeContainer(uint8_t id)
{
    return u8(CloseContainerMessage).u8(id);
}

ServerMessageWriter& ServerMessageWriter::containerAddItem(uint8_t id, uint16_t slot, const ItemFields& content)
{
    u8(ContainerAddItemMessage).u8(id);
    if (m_profile.has(Zmb::GameContainerPagination))
        u16(slot);
    return item(content);
}

ServerMessageWriter& ServerMessageWriter::containerUpdateItem(uint8_t id, uint16_t slot, const ItemFields& content)
{
    u8(ContainerUpdateItemMessage).u8(id);
    narrowOrWide(slot, m_profile.has(Zmb::GameContainerPagination));
    return item(content);
}

ServerMessageWriter& ServerMessageWriter::containerRemoveItem(uint8_t id, uint16_t slot, const std::optional<ItemFields>& lastItem)
{
    u8(ContainerRemoveItemMessage).u8(id);
    if (!m_profile.has(Zmb::GameContainerPagination))
        return u8(static_cast<uint8_t>(slot));
    u16(slot);
    return lastItem ? item(*lastItem) : u16(0);
}

ServerMessageWriter& ServerMessageWriter::inventoryItem(uint8_t slot, const ItemFields& content)
{
    return u8(InventoryItemMessage).u8(slot).item(content);
}

ServerMessageWriter& ServerMessageWriter::clearInventorySlot(uint8_t slot)
{
    return u8(ClearInventorySlotMessage).u8(slot);
}

ServerMessageWriter& ServerMessageWriter::playerInventory(const std::vector<InventoryEntry>& entries)
{
    const bool variable = m_profile.has(Zmb::GameVariableInventoryCounts) || m_profile.protocolVersion >= 1500;
    u8(PlayerInventoryMessage).u16(static_cast<uint16_t>(entries.size()));
    for (const InventoryEntry& entry : entries) {
        u16(entry.id).u8(entry.tier);
        if (!variable)
            u16(static_cast<uint16_t>(entry.count));
        else if (entry.count < 64)
            u8(static_cast<uint8_t>(entry.count));
        else if (entry.count < 64 * 256)
            u8(static_cast<uint8_t>(64 + entry.count / 256)).u8(static_cast<uint8_t>(entry.count % 256));
        else
            u8(128)
                .u8(static_cast<uint8_t>(entry.count >> 16))
                .u8(static_cast<uint8_t>(entry.count >> 8))
                .u8(static_cast<uint8_t>(entry.count));
    }
    return *this;
}

ServerMessageWriter& ServerMessageWriter::itemInfo(const std::vector<ItemInfoEntry>& entries)
{
    u8(ItemInfoMessage).u8(static_cast<uint8_t>(entries.size()));
    for (const ItemInfoEntry& entry : entries) {
        u16(entry.id);
        narrowOrWide(entry.countOrSubType, m_profile.has(Zmb::GameWideCounts));
        string(entry.text);
    }
    return *this;
}

ServerMessageWriter& ServerMessageWriter::lootStats(uint16_t id, std::optional<uint16_t> count, std::string_view name)
{
    u8(LootStatsMessage).u16(id);
    if (count)
        narrowOrWide(*count, m_profile.has(Zmb::GameWideCounts));
    return string(name);
}

ServerMessageWriter& ServerMessageWriter::itemsPriceList(const std::vector<PriceEntry>& entries)
{
    u8(ItemsPriceListMessage).u16(static_cast<uint16_t>(entries.size()));
    for (const PriceEntry& entry : entries)
        u16(entry.id).string(entry.name).u16(entry.value).u8(entry.flag);
    return *this;
}

ServerMessageWriter& ServerMessageWriter::supplyStash(const std::vector<StashEntry>& entries)
{
    u8(SupplyStashMessage).u16(static_cast<uint16_t>(entries.size()));
    for (const StashEntry& entry : entries)
        u16(entry.id).u32(entry.count).u8(entry.tier);
    if (m_profile.protocolVersion < 1410)
        u16(0);
    return *this;
}

std::string ServerMessageWriter::take()
{
    return std::exchange(m_buffer, {});
}

std::string ServerMessageWriter::takeFirstMessage(std::optional<uint16_t> sizeWord)
{
    std::string content = take();
    if (m_profile.clientVersion >= kNewFramingVersion || !m_profile.has(Zmb::GameMessageSizeCheck))
        return content;
    std::string word;
    appendServerField(word, sizeWord.value_or(static_cast<uint16_t>(content.size())), 2);
    return word + content;
}
