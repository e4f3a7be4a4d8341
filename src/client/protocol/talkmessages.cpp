/*
 * Reads the chat and text messages of the server and hands their contents to Lua through
 * GameCallbacks::raise. registerIn ties six opcodes to the parse functions, which read the fields
 * strictly in message order, since a field skipped or read at the wrong width shifts what follows.
 * For talks and text messages the server's mode byte is first translated to the client's mode, and
 * a table of modes then tells which fields stand before the text. A refused mode throws before any
 * callback is raised, because the layout after it is unknown.
 */
#include "talkmessages.h"

#include "gamecallbacks.h"
#include "opcodetable.h"
#include "thingreader.h"

#include <client/game/game.h>
#include <client/map/map.h>
#include <client/things/animatedtext.h>
#include <client/version/messagemodes.h>
#include <framework/core/exception.h>
#include <framework/core/logger.h>
#include <framework/core/position.h>
#include <framework/lua/luacontainercasts.h>
#include <framework/net/inputmessage.h>

#include <fmt/format.h>

#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

// What follows the mode byte of a talk, by the client's mode.
enum class TalkFields : uint8_t {
    Position,
    Channel,
    DroppedValue,
    Nothing,
    Refused,
};

// Takes the translated client mode, not the server's byte. A mode that is not listed is refused,
// so a new talk mode must be added here before parseTalk accepts it.
TalkFields talkFieldsOf(uint8_t mode)
{
    switch (mode) {
    case 1:
    case 2:
    case 3:
    case 9:
    case 11:
    case 34:
    case 35:
    case 43:
    case 44:
    case 51:
    case 56: return TalkFields::Position;
    case 6:
    case 7:
    case 8:
    case 13: return TalkFields::Channel;
    case 47: return TalkFields::DroppedValue;
    case 4:
    case 5:
    case 10:
    case 12:
    case 14:
    case 48:
    case 49: return TalkFields::Nothing;
    default: return TalkFields::Refused;
    }
}

// What follows the mode byte of a text message, by the client's mode.
enum class TextFields : uint8_t {
    Channel,
    TwoValues,
    Value,
    WideValue,
    TextAlone,
    Refused,
};

// Unlike talkFieldsOf, an unlisted mode is accepted here and taken to have no fields before its
// text; kInvalid alone is refused. The two tables are independent: mode 21 is refused in a talk,
// but has a position and two values in a text message.
TextFields textFieldsOf(uint8_t mode)
{
    switch (mode) {
    case 6:
    case 31:
    case 32:
    case 33: return TextFields::Channel;
    case 21:
    case 22:
    case 25: return TextFields::TwoValues;
    case 23:
    case 26:
    case 41: return TextFields::Value;
    case 24:
    case 27: return TextFields::WideValue;
    case MessageModes::kInvalid: return TextFields::Refused;
    default: return TextFields::TextAlone;
    }
}

// From this client version the wide values are 64-bit.
constexpr uint16_t kWideValueVersion = 1332;
// From this client version a talk with a statement id has one more byte.
constexpr uint16_t kStatementByteVersion = 1281;

// The rising numbers of a text message, placed once the message is read.
struct Numbers
{
    // Shared by the texts below, so both numbers of a two-value message appear at the same place.
    Position position;
    std::vector<AnimatedTextPtr> texts;

    void add(uint64_t value, uint8_t colour) { texts.push_back(std::make_shared<AnimatedText>(std::to_string(value), colour)); }
};

// The colour is read even when the value is 0, because its byte is in the message either way.
// Value 0 with colour 5 uses up five bytes and shows nothing.
void readValuePair(InputMessage& message, Numbers& numbers)
{
    const uint32_t value = message.getU32();
    const uint8_t colour = message.getU8();
    if (value != 0)
        numbers.add(value, colour);
}

// Shows a value of 0 as well, unlike readValuePair.
void readValue(InputMessage& message, Numbers& numbers, bool wide)
{
    // The value is read in a statement of its own, before the colour: C++ does not fix the order
    // in which arguments are evaluated, so two reads inside one call could swap.
    const uint64_t value = wide ? message.getU64() : message.getU32();
    numbers.add(value, message.getU8());
}

// The fields of a text message's mode, up to and with its text; none when
// the mode has no fields and the text follows alone.
std::optional<std::string> readTextFields(InputMessage& message, uint8_t serverByte, uint8_t mode, Numbers& numbers)
{
    switch (textFieldsOf(mode)) {
    // The 16-bit field is read to reach the text and then dropped; onTextMessage does not get it.
    case TextFields::Channel: message.getU16(); break;
    case TextFields::TwoValues:
        numbers.position = ThingReader::getPosition(message);
        readValuePair(message, numbers);
        readValuePair(message, numbers);
        break;
    case TextFields::Value:
        numbers.position = ThingReader::getPosition(message);
        readValue(message, numbers, false);
        break;
    case TextFields::WideValue:
        numbers.position = ThingReader::getPosition(message);
        // Below version 1332 this reads 32 bits, the same layout as TextFields::Value.
        readValue(message, numbers, g_game.getClientVersion() >= kWideValueVersion);
        break;
    case TextFields::TextAlone: return std::nullopt;
    // The mode is kInvalid whenever this is reached, so the error names the server's byte, which
    // tells more.
    case TextFields::Refused: throw stdext::exception(fmt::format("ProtocolGame::parseTextMessage: unknown message mode {}", serverByte));
    }
    return message.getString();
}

}

namespace TalkMessages {

void registerIn(OpcodeTable& table)
{
    table.set(0xAA, parseTalk);
    table.set(0xAB, parseChannelList);
    table.set(0xAC, parseOpenChannel);
    table.set(0xAD, parseOpenPrivateChannel);
    table.set(0xB4, parseTextMessage);
    table.set(0xF3, parseChannelEvent);
}

void parseTalk(ProtocolGame&, InputMessage& message)
{
    // An id of 0 stands both for a missing feature and for a 0 that was sent; the test below
    // treats them alike.
    const uint32_t statementId = g_game.getFeature(Zmb::GameMessageStatements) ? message.getU32() : 0;
    const std::string name = g_game.formatCreatureName(message.getString());
    // At version 1281 a talk with statement id 7 has the extra byte and one with id 0 does not.
    // Reading it for id 0 would take the first byte of the level or the mode.
    if (statementId != 0 && g_game.getClientVersion() >= kStatementByteVersion)
        message.getU8();
    const uint16_t level = g_game.getFeature(Zmb::GameMessageLevel) ? message.getU16() : 0;
    const uint8_t serverByte = message.getU8();
    const uint8_t mode = translateMessageModeFromServer(serverByte);
    // The position and the channel id keep these defaults in modes without such a field, and
    // onTalk gets them all the same. A script must go by the mode to know whether they mean
    // anything.
    Position position;
    uint16_t channelId = 0;
    switch (talkFieldsOf(mode)) {
    case TalkFields::Position: position = ThingReader::getPosition(message); break;
    case TalkFields::Channel: channelId = message.getU16(); break;
    case TalkFields::DroppedValue: message.getU32(); break;
    case TalkFields::Nothing: break;
    case TalkFields::Refused: throw stdext::exception(fmt::format("ProtocolGame::parseTalk: unknown message mode {}", serverByte));
    }
    const std::string text = message.getString();
    GameCallbacks::raise("onTalk", name, level, mode, text, channelId, position);
}

void parseChannelList(ProtocolGame&, InputMessage& message)
{
    const uint8_t count = message.getU8();
    std::vector<std::tuple<uint16_t, std::string>> channels;
    channels.reserve(count);
    for (uint8_t entry = 0; entry < count; ++entry) {
        // The id is read before the emplace_back call, as the order of two reads among its
        // arguments would not be fixed.
        const uint16_t id = message.getU16();
        channels.emplace_back(id, message.getString());
    }
    GameCallbacks::raise("onChannelList", channels);
}

void parseOpenChannel(ProtocolGame&, InputMessage& message)
{
    const uint16_t id = message.getU16();
    const std::string name = message.getString();
    if (g_game.getFeature(Zmb::GameChannelPlayerList)) {
        // The players in the channel, then the invited ones.
        for (int list = 0; list < 2; ++list) {
            // The names are read and dropped, and onOpenChannel gets the id and the channel's name
            // alone. A count of 0 is fine: the next list, or the end, follows at once.
            const uint16_t count = message.getU16();
            for (uint16_t entry = 0; entry < count; ++entry)
                message.getString();
        }
    }
    GameCallbacks::raise("onOpenChannel", id, name);
}

void parseOpenPrivateChannel(ProtocolGame&, InputMessage& message)
{
    // The name of a private channel is formatted as a creature name, like the speaker's in
    // parseTalk; parseOpenChannel passes its channel name on as it was sent.
    const std::string name = g_game.formatCreatureName(message.getString());
    GameCallbacks::raise("onOpenPrivateChannel", name);
}

void parseChannelEvent(ProtocolGame&, InputMessage& message)
{
    const uint16_t id = message.getU16();
    const std::string name = message.getString();
    const uint8_t kind = message.getU8();
    GameCallbacks::raise("onChannelEvent", id, name, kind);
}

void parseTextMessage(ProtocolGame&, InputMessage& message)
{
    const uint8_t serverByte = message.getU8();
    const uint8_t mode = translateMessageModeFromServer(serverByte);
    g_logger.debug("[ProtocolGame::parseTextMessage] code: {}, mode: {}", serverByte, mode);
    Numbers numbers;
    // NOTE: read once, empty or not: an empty text of a mode with fields
    // is the text, not a sign that another string follows.
    std::optional<std::string> text = readTextFields(message, serverByte, mode, numbers);
    // Reached without a text for the TextAlone modes, whose string is still unread. After this the
    // optional holds a value, which the dereference at the end relies on.
    if (!text)
        text = message.getString();
    // In modes without numbers the list is empty, so the default position is never used. The
    // numbers are on the map before onTextMessage runs.
    for (const AnimatedTextPtr& number : numbers.texts)
        g_map.addAnimatedText(number, numbers.position);
    GameCallbacks::raise("onTextMessage", mode, *text);
}

}
