#include "dialogmessages.h"

#include "blessdata.h"
#include "blessrecordpushes.h"
#include "gamecallbacks.h"
#include "opcodetable.h"

#include <client/game/game.h>
#include <framework/net/inputmessage.h>

#include <array>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

constexpr uint16_t kSwappedButtonBytesVersion = 971;
constexpr int kExivaFlags = 6;
constexpr int kExivaLists = 4;

using DialogOptions = std::vector<std::tuple<uint8_t, std::string>>;

// Each option is its text, then its id; the scripts take {id, text}.
DialogOptions readDialogOptions(InputMessage& message)
{
    const uint8_t count = message.getU8();
    DialogOptions options;
    for (int entry = 0; entry < count; ++entry) {
        std::string text = message.getString();
        const uint8_t id = message.getU8();
        options.emplace_back(id, std::move(text));
    }
    return options;
}

std::vector<std::string> readExivaNames(InputMessage& message)
{
    const uint16_t count = message.getU16();
    // Grown as read: a count the message cannot hold reserves nothing.
    std::vector<std::string> names;
    for (int entry = 0; entry < count; ++entry)
        names.push_back(message.getString());
    return names;
}

BlessDialogData readBlessDialog(InputMessage& message)
{
    BlessDialogData dialog;
    dialog.totalBless = message.getU8();
    for (int entry = 0; entry < dialog.totalBless; ++entry) {
        BlessingEntry& blessing = dialog.blesses.emplace_back();
        blessing.blessBitwise = message.getU16();
        blessing.playerBlessCount = message.getU8();
        blessing.store = message.getU8();
    }
    for (uint8_t* field : {&dialog.premium, &dialog.promotion, &dialog.pvpMinXpLoss, &dialog.pvpMaxXpLoss, &dialog.pveExpLoss,
             &dialog.equipPvpLoss, &dialog.equipPveLoss, &dialog.skull, &dialog.aol})
        *field = message.getU8();
    const uint8_t logCount = message.getU8();
    for (int entry = 0; entry < logCount; ++entry) {
        BlessLogEntry& log = dialog.logs.emplace_back();
        // The scripts take the time as a signed 32-bit number.
        log.timestamp = static_cast<int32_t>(message.getU32());
        log.colorMessage = message.getU8();
        log.historyMessage = message.getString();
    }
    return dialog;
}

}

namespace DialogMessages {

void registerIn(OpcodeTable& table)
{
    table.set(0x9B, parseBlessDialog);
    table.set(0xCA, parseExivaOptions);
    table.set(0xFA, parseModalDialog);
}

void parseModalDialog(ProtocolGame&, InputMessage& message)
{
    const uint32_t id = message.getU32();
    const std::string title = message.getString();
    const std::string text = message.getString();
    const DialogOptions buttons = readDialogOptions(message);
    const DialogOptions choices = readDialogOptions(message);
    const uint8_t firstByte = message.getU8();
    const uint8_t secondByte = message.getU8();
    const bool priority = message.getU8() != 0;
    const bool swapped = g_game.getClientVersion() >= kSwappedButtonBytesVersion;
    const uint8_t fifth = swapped ? secondByte : firstByte;
    const uint8_t sixth = swapped ? firstByte : secondByte;
    GameCallbacks::raise("onModalDialog", id, title, text, buttons, fifth, sixth, choices, priority);
}

void parseExivaOptions(ProtocolGame&, InputMessage& message)
{
    std::array<bool, kExivaFlags> flags{};
    for (bool& flag : flags)
        flag = message.getU8() != 0;
    std::array<std::vector<std::string>, kExivaLists> lists;
    for (std::vector<std::string>& names : lists)
        names = readExivaNames(message);
    GameCallbacks::raise(
        "onReceiveExivaOptions", flags[0], flags[1], flags[2], flags[3], flags[4], flags[5], lists[0], lists[1], lists[2], lists[3]);
}

void parseBlessDialog(ProtocolGame&, InputMessage& message)
{
    const BlessDialogData dialog = readBlessDialog(message);
    GameCallbacks::raise("onUpdateBlessDialog", dialog);
}

}
