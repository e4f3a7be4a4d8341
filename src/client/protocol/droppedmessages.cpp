#include "droppedmessages.h"

#include "opcodetable.h"

#include <client/assets/thingtype.h>
#include <client/assets/thingtypemanager.h>
#include <client/game/game.h>
#include <framework/core/exception.h>
#include <framework/net/inputmessage.h>

namespace {

// Skips bytes that the message must hold: skipBytes alone checks nothing,
// and a count past the end would end the buffer as if it had been read.
void dropBytes(InputMessage& message, uint64_t count)
{
    const int unread = message.getUnreadSize();
    if (unread < 0 || count > static_cast<uint64_t>(unread))
        throw stdext::exception("a dropped block of {} bytes runs past the message's end ({} unread)", count, unread);
    message.skipBytes(static_cast<uint16_t>(count));
}

bool clientVersionFrom860To1199()
{
    const uint16_t version = g_game.getClientVersion();
    return version >= 860 && version <= 1199;
}

bool hasClassifiedItemType(uint16_t id)
{
    const ThingTypeTable& items = g_things.getThingTypes(ThingCategoryItem);
    return id > 0 && id < items.size() && items[id] && items[id]->getClassification() > 0;
}

void dropEntryOfKind0(InputMessage& message)
{
    const std::string text = message.getString();
    const uint8_t flag = message.getU8();
    message.getU8();
    if (text.empty())
        return;
    message.getU32();
    message.getU64();
    if (flag != 0)
        message.getU64();
}

// The fields that kinds 2 and 3 share; whether the last flag was set.
bool dropEntryOfKind2(InputMessage& message)
{
    message.getString();
    message.getU32();
    const bool flagged = message.getU8() != 0;
    if (flagged)
        dropBytes(message, 2);
    return flagged;
}

void dropEntryOfKind3(InputMessage& message)
{
    const bool flagged = dropEntryOfKind2(message);
    message.getU32();
    message.getString();
    message.getU8();
    message.getU64();
    if (message.getU8() != 0)
        dropBytes(message, 2);
    if (flagged)
        message.getU8();
}

void dropEntryOfKind4(InputMessage& message)
{
    message.getString();
    message.getU32();
    if (message.getU8() != 0) {
        message.getU8();
        message.getU8();
        message.getU32();
        message.getU8();
    } else {
        message.getU32();
    }
}

}

namespace DroppedMessages {

void registerIn(OpcodeTable& table)
{
    table.set(0x19, skipTwoBytes);
    table.set(0x2D, skipByte);
    table.set(0x63, skipCountedBytes);
    table.set(0x85, OpcodeTable::Form::WhenTested, skipMissileNotice);
    table.set(0x98, skipDoubleWordAndByte);
    table.set(0x9D, skipDoubleWord);
    table.set(0x9E, parseIgnoredByteList);
    table.set(0xA8, skipByte);
    table.set(0xBA, skipOpcodeBA);
    table.set(0xBB, skipOpcodeBB);
    table.set(0xC3, skipOpcodeC3);
    table.set(0xC6, skipOpcodeC6);
    table.set(0xC7, skipOpcodeC7);
    table.set(0xCD, skipItemList);
    table.set(0xD9, skipWord);
    table.set(0xE1, skipDoubleWordAndByte);
    table.set(0xE6, OpcodeTable::Form::WhenTested, skipDoubleWord);
}

void skipTwoBytes(ProtocolGame&, InputMessage& message)
{
    message.getU16();
}

void skipByte(ProtocolGame&, InputMessage& message)
{
    message.getU8();
}

void skipCountedBytes(ProtocolGame&, InputMessage& message)
{
    dropBytes(message, message.getU32());
}

void skipMissileNotice(ProtocolGame&, InputMessage& message)
{
    if (message.getU8() <= 2)
        message.getU16();
}

void skipDoubleWordAndByte(ProtocolGame&, InputMessage& message)
{
    message.getU32();
    message.getU8();
}

void skipDoubleWord(ProtocolGame&, InputMessage& message)
{
    message.getU32();
}

void parseIgnoredByteList(ProtocolGame&, InputMessage& message)
{
    dropBytes(message, message.getU8());
    if (g_game.getClientVersion() < 1097)
        message.getU8();
}

void skipOpcodeC3(ProtocolGame&, InputMessage& message)
{
    message.getU32();
    if (message.getU8() == 1)
        message.getU8();
    message.getU8();
}

void skipOpcodeC6(ProtocolGame&, InputMessage& message)
{
    message.getU32();
    dropBytes(message, 7);
    message.getU32();
    const uint16_t count = message.getU16();
    dropBytes(message, uint64_t{count} * 4);
}

void skipItemList(ProtocolGame&, InputMessage& message)
{
    const uint16_t count = message.getU16();
    const bool classified = g_game.getClientVersion() >= 1281;
    for (uint16_t entry = 0; entry < count; ++entry) {
        const uint16_t id = message.getU16();
        if (!classified) {
            message.getU32();
            continue;
        }
        if (hasClassifiedItemType(id))
            message.getU8();
        message.getU64();
    }
}

void skipWord(ProtocolGame&, InputMessage& message)
{
    message.getU16();
}

void skipOpcodeBA(ProtocolGame&, InputMessage& message)
{
    constexpr int kTailSize = 10;
    const uint16_t wordEntries = message.getU16();
    dropBytes(message, uint64_t{wordEntries} * 3);
    const uint8_t blockEntries = message.getU8();
    dropBytes(message, uint64_t{blockEntries} * 10);
    if (clientVersionFrom860To1199() && g_game.getFeature(Zmb::GameSkippedPriceList) && message.getUnreadSize() >= kTailSize)
        dropBytes(message, kTailSize);
}

void skipOpcodeBB(ProtocolGame&, InputMessage& message)
{
    message.getU8();
    switch (message.getU8()) {
    case 0: message.getU8(); break;
    case 2:
    case 3: dropBytes(message, uint64_t{message.getU16()} * 3); break;
    case 4: dropBytes(message, 8); break;
    case 5: {
        dropBytes(message, 7);
        const uint16_t version = g_game.getClientVersion();
        if (version >= 1285 || clientVersionFrom860To1199())
            message.getU8();
        break;
    }
    default: break;
    }
    message.getU32();
}

void skipOpcodeC7(ProtocolGame&, InputMessage& message)
{
    const uint16_t count = message.getU16();
    for (uint16_t entry = 0; entry < count; ++entry) {
        message.getU32();
        message.getU8();
        switch (message.getU8()) {
        case 0: dropEntryOfKind0(message); break;
        case 2: dropEntryOfKind2(message); break;
        case 3: dropEntryOfKind3(message); break;
        case 4: dropEntryOfKind4(message); break;
        default: break;
        }
    }
}

}
