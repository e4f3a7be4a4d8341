/*
 * Reads short server messages and passes their fields on to the scripts. registerIn gives the
 * opcode table one parser for each opcode; when a message arrives, the chosen parser takes its
 * fields in wire order and raises a callback through GameCallbacks. Nothing is kept between
 * messages. Where a layout varies, the parser asks g_game for a feature or a version while it
 * reads, so those must be set for the session before the message comes.
 */
#include "noticemessages.h"

#include "gamecallbacks.h"
#include "opcodetable.h"
#include "thingreader.h"

#include <client/game/game.h>
#include <framework/net/inputmessage.h>

#include <string>

namespace {

// Compared with the client version, while the constant below is compared with the protocol
// version. g_game answers for the two separately, so the calls are not interchangeable.
constexpr uint16_t kRuleViolationPositionsVersion = 1200;
constexpr uint16_t kPreyRerollDetailsVersion = 1230;

}

namespace NoticeMessages {

// The two-argument set accepts only opcodes that the table handles with a single form and throws
// std::logic_error for others, so a wrong opcode here stops the standard table from being built.
// Registering an opcode twice is not caught: the later parser replaces the earlier one.
void registerIn(OpcodeTable& table)
{
    table.set(0x5C, parseWeaponProficiencyExperience);
    table.set(0x77, parseInspectionState);
    table.set(0x7C, parseCloseNpcTrade);
    table.set(0x7F, parseCloseTrade);
    table.set(0x89, parseCloseForgeWindows);
    table.set(0xA4, parseSpellCooldown);
    table.set(0xA5, parseSpellGroupCooldown);
    table.set(0xA6, parseMultiUseCooldown);
    table.set(0xAE, parseRuleViolationChannel);
    table.set(0xAF, parseRuleViolationRemove);
    table.set(0xB0, parseRuleViolationCancel);
    table.set(0xB2, parseOpenOwnPrivateChannel);
    table.set(0xB3, parseCloseChannel);
    table.set(0xCE, parseSupplyTracker);
    table.set(0xDC, parseTutorialHint);
    table.set(0xDE, parseDailyRewardCollectionState);
    table.set(0xE0, parseStoreError);
    // This opcode has two forms, so the form must be named; the two-argument set would throw.
    // Otherwise is the form chosen when the table's widePreyFields test fails.
    table.set(0xE6, OpcodeTable::Form::Otherwise, parsePreyFreeRerolls);
    table.set(0xE7, parsePreyTimeLeft);
    table.set(0xE9, parsePreyRerollPrice);
    table.set(0xEA, parseStoreOfferDescription);
    table.set(0xEC, parseCloseImbuementWindow);
    table.set(0xEF, parseWorldTime);
}

void parseWeaponProficiencyExperience(ProtocolGame&, InputMessage& message)
{
    // Fields go into locals before the callback is raised because C++ does not fix the order in
    // which call arguments are evaluated. Reads written inside the raise call could take the bytes
    // in another order.
    const uint16_t itemId = message.getU16();
    const uint32_t experience = message.getU32();
    const bool flag = message.getU8() != 0;
    GameCallbacks::raise("onWeaponProficiencyExperience", itemId, experience, flag);
}

void parseInspectionState(ProtocolGame&, InputMessage& message)
{
    const uint32_t first = message.getU32();
    const uint8_t second = message.getU8();
    GameCallbacks::raise("onInspectionState", first, second);
}

// With no fields to read, the message is left untouched: the next byte in the buffer already
// belongs to the following message, as its opcode.
void parseCloseNpcTrade(ProtocolGame&, InputMessage&)
{
    GameCallbacks::raise("onCloseNpcTrade");
}

void parseCloseTrade(ProtocolGame&, InputMessage&)
{
    GameCallbacks::raise("onCloseTrade");
}

void parseCloseForgeWindows(ProtocolGame&, InputMessage&)
{
    GameCallbacks::raise("onCloseForgeCloseWindows");
}

void parseSpellCooldown(ProtocolGame&, InputMessage& message)
{
    // The width must match the session, or the duration after it shifts. The bytes 05 00 E8 03 00
    // 00 are spell 5 for 1000 ms with the wide id; read with a one-byte id they would give spell 5
    // for 256000 ms and leave a byte over.
    const uint16_t spellId = g_game.getFeature(Zmb::GameWideSpellIds) ? message.getU16() : message.getU8();
    const uint32_t milliseconds = message.getU32();
    GameCallbacks::raise("onSpellCooldown", spellId, milliseconds);
}

void parseSpellGroupCooldown(ProtocolGame&, InputMessage& message)
{
    // The group is one byte whatever the features; only the spell id of the message above changes
    // its width.
    const uint8_t group = message.getU8();
    const uint32_t milliseconds = message.getU32();
    GameCallbacks::raise("onSpellGroupCooldown", group, milliseconds);
}

void parseMultiUseCooldown(ProtocolGame&, InputMessage& message)
{
    const uint32_t milliseconds = message.getU32();
    GameCallbacks::raise("onMultiUseCooldown", milliseconds);
}

void parseRuleViolationChannel(ProtocolGame&, InputMessage& message)
{
    const uint16_t channelId = message.getU16();
    GameCallbacks::raise("onRuleViolationChannel", channelId);
}

// From client version 1200 the message names two positions, which the
// client has no use for.
void parseRuleViolationRemove(ProtocolGame&, InputMessage& message)
{
    if (g_game.getClientVersion() >= kRuleViolationPositionsVersion) {
        // Read only to move past them. Left unread, their bytes would be taken for the next
        // opcode.
        ThingReader::getPosition(message);
        ThingReader::getPosition(message);
        return;
    }
    const std::string name = message.getString();
    GameCallbacks::raise("onRuleViolationRemove", name);
}

void parseRuleViolationCancel(ProtocolGame&, InputMessage& message)
{
    const std::string name = message.getString();
    GameCallbacks::raise("onRuleViolationCancel", name);
}

void parseOpenOwnPrivateChannel(ProtocolGame&, InputMessage& message)
{
    const uint16_t channelId = message.getU16();
    const std::string name = message.getString();
    GameCallbacks::raise("onOpenOwnPrivateChannel", channelId, name);
}

void parseCloseChannel(ProtocolGame&, InputMessage& message)
{
    const uint16_t channelId = message.getU16();
    GameCallbacks::raise("onCloseChannel", channelId);
}

void parseSupplyTracker(ProtocolGame&, InputMessage& message)
{
    const uint16_t itemId = message.getU16();
    GameCallbacks::raise("onSupplyTracker", itemId);
}

void parseTutorialHint(ProtocolGame&, InputMessage& message)
{
    const uint8_t hintId = message.getU8();
    GameCallbacks::raise("onTutorialHint", hintId);
}

void parseDailyRewardCollectionState(ProtocolGame&, InputMessage& message)
{
    const uint8_t state = message.getU8();
    GameCallbacks::raise("onDailyRewardCollectionState", state);
}

// The scripts take the text first, though the type comes first.
void parseStoreError(ProtocolGame&, InputMessage& message)
{
    const uint8_t errorType = message.getU8();
    const std::string text = message.getString();
    GameCallbacks::raise("onParseStoreError", text, errorType);
}

// The feature is not tested here because the table has already done so; called for the other form,
// this would read the wrong layout.
void parsePreyFreeRerolls(ProtocolGame&, InputMessage& message)
{
    const uint8_t slot = message.getU8();
    const uint16_t value = message.getU16();
    GameCallbacks::raise("onPreyFreeRerolls", slot, value);
}

void parsePreyTimeLeft(ProtocolGame&, InputMessage& message)
{
    // The time is handed over as received, without a conversion, and no countdown is kept here.
    const uint8_t slot = message.getU8();
    const uint16_t timeLeft = message.getU16();
    GameCallbacks::raise("onPreyTimeLeft", slot, timeLeft);
}

void parsePreyRerollPrice(ProtocolGame&, InputMessage& message)
{
    const uint32_t price = message.getU32();
    // The zeros stand in below version 1230, so the scripts get three arguments whatever the
    // version.
    uint8_t first = 0;
    uint8_t second = 0;
    if (g_game.getProtocolVersion() >= kPreyRerollDetailsVersion) {
        first = message.getU8();
        second = message.getU8();
        // These ten bytes are dropped but must be read: from 1230 on the message has 16 bytes
        // after the opcode, against 4 before.
        message.getU32();
        message.getU32();
        message.getU8();
        message.getU8();
    }
    GameCallbacks::raise("onPreyRerollPrice", price, first, second);
}

void parseStoreOfferDescription(ProtocolGame&, InputMessage& message)
{
    const uint32_t offerId = message.getU32();
    const std::string description = message.getString();
    GameCallbacks::raise("onParseStoreOfferDescriptions", offerId, description);
}

void parseCloseImbuementWindow(ProtocolGame&, InputMessage&)
{
    GameCallbacks::raise("onCloseImbuementWindow");
}

void parseWorldTime(ProtocolGame&, InputMessage& message)
{
    // Neither value is checked against a range; the scripts receive the bytes as they came.
    const uint8_t hour = message.getU8();
    const uint8_t minute = message.getU8();
    GameCallbacks::raise("onChangeWorldTime", hour, minute);
}

}
