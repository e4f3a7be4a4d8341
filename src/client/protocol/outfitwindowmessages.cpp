/*
 * Decodes the server message that opens the outfit window and hands the result to g_game.
 * registerIn ties the opcode to parseOpenOutfitWindow, which has readOutfitWindow fill one
 * OutfitWindowContents and then passes its eight parts on in a single call. The list readers
 * consume the message strictly in wire order, and the client version and the features held by
 * g_game decide which fields they expect. A reader that takes one byte too many or too few shifts
 * everything read after it.
 */
#include "outfitwindowmessages.h"

#include "opcodetable.h"
#include "outfitreader.h"

#include <client/assets/outfit.h>
#include <client/game/game.h>
#include <client/game/outfitwindowentries.h>
#include <framework/net/inputmessage.h>

#include <string>
#include <utility>
#include <vector>

namespace {

constexpr uint16_t kOutfitWindowVersion = 1281;
// An outfit, mount or familiar entry of this mode carries a uint32 more.
constexpr uint8_t kModeWithValue = 1;

// The eight arguments of the window, in the message's order.
struct OutfitWindowContents
{
    Outfit current;
    std::vector<OutfitWindowOutfit> outfits;
    std::vector<OutfitWindowMount> mounts;
    std::vector<OutfitWindowEntry> familiars;
    std::vector<OutfitWindowEntry> wings;
    std::vector<OutfitWindowEntry> auras;
    std::vector<OutfitWindowEntry> effects;
    std::vector<OutfitWindowEntry> shaders;
};

bool fromOutfitWindowVersion()
{
    return g_game.getClientVersion() >= kOutfitWindowVersion;
}

void dropOutfitWindowBytes(InputMessage& message, int count)
{
    // Read, not skipped, so that a short message throws here.
    for (int byte = 0; byte < count; ++byte)
        message.getU8();
}

// Shared by the named outfits and the mounts; readFamiliars has a uint16 count at every version
// and readLookList a uint8.
uint16_t readListCount(InputMessage& message)
{
    return fromOutfitWindowVersion() ? message.getU16() : message.getU8();
}

std::vector<OutfitWindowOutfit> readNamedOutfits(InputMessage& message)
{
    // Either condition brings the mode byte here, while readMounts asks for the version alone: a
    // 1200 client with the feature reads modes for outfits but none for mounts.
    const bool withModes = fromOutfitWindowVersion() || g_game.getFeature(Zmb::GameOutfitModes);
    const uint16_t count = readListCount(message);
    // Grown as read: a count the message cannot hold reserves nothing.
    std::vector<OutfitWindowOutfit> outfits;
    for (int entry = 0; entry < count; ++entry) {
        // Each field goes into a local first, because the order in which function arguments are
        // evaluated is unspecified and these reads must follow the wire.
        const uint16_t lookType = message.getU16();
        std::string name = message.getString();
        const uint8_t addons = message.getU8();
        const uint8_t mode = withModes ? message.getU8() : 0;
        // Without a mode byte the mode is 0, so the uint32 is not looked for either.
        const uint32_t value = mode == kModeWithValue ? message.getU32() : 0;
        outfits.emplace_back(lookType, std::move(name), addons, mode, value);
    }
    return outfits;
}

// One nameless outfit for each look type of the range; none when the first
// is above the last.
std::vector<OutfitWindowOutfit> readOutfitRange(InputMessage& message)
{
    // One feature sets the width of both ends. The range includes them both: 128 and 131 give the
    // four look types 128, 129, 130 and 131, and two equal ends give one.
    const bool wide = g_game.getFeature(Zmb::GameLooktypeU16);
    const uint16_t first = wide ? message.getU16() : message.getU8();
    const uint16_t last = wide ? message.getU16() : message.getU8();
    std::vector<OutfitWindowOutfit> outfits;
    // An int, so that a range that ends at 65535 ends there.
    for (int lookType = first; lookType <= last; ++lookType)
        outfits.emplace_back(static_cast<uint16_t>(lookType), std::string(), 0, 0, 0);
    return outfits;
}

std::vector<OutfitWindowMount> readMounts(InputMessage& message)
{
    const bool withModes = fromOutfitWindowVersion();
    const uint16_t count = readListCount(message);
    std::vector<OutfitWindowMount> mounts;
    for (int entry = 0; entry < count; ++entry) {
        const uint16_t id = message.getU16();
        std::string name = message.getString();
        const uint8_t mode = withModes ? message.getU8() : 0;
        // The value has no place in OutfitWindowMount but must still be read, or the next mount's
        // id would start four bytes early.
        if (mode == kModeWithValue)
            message.getU32();
        mounts.emplace_back(id, std::move(name), mode);
    }
    return mounts;
}

std::vector<OutfitWindowEntry> readFamiliars(InputMessage& message)
{
    const uint16_t count = message.getU16();
    std::vector<OutfitWindowEntry> familiars;
    for (int entry = 0; entry < count; ++entry) {
        const uint16_t id = message.getU16();
        std::string name = message.getString();
        // Unlike the mounts, familiars have a mode byte at every version. It only decides whether
        // four more bytes follow and is not kept.
        if (message.getU8() == kModeWithValue)
            message.getU32();
        familiars.emplace_back(id, std::move(name));
    }
    return familiars;
}

// The four look lists come one after the other in this same form, so an empty list still takes its
// count byte.
std::vector<OutfitWindowEntry> readLookList(InputMessage& message)
{
    const uint8_t count = message.getU8();
    std::vector<OutfitWindowEntry> entries;
    for (int entry = 0; entry < count; ++entry) {
        const uint16_t id = message.getU16();
        std::string name = message.getString();
        entries.emplace_back(id, std::move(name));
    }
    return entries;
}

OutfitWindowContents readOutfitWindow(InputMessage& message)
{
    OutfitWindowContents window;
    window.current = OutfitReader::getOutfit(message, true);
    if (fromOutfitWindowVersion() && window.current.getMount() == 0)
        dropOutfitWindowBytes(message, 4);
    // This is the familiar of the current outfit; the list to choose from comes after the mounts,
    // under the same feature.
    if (g_game.getFeature(Zmb::GameFamiliars))
        window.current.setFamiliar(message.getU16());
    // One of the two readers runs for every message, so the outfit part is always there, even if
    // it yields no outfits.
    window.outfits = g_game.getFeature(Zmb::GameOutfitList) ? readNamedOutfits(message) : readOutfitRange(message);
    // A list whose feature is off takes no bytes and stays an empty vector, so the call into the
    // game has the same eight arguments in every case.
    if (g_game.getFeature(Zmb::GameMounts))
        window.mounts = readMounts(message);
    if (g_game.getFeature(Zmb::GameFamiliars))
        window.familiars = readFamiliars(message);
    if (fromOutfitWindowVersion())
        dropOutfitWindowBytes(message, 3);
    if (g_game.getFeature(Zmb::GameWingsAurasEffectsShader)) {
        window.wings = readLookList(message);
        window.auras = readLookList(message);
        window.effects = readLookList(message);
        window.shaders = readLookList(message);
    }
    return window;
}

}

namespace OutfitWindowMessages {

void registerIn(OpcodeTable& table)
{
    table.set(0xC8, parseOpenOutfitWindow);
}

void parseOpenOutfitWindow(ProtocolGame&, InputMessage& message)
{
    // A message that ends early throws out of this call, before the game has been given anything.
    const OutfitWindowContents window = readOutfitWindow(message);
    g_game.processOpenOutfitWindow(
        window.current, window.outfits, window.mounts, window.familiars, window.wings, window.auras, window.effects, window.shaders);
}

}
