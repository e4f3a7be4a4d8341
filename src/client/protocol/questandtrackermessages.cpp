/*
 * Decodes the bodies of quest and tracker messages and passes the results on as game callbacks.
 * registerIn ties each opcode to its parser, which takes the fields in wire order into local
 * tuples or structs, with the helpers of the unnamed namespace reading the nested parts. The
 * callback comes after the last read, so a read that throws midway delivers nothing. The party
 * analyzer instead hands its update to a throttle held by the protocol. Client version and, for
 * one tracker, a feature flag decide which fields are read, so both must be settled before these
 * messages arrive.
 */
#include "questandtrackermessages.h"

#include "gamecallbacks.h"
#include "imbuementdata.h"
#include "imbuementrecordpushes.h"
#include "itemreader.h"
#include "opcodetable.h"
#include "outfitreader.h"
#include "partyanalyzerdata.h"
#include "partyanalyzerthrottle.h"
#include "protocolgame.h"

#include <client/assets/outfitlightcasts.h>
#include <client/game/game.h>
#include <client/things/item.h>
#include <framework/core/exception.h>
#include <framework/lua/luacontainercasts.h>
#include <framework/net/inputmessage.h>

#include <fmt/format.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// Each threshold is the first client version that has the field: 1200 reads the quest entry id,
// 1199 does not.
constexpr uint16_t kQuestEntryIdVersion = 1200;
constexpr uint16_t kWideQuestTrackerVersion = 1410;
constexpr uint16_t kCyclopediaTrackerKindVersion = 1320;

enum QuestTrackerKind : uint8_t {
    QuestTrackerUpdate = 0,
    QuestTrackerList = 1,
};

// Kinds outside this list are not refused: they carry the amount alone and are still raised.
enum ImpactTrackerKind : uint8_t {
    ImpactWithElement = 1,
    ImpactWithElementAndName = 2,
};

// The kill tracker's lists nest this deep at most; the level below is only
// a count, which must be 0.
constexpr int kDeepestKillTrackerList = 4;

using QuestEntry = std::tuple<uint16_t, std::string, bool>;
using QuestLineEntry = std::tuple<std::string, std::string, uint16_t>;
using QuestTrackerEntry = std::tuple<uint16_t, uint16_t, std::string, std::string, std::string>;
using CyclopediaTrackerEntry = std::tuple<uint16_t, uint32_t, uint16_t, uint16_t, uint16_t, uint8_t>;

bool trackerFromVersion(uint16_t version)
{
    return g_game.getClientVersion() >= version;
}

// For an older client this reads nothing and leaves the position where it is. The 0 keeps the
// callback's entries in one shape for all versions.
uint16_t readQuestWordFrom(InputMessage& message, uint16_t version)
{
    return trackerFromVersion(version) ? message.getU16() : 0;
}

// A container's contents come first, then the container: its own list
// follows its id on the wire.
void readKillTrackerItems(InputMessage& message, int depth, std::vector<ItemPtr>& items)
{
    // The count is read before the depth is checked, because a container on the deepest allowed
    // level still sends the count of its own list.
    const uint8_t count = message.getU8();
    if (depth > kDeepestKillTrackerList) {
        if (count != 0)
            throw stdext::exception(fmt::format("kill tracker items nested {} deep", depth));
        return;
    }
    for (int entry = 0; entry < count; ++entry) {
        const ItemPtr item = Item::create(message.getU16());
        // The wire has no marker for which layout follows the id. The item type known to the
        // client decides, so it must agree with the server's, or the following reads are
        // misaligned.
        if (item->isContainer()) {
            readKillTrackerItems(message, depth + 1, items);
        } else {
            item->setCount(message.getU8());
            // These two values are dropped, but they must be read so that the next entry starts at
            // the right byte.
            message.getU16();
            message.getString();
        }
        // Added after the recursion, which puts contents first: a bag holding a sword and a coin
        // yields sword, coin, bag.
        items.push_back(item);
    }
}

ImbuementTrackerItem readTrackedItem(InputMessage& message)
{
    ImbuementTrackerItem tracked;
    tracked.slot = message.getU8();
    tracked.item = ItemReader::getItem(message);
    tracked.totalSlots = message.getU8();
    // An absent slot sends only its zero byte, yet its index still counts. With three slots and
    // the presence bytes 0, 1, 0, the result is a single entry under key 1, while totalSlots stays
    // 3.
    for (int slotId = 0; slotId < tracked.totalSlots; ++slotId) {
        if (message.getU8() == 0)
            continue;
        ImbuementTrackerSlot slot;
        slot.id = static_cast<uint8_t>(slotId);
        slot.name = message.getString();
        slot.iconId = message.getU16();
        slot.duration = static_cast<int32_t>(message.getU32());
        slot.state = message.getU8() != 0;
        tracked.slots.emplace(slot.id, std::move(slot));
    }
    return tracked;
}

// A member takes a fixed 37 bytes: 4 for the id, 1 for the highlight and four values of 8 each.
PartyAnalyzerMember readPartyMember(InputMessage& message)
{
    PartyAnalyzerMember member;
    member.memberID = message.getU32();
    member.highlight = message.getU8();
    member.loot = message.getU64();
    member.supply = message.getU64();
    member.damage = message.getU64();
    member.healing = message.getU64();
    return member;
}

}

namespace QuestAndTrackerMessages {

// The parsers start at the first field after the opcode, so the opcode byte must already be
// consumed when the table calls them.
void registerIn(OpcodeTable& table)
{
    table.set(0x2B, parsePartyAnalyzer);
    table.set(0x5D, parseImbuementTracker);
    table.set(0xB9, parseCyclopediaTracker);
    table.set(0xCC, parseImpactTracker);
    table.set(0xD0, parseQuestTracker);
    table.set(0xD1, parseKillTracker);
    table.set(0xF0, parseQuestLog);
    table.set(0xF1, parseQuestLine);
}

void parseQuestLog(ProtocolGame&, InputMessage& message)
{
    // The count has 16 bits here, while the other lists in these messages count with 8.
    const uint16_t count = message.getU16();
    // Grown as read: a count the message cannot hold reserves nothing.
    std::vector<QuestEntry> quests;
    for (int entry = 0; entry < count; ++entry) {
        const uint16_t id = message.getU16();
        std::string name = message.getString();
        const bool completed = message.getU8() != 0;
        quests.emplace_back(id, std::move(name), completed);
    }
    GameCallbacks::raise("onQuestLog", quests);
}

void parseQuestLine(ProtocolGame&, InputMessage& message)
{
    const uint16_t questId = message.getU16();
    const uint8_t count = message.getU8();
    std::vector<QuestLineEntry> entries;
    for (int entry = 0; entry < count; ++entry) {
        const uint16_t entryId = readQuestWordFrom(message, kQuestEntryIdVersion);
        std::string name = message.getString();
        std::string description = message.getString();
        // The entry id is read first but delivered last, so the order of the tuple is not the
        // order of the wire.
        entries.emplace_back(std::move(name), std::move(description), entryId);
    }
    GameCallbacks::raise("onQuestLine", questId, entries);
}

void parseQuestTracker(ProtocolGame&, InputMessage& message)
{
    const uint8_t kind = message.getU8();
    if (kind == QuestTrackerList) {
        const uint8_t value = message.getU8();
        const uint8_t count = message.getU8();
        std::vector<QuestTrackerEntry> entries;
        for (int entry = 0; entry < count; ++entry) {
            const uint16_t a = message.getU16();
            // In a list, a comes before b on the wire; in the update below, b comes before a. Both
            // callbacks get b first, so the reads must not be reordered to match each other.
            const uint16_t b = readQuestWordFrom(message, kWideQuestTrackerVersion);
            std::string first = message.getString();
            std::string second = message.getString();
            std::string third = message.getString();
            entries.emplace_back(b, a, std::move(first), std::move(second), std::move(third));
        }
        GameCallbacks::raise("onQuestTracker", value, entries);
        return;
    }
    // Without a known kind the layout is unknown too, so this throws before reading further and no
    // callback is raised.
    if (kind != QuestTrackerUpdate)
        throw stdext::exception(fmt::format("unknown quest tracker kind {}", kind));
    const uint16_t b = readQuestWordFrom(message, kWideQuestTrackerVersion);
    const uint16_t a = message.getU16();
    // Only the update lacks its first string before 1410; entries of the list carry three strings
    // in every version.
    const std::string first = trackerFromVersion(kWideQuestTrackerVersion) ? message.getString() : std::string();
    const std::string second = message.getString();
    const std::string third = message.getString();
    GameCallbacks::raise("onUpdateQuestTracker", b, a, first, second, third);
}

void parseCyclopediaTracker(ProtocolGame&, InputMessage& message)
{
    // Either condition is enough: an older client with the feature set reads the kind byte as
    // well. Without it, the callback gets kind 0.
    const bool withKind = trackerFromVersion(kCyclopediaTrackerKindVersion) || g_game.getFeature(Zmb::GameCyclopediaTrackerKind);
    const uint8_t kind = withKind ? message.getU8() : 0;
    const uint8_t count = message.getU8();
    std::vector<CyclopediaTrackerEntry> entries;
    for (int entry = 0; entry < count; ++entry) {
        const uint16_t a = message.getU16();
        const uint32_t b = message.getU32();
        const uint16_t c = message.getU16();
        const uint16_t d = message.getU16();
        const uint16_t e = message.getU16();
        const uint8_t f = message.getU8();
        entries.emplace_back(a, b, c, d, e, f);
    }
    GameCallbacks::raise("onParseCyclopediaTracker", kind, entries);
}

void parseKillTracker(ProtocolGame&, InputMessage& message)
{
    const std::string name = message.getString();
    const Outfit outfit = OutfitReader::getOutfit(message, false);
    std::vector<ItemPtr> items;
    // Depth starts at 1 for the outer list, so levels 1 to 4 may hold items and level 5 may only
    // be empty.
    readKillTrackerItems(message, 1, items);
    GameCallbacks::raise("onKillTracker", name, outfit, items);
}

void parseImbuementTracker(ProtocolGame&, InputMessage& message)
{
    const uint8_t count = message.getU8();
    std::vector<ImbuementTrackerItem> items;
    for (int entry = 0; entry < count; ++entry)
        items.push_back(readTrackedItem(message));
    GameCallbacks::raise("onUpdateImbuementTracker", items);
}

void parseImpactTracker(ProtocolGame&, InputMessage& message)
{
    const uint8_t kind = message.getU8();
    const uint32_t amount = message.getU32();
    uint8_t element = 0;
    std::string name;
    if (kind == ImpactWithElement || kind == ImpactWithElementAndName)
        element = message.getU8();
    // Kind 2 has already read its element above, so the name follows it. Kind 1 leaves the name
    // empty.
    if (kind == ImpactWithElementAndName)
        name = message.getString();
    GameCallbacks::raise("onImpactTracker", kind, amount, element, name);
}

void parsePartyAnalyzer(ProtocolGame& protocol, InputMessage& message)
{
    PartyAnalyzerUpdate update;
    update.firstValue = message.getU32();
    update.secondValue = message.getU32();
    update.typeByte = message.getU8();
    const uint8_t memberCount = message.getU8();
    for (int entry = 0; entry < memberCount; ++entry)
        update.members.push_back(readPartyMember(message));
    // The names are an optional block with member ids of their own. They stay a separate list and
    // are not merged into the members; a zero byte here leaves that list empty.
    if (message.getU8() != 0) {
        const uint8_t nameCount = message.getU8();
        for (int entry = 0; entry < nameCount; ++entry) {
            PartyAnalyzerMemberName name;
            name.memberID = message.getU32();
            name.memberName = message.getString();
            update.names.push_back(std::move(name));
        }
    }
    // The update is moved away, so nothing here may use it afterwards. The throttle belongs to the
    // protocol and therefore outlives this call.
    protocol.getPartyAnalyzerThrottle().offer(std::move(update));
}

}
