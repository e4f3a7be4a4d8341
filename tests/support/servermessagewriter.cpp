/*
 * Builds the bytes of a game server's messages in the layout that one client profile expects.
 * Message methods append an opcode and fields to m_buffer through the small field writers and
 * return the writer, so calls chain in wire order; take hands the bytes over and empties the
 * buffer. The profile's client version, protocol version and features decide which fields go out
 * and how wide they are. Because nothing in the bytes names a field, a moved or missing call
 * shifts all that follows it. Counts and ids are cast to their field's width, so callers must keep
 * them in range.
 */
#include "servermessagewriter.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

// Equal to the next constant today but used for another rule: this one adds a byte to challenge,
// the next one drops the size word in takeFirstMessage.
constexpr uint16_t kChallengeExtraByteVersion = 1405;
constexpr uint16_t kNewFramingVersion = 1405;

// An opcode is the first byte of a message. The same value can appear in a later enum of this file
// with another meaning, such as 0x3D, 0x86 and 0x87, so an opcode identifies a message only
// together with the profile.
enum ServerOpcode : uint8_t {
    EnterGameMessage = 0x0F,
    LoginAnswerMessage = 0x17,
    Challenge = 0x1F,
    AttachEffectMessage = 0x34,
    CreatureShaderMessage = 0x36,
    MapShaderMessage = 0x37,
    AttachPaperdollMessage = 0x3C,
    DetachPaperdollMessage = 0x3D,
    MagicEffectMessage = 0x83,
    RemoveEffectOrTextMessage = 0x84,
    DistanceMissileMessage = 0x85,
    DetachEffectMessage = 0x35,
    CreatureTypingMessage = 0x38,
    CreatureMoveMessage = 0x6D,
    CreatureMarkMessage = 0x86,
    TrappersMessage = 0x87,
    CreatureDataMessage = 0x8B,
    CreatureHealthMessage = 0x8C,
    CreatureLightMessage = 0x8D,
    CreatureOutfitMessage = 0x8E,
    CreatureSpeedMessage = 0x8F,
    CreatureSkullMessage = 0x90,
    CreatureShieldMessage = 0x91,
    CreatureUnpassMessage = 0x92,
    CreaturesMarkMessage = 0x93,
    PlayerHelpersMessage = 0x94,
    CreatureTypeMessage = 0x95,
};

// The forms of a creature in a thing's place, and a creature by its id in
// a map reference.
constexpr uint16_t kNewCreatureForm = 0x61;
// Used for a creature already sent: knownCreature leaves out the id to remove, the name and the
// leading kind that newCreature writes.
constexpr uint16_t kKnownCreatureForm = 0x62;
// Followed by just the id and the direction, and from client version 953 the unpassable flag.
constexpr uint16_t kCreatureTurnForm = 0x63;
// Stands where a position's x would be, so a real x must not have this value.
constexpr uint16_t kCreatureByIdReference = 0xFFFF;
// From client version 1281 this kind is followed by the id of the creature's master.
constexpr uint8_t kOwnSummonKind = 3;
// Also the kind assumed for a creature when the profile has no marks, which makes the vocation
// byte follow from client version 1281.
constexpr uint8_t kPlayerKind = 0;
// From this client version the forge's messages take 0x86 and 0x87.
constexpr uint16_t kForgeOpcodesVersion = 1281;

// The effect list's entry kinds.
enum ListedEffectKind : uint8_t {
    // Written alone by effectListEnd. It closes the list and has no fields of its own.
    ListEnd = 0,
    ListedMagicEffect = 3,
    ListedMissileFromPosition = 4,
    ListedMissileToPosition = 5,
    ListedSound = 6,
    ListedSecondarySound = 7,
};

// Compared with the profile's protocol version, while the next constant is compared with the
// client version. The two can differ in one profile, so they are not interchangeable.
constexpr uint16_t kEffectListProtocolVersion = 1203;
constexpr uint16_t kEffectRemovalClientVersion = 1320;

// Refuses a message that the profile has no layout for and names the form in the exception.
// Callers that check first leave the buffer as it was; marketBrowse and imbuingWindowOfKind have
// already written their opcode by then.
void requireForm(bool spoken, const char* form)
{
    if (!spoken)
        throw std::logic_error(std::string("the profile does not speak ") + form);
}

// Writes the low bytes first. The value 0x1234 with width 2 becomes 0x34, 0x12. Bits above the
// width are dropped, and the shift binds tighter than the mask, so each turn takes one byte.
void appendServerField(std::string& buffer, uint64_t value, int width)
{
    for (int i = 0; i < width; ++i)
        buffer += static_cast<char>(value >> (8 * i) & 0xFF);
}

}

// This and the three wider writers are the base of the other methods. They return the writer so
// that fields can be chained in the order of the wire.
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

// A 16-bit byte count goes before the text, with no terminator. The text must stay within 65535
// bytes, because the count is cast while the bytes are appended whole. An empty text is two zero
// bytes.
ServerMessageWriter& ServerMessageWriter::string(std::string_view text)
{
    u16(static_cast<uint16_t>(text.size()));
    return raw(text);
}

// Appends bytes without a length, for content whose size the caller has already written or that
// has a fixed size.
ServerMessageWriter& ServerMessageWriter::raw(std::string_view bytes)
{
    m_buffer += bytes;
    return *this;
}

// Writes the precision, then the value scaled by that power of ten and moved up by a bias, so that
// negative values fit an unsigned field. With precision 2, 1.25 becomes 125 and goes out as
// 0x8000007C; -1 becomes -100 and goes out as 0x7FFFFF9B.
ServerMessageWriter& ServerMessageWriter::decimal(double value, uint8_t precision)
{
    constexpr int64_t kBias = 0x7FFFFFFF;
    // The sum is made in 64 bits, since adding the bias to a positive 32-bit value would overflow
    // a signed int. Rounding keeps a product such as 124.99999 from losing a unit.
    const auto scaled = static_cast<int64_t>(std::llround(value * std::pow(10.0, precision)));
    return u8(precision).u32(static_cast<uint32_t>(scaled + kBias));
}

// The features and version steps here are independent of one another, so a profile can have some
// optional fields without the ones before them.
ServerMessageWriter& ServerMessageWriter::loginAnswer(const LoginAnswer& answer)
{
    u8(LoginAnswerMessage).u32(answer.playerId).u16(answer.serverBeat);
    if (m_profile.has(Zmb::GameNewSpeedLaw))
        decimal(answer.speedA, 2).decimal(answer.speedB, 2).decimal(answer.speedC, 2);
    // This feature marks an absence: the flag is written for profiles that lack it.
    if (!m_profile.has(Zmb::GameNoBugReportFlag))
        u8(answer.canReportBugs ? 1 : 0);
    // Two separate zero bytes with their own first versions. Client version 1056 gets one of them,
    // and 1058 gets both.
    if (m_profile.clientVersion >= 1054)
        u8(0);
    if (m_profile.clientVersion >= 1058)
        u8(0);
    if (m_profile.has(Zmb::GameIngameStore))
        string(answer.storeText).u16(answer.storeNumber);
    if (m_profile.clientVersion >= 1281) {
        u8(answer.exivaOptions ? 1 : 0);
        // Nested under the version test, so the feature adds no byte to an older client version.
        if (m_profile.has(Zmb::GameExtraSessionFields))
            u8(0);
    }
    return *this;
}

ServerMessageWriter& ServerMessageWriter::enterGame()
{
    return u8(EnterGameMessage);
}

// From client version 1405 a zero byte follows the random byte.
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

// Ends a tile and says how many empty tiles come after it, 0 to 255. The high byte 0xFF marks the
// word; with 3 empty tiles it is 0xFF03, sent as 0x03, 0xFF.
ServerMessageWriter& ServerMessageWriter::tileEnd(uint8_t emptyAfter)
{
    return u16(static_cast<uint16_t>(0xFF00 + emptyAfter));
}

// Covers a run of empty tiles with as few markers as possible. A count of zero or less writes
// nothing.
ServerMessageWriter& ServerMessageWriter::emptyTiles(int count)
{
    constexpr int kMostPerMarker = 256;
    while (count > 0) {
        // A marker stands for one tile plus up to 255 after it, hence 256 at most and the minus
        // one below. A run of 300 gives 0xFFFF for the first 256 tiles and 0xFF2B for the other
        // 44.
        const int covered = std::min(count, kMostPerMarker);
        tileEnd(static_cast<uint8_t>(covered - 1));
        count -= covered;
    }
    return *this;
}

// Talk, channels, text messages, fight modes and the VIP list.

namespace {

using ModeBytes = std::initializer_list<std::pair<uint8_t, uint8_t>>;

// Searches pairs of mode and byte in order and gives the byte of the first match. A mode that is
// not listed has no byte in that protocol version.
std::optional<uint8_t> listedModeByte(ModeBytes bytes, uint8_t mode)
{
    for (const auto& [listed, byte] : bytes) {
        if (listed == mode)
            return byte;
    }
    return std::nullopt;
}

// Modes first to last go as themselves plus the shift.
std::optional<uint8_t> shiftedModeByte(uint8_t mode, int first, int last, int shift)
{
    if (mode < first || mode > last)
        return std::nullopt;
    // With first 11, last 42 and shift 1, mode 11 becomes byte 12 and mode 10 is refused.
    return static_cast<uint8_t>(mode + shift);
}

// What follows the mode byte of a talk, and of a text message, by mode.
enum class TalkLayout : uint8_t {
    // These layouts add a position, a 16-bit channel id, a 32-bit value or nothing between the
    // mode byte and the text.
    Position,
    Channel,
    Value,
    Plain,
};

// Takes the mode as the tests name it, before serverModeByte turns it into a wire byte. Position
// modes are looked up first, then channel modes; of the rest only 47 has a field.
TalkLayout talkLayoutOf(uint8_t mode)
{
    constexpr uint8_t kPositioned[] = {1, 2, 3, 9, 11, 34, 35, 43, 44, 51, 56};
    constexpr uint8_t kInChannel[] = {6, 7, 8, 13};
    if (std::find(std::begin(kPositioned), std::end(kPositioned), mode) != std::end(kPositioned))
        return TalkLayout::Position;
    if (std::find(std::begin(kInChannel), std::end(kInChannel), mode) != std::end(kInChannel))
        return TalkLayout::Channel;
    // Refused modes carry nothing either.
    return mode == 47 ? TalkLayout::Value : TalkLayout::Plain;
}

// The extra fields of a text message, which sit between the mode byte and the text. They follow
// other rules than a talk's, so the two tables are kept apart.
enum class TextLayout : uint8_t {
    Channel,
    // One position, then two values of 32 bits, each with its own colour byte.
    TwoValues,
    Value,
    // Like Value, but 64 bits wide from client version 1332.
    WideValue,
    Plain,
};

// Must be given the mode, not its wire byte. In protocol version 1055 mode 24 is sent as byte 26,
// and looking up 26 here would pick Value instead of WideValue.
TextLayout textLayoutOf(uint8_t mode)
{
    switch (mode) {
    case 6:
    case 31:
    case 32:
    case 33: return TextLayout::Channel;
    case 21:
    case 22:
    case 25: return TextLayout::TwoValues;
    case 23:
    case 26:
    case 41: return TextLayout::Value;
    case 24:
    case 27: return TextLayout::WideValue;
    default: return TextLayout::Plain;
    }
}

// From this client version a talk with a statement id other than 0 has a zero byte after the name.
constexpr uint16_t kTalkStatementByteVersion = 1281;
// Below this client version a WideValue message sends its value in 32 bits.
constexpr uint16_t kWideTextValueVersion = 1332;

enum TalkOpcode : uint8_t {
    FightModesMessage = 0xA7,
    TalkMessage = 0xAA,
    ChannelListMessage = 0xAB,
    OpenChannelMessage = 0xAC,
    OpenPrivateChannelMessage = 0xAD,
    ServerTextMessage = 0xB4,
    VipAddMessage = 0xD2,
    VipStateMessage = 0xD3,
    // Two messages share this opcode: vipGroups puts a list of groups after it, and vipLogout a
    // player's id.
    VipGroupsMessage = 0xD4,
    ChannelEventMessage = 0xF3,
};

}

// Maps a mode to its byte in one protocol version, or to nothing when that version has no such
// mode. The version tests go upwards and return, so each one relies on those before it: the second
// covers 840 to 860, the third 861 to 899.
std::optional<uint8_t> ServerMessageWriter::serverModeByte(uint16_t protocolVersion, uint8_t mode)
{
    // No table reaches below protocol version 740 or beyond mode 56.
    if (protocolVersion < 740 || mode >= 57)
        return std::nullopt;
    // Several modes can share a byte, as 4 and 5 do here, so the mode cannot always be told from
    // the byte.
    if (protocolVersion < 840)
        return listedModeByte(
            {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 4}, {7, 5}, {8, 12}, {12, 9}, {13, 10}, {14, 11}, {15, 11}, {16, 20}, {17, 18},
                {18, 19}, {19, 23}, {20, 22}, {28, 21}, {43, 17}, {44, 16}, {45, 25}, {46, 24}, {47, 6}, {48, 7}, {49, 8}},
            mode);
    // The bound is inclusive, unlike its neighbours: version 860 still uses this table and 861 the
    // next one.
    if (protocolVersion <= 860)
        return listedModeByte({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 6}, {5, 6}, {6, 8}, {7, 7}, {8, 15}, {11, 4}, {12, 12}, {13, 13},
                                  {14, 14}, {15, 14}, {16, 23}, {17, 21}, {18, 22}, {19, 26}, {20, 25}, {28, 24}, {29, 28}, {43, 20},
                                  {44, 19}, {45, 18}, {46, 27}, {47, 9}, {48, 10}, {49, 11}, {51, 5}},
            mode);
    if (protocolVersion < 900)
        return listedModeByte(
            {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 6}, {5, 6}, {6, 8}, {7, 7}, {8, 12}, {10, 5}, {11, 4}, {12, 9}, {13, 10}, {14, 11},
                {15, 11}, {16, 17}, {17, 15}, {18, 16}, {19, 20}, {20, 19}, {28, 18}, {29, 28}, {43, 14}, {44, 13}, {45, 22}, {46, 21}},
            mode);
    // From 900 to 1035 modes 0 to 42 are sent unchanged, and higher ones have no byte.
    if (protocolVersion <= 1035)
        return shiftedModeByte(mode, 0, 42, 0);
    // From 1036 to 1040 modes 11 to 42 move up by one, so no mode uses byte 11.
    if (protocolVersion <= 1040)
        return mode <= 10 ? mode : shiftedModeByte(mode, 11, 42, 1);
    if (protocolVersion <= 1054) {
        if (mode <= 9)
            return mode;
        // From 1041 to 1054 the shift starts at mode 10, and the byte 10 that this frees goes to
        // mode 51. Modes 38 to 40 leave the run and have bytes of their own.
        return mode <= 37 ? shiftedModeByte(mode, 10, 37, 1) : listedModeByte({{38, 49}, {39, 40}, {40, 41}, {51, 10}}, mode);
    }
    // From 1055 on two bytes are freed: 10 for mode 51 and 20 for mode 50. So mode 9 stays 9, mode
    // 10 becomes 11, mode 18 becomes 19 and mode 19 becomes 21.
    if (mode <= 9)
        return mode;
    if (mode <= 18)
        return static_cast<uint8_t>(mode + 1);
    if (mode <= 42)
        return static_cast<uint8_t>(mode + 2);
    // Modes 43 to 49 are not listed, so they are refused in these versions.
    return listedModeByte({{50, 20}, {51, 10}, {52, 48}, {53, 49}, {54, 50}, {55, 51}, {56, 52}}, mode);
}

// Turns a mode without a byte into an exception, so that a test cannot send a mode its protocol
// version lacks. Callers that give a serverByte do not come through here.
uint8_t ServerMessageWriter::modeByte(uint8_t mode) const
{
    const std::optional<uint8_t> byte = serverModeByte(m_profile.protocolVersion, mode);
    if (!byte)
        throw std::invalid_argument(
            "protocol version " + std::to_string(m_profile.protocolVersion) + " has no message mode " + std::to_string(mode));
    return *byte;
}

ServerMessageWriter& ServerMessageWriter::mapPosition(const MapPosition& at)
{
    return position(at.x, at.y, at.z);
}

// The optional fields come in a fixed order: statement id, name, the byte tied to the id, level,
// mode, the mode's own field and the text.
ServerMessageWriter& ServerMessageWriter::talk(const Talk& talk)
{
    // Without feature 45 there is no statement id, so no byte for it.
    const uint32_t statementId = m_profile.has(Zmb::GameMessageStatements) ? talk.statementId : 0;
    u8(TalkMessage);
    if (m_profile.has(Zmb::GameMessageStatements))
        u32(statementId);
    string(talk.name);
    // Tests the id as sent. An id of 0, given or forced by the missing feature, has no byte after
    // it.
    if (statementId != 0 && m_profile.clientVersion >= kTalkStatementByteVersion)
        u8(0);
    if (m_profile.has(Zmb::GameMessageLevel))
        u16(talk.level);
    // A byte given by the test is sent as it is, with no lookup and no field of its own before the
    // text. This allows bytes that no mode maps to.
    if (talk.serverByte)
        return u8(*talk.serverByte).string(talk.text);
    u8(modeByte(talk.mode));
    // The layout depends on the mode and not on the byte just written, which differs between
    // protocol versions.
    switch (talkLayoutOf(talk.mode)) {
    case TalkLayout::Position: mapPosition(talk.position); break;
    case TalkLayout::Channel: u16(talk.channelId); break;
    // The Talk has no part in this value: mode 47 sends the same 32 bits before its text each
    // time.
    case TalkLayout::Value: u32(0xDEADBEEF); break;
    case TalkLayout::Plain: break;
    }
    return string(talk.text);
}

// The count is one byte, so a list must not exceed 255 channels.
ServerMessageWriter& ServerMessageWriter::channelList(const std::vector<std::pair<uint16_t, std::string>>& channels)
{
    u8(ChannelListMessage).u8(static_cast<uint8_t>(channels.size()));
    for (const auto& [id, name] : channels)
        u16(id).string(name);
    return *this;
}

// Without the player list feature the message ends after the name, and the two lists are ignored.
ServerMessageWriter& ServerMessageWriter::openChannel(
    uint16_t id, std::string_view name, const std::vector<std::string>& players, const std::vector<std::string>& invited)
{
    u8(OpenChannelMessage).u16(id).string(name);
    if (!m_profile.has(Zmb::GameChannelPlayerList))
        return *this;
    // Players come first, then the invited. Both counts are sent even for empty lists, so an empty
    // pair adds four zero bytes.
    for (const std::vector<std::string>* names : {&players, &invited}) {
        u16(static_cast<uint16_t>(names->size()));
        for (const std::string& player : *names)
            string(player);
    }
    return *this;
}

ServerMessageWriter& ServerMessageWriter::openPrivateChannel(std::string_view name)
{
    return u8(OpenPrivateChannelMessage).string(name);
}

ServerMessageWriter& ServerMessageWriter::channelEvent(uint16_t id, std::string_view name, uint8_t kind)
{
    return u8(ChannelEventMessage).u16(id).string(name).u8(kind);
}

// Writes the mode byte, the fields its layout asks for and the text.
ServerMessageWriter& ServerMessageWriter::textMessage(const TextMessage& message)
{
    u8(ServerTextMessage);
    // Unlike a talk, a message with a given byte ends right there, with no fields and no text.
    if (message.serverByte)
        return u8(*message.serverByte);
    u8(modeByte(message.mode));
    // Picks the layout by mode, while the byte already sent came from modeByte. The values
    // narrower than the member keep its low 32 bits.
    switch (textLayoutOf(message.mode)) {
    case TextLayout::Channel: u16(message.channelId); break;
    case TextLayout::TwoValues:
        // The first value belongs to the position; the second follows with its colour and has no
        // position of its own.
        mapPosition(message.position).u32(static_cast<uint32_t>(message.value)).u8(message.colour);
        u32(message.secondValue).u8(message.secondColour);
        break;
    case TextLayout::Value: mapPosition(message.position).u32(static_cast<uint32_t>(message.value)).u8(message.colour); break;
    case TextLayout::WideValue:
        mapPosition(message.position);
        // Just the width changes at client version 1332. The position before and the colour after
        // stay in place.
        if (m_profile.clientVersion >= kWideTextValueVersion)
            u64(message.value);
        else
            u32(static_cast<uint32_t>(message.value));
        u8(message.colour);
        break;
    case TextLayout::Plain: break;
    }
    return string(message.text);
}

// The fourth mode is dropped when the profile has no PVP mode, and the message is one byte
// shorter.
ServerMessageWriter& ServerMessageWriter::fightModes(uint8_t fightMode, uint8_t chaseMode, uint8_t safeFight, uint8_t pvpMode)
{
    u8(FightModesMessage).u8(fightMode).u8(chaseMode).u8(safeFight);
    return m_profile.has(Zmb::GamePVPMode) ? u8(pvpMode) : *this;
}

// Shared by vipAdd and vipState, which put the status on different sides of it.
ServerMessageWriter& ServerMessageWriter::vipDetails(const Vip& vip)
{
    if (m_profile.has(Zmb::GameAdditionalVipInfo))
        string(vip.description).u32(vip.iconId).u8(vip.notifyLogin ? 1 : 0);
    return *this;
}

// Writes nothing without the groups feature; with it a contact in no group still sends a count of
// 0.
ServerMessageWriter& ServerMessageWriter::vipGroupIds(const Vip& vip)
{
    if (!m_profile.has(Zmb::GameVipGroups))
        return *this;
    u8(static_cast<uint8_t>(vip.groupIds.size()));
    for (const uint8_t id : vip.groupIds)
        u8(id);
    return *this;
}

// The status comes after the details here and is part of the message in every profile.
ServerMessageWriter& ServerMessageWriter::vipAdd(const Vip& vip)
{
    u8(VipAddMessage).u32(vip.playerId).string(vip.name);
    return vipDetails(vip).u8(vip.status).vipGroupIds(vip);
}

// Here the status comes before the details, and it is sent only with the login-pending feature.
ServerMessageWriter& ServerMessageWriter::vipState(const Vip& vip)
{
    u8(VipStateMessage).u32(vip.playerId);
    if (m_profile.has(Zmb::GameLoginPending))
        u8(vip.status);
    return vipDetails(vip).vipGroupIds(vip);
}

// The number of groups left is the last byte, after the list.
ServerMessageWriter& ServerMessageWriter::vipGroups(const std::vector<VipGroup>& groups, uint8_t groupsLeft)
{
    u8(VipGroupsMessage).u8(static_cast<uint8_t>(groups.size()));
    for (const VipGroup& group : groups)
        u8(group.id).string(group.name).u8(group.editable ? 1 : 0);
    return u8(groupsLeft);
}

// Uses the opcode of vipGroups with an id for a body, so the profile must be one whose reader
// expects that form.
ServerMessageWriter& ServerMessageWriter::vipLogout(uint32_t playerId)
{
    return u8(VipGroupsMessage).u32(playerId);
}

// Effects, missiles, animated texts and decorations.

ServerMessageWriter& ServerMessageWriter::magicEffect(const Position& position, uint16_t id)
{
    // From protocol version 1203 the same opcode opens an effect list, so a single effect there
    // would be read as list entries.
    requireForm(m_profile.protocolVersion < kEffectListProtocolVersion, "the single magic effect");
    u8(MagicEffectMessage).position(position);
    // The width of this id has its own feature. effectId, used in the list, looks at another one.
    return m_profile.has(Zmb::GameWideMagicEffectIds) ? u16(id) : u8(static_cast<uint8_t>(id));
}

// Writes the start of a list. The caller adds entries with the listed methods and must close it
// with effectListEnd.
ServerMessageWriter& ServerMessageWriter::effectList(const Position& position)
{
    requireForm(m_profile.protocolVersion >= kEffectListProtocolVersion, "the effect list");
    return u8(MagicEffectMessage).position(position);
}

// The source byte goes last and depends on the effect source feature, as it does for listed
// missiles.
ServerMessageWriter& ServerMessageWriter::listedEffect(uint16_t id, uint8_t sourceKind)
{
    u8(ListedMagicEffect).effectId(id);
    return m_profile.has(Zmb::GameEffectSource) ? u8(sourceKind) : *this;
}

// Shares its layout with listedMissileTo; the kind byte alone tells which end of the flight the
// list's position is.
ServerMessageWriter& ServerMessageWriter::listedMissileFrom(uint16_t id, int8_t dx, int8_t dy, uint8_t sourceKind)
{
    return listedMissile(ListedMissileFromPosition, id, dx, dy, sourceKind);
}

ServerMessageWriter& ServerMessageWriter::listedMissileTo(uint16_t id, int8_t dx, int8_t dy, uint8_t sourceKind)
{
    return listedMissile(ListedMissileToPosition, id, dx, dy, sourceKind);
}

// The offsets are signed and are sent as their two's complement byte, so -1 goes out as 0xFF.
ServerMessageWriter& ServerMessageWriter::listedMissile(uint8_t kind, uint16_t id, int8_t dx, int8_t dy, uint8_t sourceKind)
{
    u8(kind).effectId(id).u8(static_cast<uint8_t>(dx)).u8(static_cast<uint8_t>(dy));
    return m_profile.has(Zmb::GameEffectSource) ? u8(sourceKind) : *this;
}

// Sound entries have no feature fields, and the sound id has 16 bits in every profile.
ServerMessageWriter& ServerMessageWriter::listedSound(uint8_t source, uint16_t soundId)
{
    return u8(ListedSound).u8(source).u16(soundId);
}

// Has one byte more than listedSound, before the source.
ServerMessageWriter& ServerMessageWriter::listedSecondarySound(uint8_t first, uint8_t source, uint16_t soundId)
{
    return u8(ListedSecondarySound).u8(first).u8(source).u16(soundId);
}

// Writes a kind with a single byte after it and does not compare the kind with the known ones. A
// kind of 0 would be the list's end.
ServerMessageWriter& ServerMessageWriter::listedOther(uint8_t kind, uint8_t byte)
{
    return u8(kind).u8(byte);
}

ServerMessageWriter& ServerMessageWriter::effectListEnd()
{
    return u8(ListEnd);
}

// Shares opcode 0x84 with animatedText. The two checks split the client versions at 1320, so one
// profile accepts just one of the two.
ServerMessageWriter& ServerMessageWriter::removeMagicEffect(const Position& position, uint16_t id)
{
    requireForm(m_profile.clientVersion >= kEffectRemovalClientVersion, "the effect removal");
    return u8(RemoveEffectOrTextMessage).position(position).effectId(id);
}

// Valid below client version 1320, where 0x84 still means a text at a position.
ServerMessageWriter& ServerMessageWriter::animatedText(const Position& position, uint8_t colour, std::string_view text)
{
    requireForm(m_profile.clientVersion < kEffectRemovalClientVersion, "the animated text");
    return u8(RemoveEffectOrTextMessage).position(position).u8(colour).string(text);
}

// Refused for profiles with the missile notice feature. The check comes before the opcode, so a
// refusal leaves the buffer unchanged.
ServerMessageWriter& ServerMessageWriter::distanceMissile(const Position& from, const Position& to, uint16_t id)
{
    requireForm(!m_profile.has(Zmb::GameMissileNotice), "the distance missile");
    u8(DistanceMissileMessage).position(from).position(to);
    // Missile ids have a width feature apart from that of the effects; without it the id keeps its
    // low 8 bits.
    return m_profile.has(Zmb::GameWideMissileIds) ? u16(id) : u8(static_cast<uint8_t>(id));
}

ServerMessageWriter& ServerMessageWriter::attachedEffect(uint32_t creatureId, uint16_t effectId)
{
    return u8(AttachEffectMessage).u32(creatureId).u16(effectId);
}

ServerMessageWriter& ServerMessageWriter::creatureShader(uint32_t creatureId, std::string_view shader)
{
    return u8(CreatureShaderMessage).u32(creatureId).string(shader);
}

ServerMessageWriter& ServerMessageWriter::mapShader(std::string_view shader)
{
    return u8(MapShaderMessage).string(shader);
}

// The colour, head, body, legs and feet bytes follow the slot in this order, and the shader name
// closes the message even when it is empty.
ServerMessageWriter& ServerMessageWriter::attachPaperdoll(uint32_t creatureId, const PaperdollReference& paperdoll)
{
    u8(AttachPaperdollMessage).u32(creatureId).u16(paperdoll.id).u8(paperdoll.slot);
    u8(paperdoll.colour).u8(paperdoll.head).u8(paperdoll.body).u8(paperdoll.legs).u8(paperdoll.feet);
    return string(paperdoll.shader);
}

// The value is 16 bits wide whichever way bySlot says it is to be read.
ServerMessageWriter& ServerMessageWriter::detachPaperdoll(uint32_t creatureId, uint8_t bySlot, uint16_t value)
{
    return u8(DetachPaperdollMessage).u32(creatureId).u8(bySlot).u16(value);
}

// Narrows the coordinates to 16 bits and passes them to the overload for bare numbers. The
// parameter hides the method's name, so the call needs this->.
ServerMessageWriter& ServerMessageWriter::position(const Position& position)
{
    return this->position(static_cast<uint16_t>(position.x), static_cast<uint16_t>(position.y), position.z);
}

// Used by the effect list and by removeMagicEffect. A narrow profile keeps the low 8 bits.
ServerMessageWriter& ServerMessageWriter::effectId(uint16_t id)
{
    return m_profile.has(Zmb::GameWideEffectIds) ? u16(id) : u8(static_cast<uint8_t>(id));
}

// Items, tiles, containers, the inventory, the world light and the item
// lists.

namespace {

// Some of these messages hold a whole item or creature, written by item or by the creature methods
// after the opcode and address.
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

// Written in place of a position's x to say that a creature's id follows instead of the rest of
// the position.
constexpr uint16_t kCreatureReferenceMark = 0xFFFF;
// The one item whose clock and extra word go by its id, not its type.
constexpr uint16_t kItemClockedById = 23398;

// How many 32-bit values follow a loot type of feature 106.
int lootValues(uint8_t lootType, uint16_t clientVersion)
{
    // Adds one value to types 9 and 11 from client version 1332: type 9 then has 2 instead of 1,
    // and type 11 has 3 instead of 2. Types that are not listed have none.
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

// Writes the id and then the blocks that both the profile and the item ask for. The blocks have no
// markers unless a flag byte is written below, so the item's members must describe the type as the
// client knows it; a wrong one shifts the rest of the message.
ServerMessageWriter& ServerMessageWriter::item(const ItemFields& item)
{
    u16(item.id);
    // Two places can write this block, under opposite features. An item without charges sends the
    // defaults of its struct.
    const auto charges = [&] {
        const ItemFields::Charges block = item.charges.value_or(ItemFields::Charges{});
        u32(block.count).u8(block.maximum);
    };
    // The zero byte for the marks exists below client version 1281 only, even if a later profile
    // has the feature.
    if (m_profile.clientVersion < 1281 && m_profile.has(Zmb::GameThingMarks))
        u8(0);
    // An item without a count sends no field, not a zero. The count takes 16 bits for a quiver
    // with its own feature, or for every counted item with the general one.
    if (item.count) {
        const bool wide = (item.quiver && m_profile.has(Zmb::GameWideQuiverCount)) || m_profile.has(Zmb::GameWideCounts);
        narrowOrWide(*item.count, wide);
    }
    // One feature gives a tier to every item, the other only to classified ones. With both, the
    // byte is still written once.
    if (m_profile.has(Zmb::GameTierOfEveryItem) || (m_profile.has(Zmb::GameThingUpgradeClassification) && item.classified))
        u8(item.tier);
    // Here the clock has a flag byte, so its absence is sent as 0 and the seconds and the paused
    // flag are left out.
    if (m_profile.has(Zmb::GameServerItemClock)) {
        u8(item.clock ? 1 : 0);
        if (item.clock)
            u32(item.clock->seconds).u8(item.clock->paused ? 1 : 0);
    }
    // With this feature the charges are announced by a flag for every item, and the block for
    // worn-out items below is skipped.
    if (m_profile.has(Zmb::GameItemChargesFlag)) {
        u8(item.charges ? 1 : 0);
        if (item.charges)
            charges();
    }
    // The animation phase is sent as 0.
    if (m_profile.has(Zmb::GameItemAnimationPhase) && item.animated)
        u8(0);
    if (item.container) {
        // This feature replaces the two older loot features. The loot type sets how many 32-bit
        // zeros follow, as lootValues tells.
        if (m_profile.has(Zmb::GameContainerLootValues)) {
            u8(item.lootType);
            for (int value = 0; value < lootValues(item.lootType, m_profile.clientVersion); ++value)
                u32(0);
        } else {
            // Each of the two features writes its own copy of the loot type, with a 32-bit zero
            // when the type is not 0. A profile with both sends the pair twice: loot type 3 then
            // takes 10 bytes.
            for (const Zmb::GameFeature feature : {Zmb::GameContainerLootTypes, Zmb::GameContainerLootSecondField}) {
                if (!m_profile.has(feature))
                    continue;
                u8(item.lootType);
                if (item.lootType != 0)
                    u32(0);
            }
        }
    }
    // Sends a podium with fixed contents. The item look feature puts one more 16-bit zero after
    // the first, so the block is 6 or 8 bytes long.
    if (m_profile.has(Zmb::GamePodiums) && item.podium) {
        u16(0);
        if (m_profile.has(Zmb::GamePodiumItemLook))
            u16(0);
        u16(0).u8(2).u8(1);
    }
    // The older clock has no flag, so it appears just for items that expire, and only if the
    // server clock did not already send one. Item 23398 is left out here and gets the extra word
    // below instead.
    if (m_profile.has(Zmb::GameClockOfWornItems) && !m_profile.has(Zmb::GameServerItemClock) && item.expires && item.id != kItemClockedById)
        u32(item.duration).u8(0);
    // Tests that the flagged block was not in use, so the charges cannot go out twice.
    if (m_profile.has(Zmb::GameWearOutCharges) && !m_profile.has(Zmb::GameItemChargesFlag) && item.wearsOut)
        charges();
    // Applies to items marked for it and to the one known by its id, whatever its extraWord member
    // says.
    if (m_profile.has(Zmb::GameItemExtraWord) && (item.extraWord || item.id == kItemClockedById))
        u16(0);
    // The two texts close the item. They are sent even when empty, as a length of 0, once the
    // profile has the feature.
    if (m_profile.has(Zmb::GameItemShaders))
        string(item.shader);
    if (m_profile.has(Zmb::GameItemTooltips))
        string(item.tooltip);
    return *this;
}

// Keeps the value's low 8 bits when narrow, so 300 becomes 44. The caller decides the width from
// its own feature.
ServerMessageWriter& ServerMessageWriter::narrowOrWide(uint16_t value, bool wide)
{
    return wide ? u16(value) : u8(static_cast<uint8_t>(value));
}

ServerMessageWriter& ServerMessageWriter::mapAwareRange(uint8_t width, uint8_t height)
{
    return u8(MapAwareRangeMessage).u8(width).u8(height);
}

// Writes the opcode and the position; the tile's contents and its end marker come from later
// calls.
ServerMessageWriter& ServerMessageWriter::updateTile(const Position& at)
{
    return u8(UpdateTileMessage).position(static_cast<uint16_t>(at.x), static_cast<uint16_t>(at.y), at.z);
}

// The thing itself is not written here. The caller appends an item or a creature form next.
ServerMessageWriter& ServerMessageWriter::addThing(const Position& at, uint8_t stackPos)
{
    u8(AddThingMessage).position(static_cast<uint16_t>(at.x), static_cast<uint16_t>(at.y), at.z);
    // Without this feature the message goes from the position straight to the thing.
    if (m_profile.has(Zmb::GameAddThingStackPos))
        u8(stackPos);
    return *this;
}

// Names the thing by position and stack position, both sent in every profile, unlike in addThing.
// The new thing must follow.
ServerMessageWriter& ServerMessageWriter::transformThing(const Position& at, uint8_t stackPos)
{
    return u8(TransformThingMessage).position(static_cast<uint16_t>(at.x), static_cast<uint16_t>(at.y), at.z).u8(stackPos);
}

// Names the creature by id: the mark 0xFFFF where x would be, then 32 bits. The new thing must
// follow, as after transformThing.
ServerMessageWriter& ServerMessageWriter::transformCreature(uint32_t creatureId)
{
    return u8(TransformThingMessage).u16(kCreatureReferenceMark).u32(creatureId);
}

ServerMessageWriter& ServerMessageWriter::removeThing(const Position& at, uint8_t stackPos)
{
    return u8(RemoveThingMessage).position(static_cast<uint16_t>(at.x), static_cast<uint16_t>(at.y), at.z).u8(stackPos);
}

// Takes the id form of removeThing, with no position and no stack position.
ServerMessageWriter& ServerMessageWriter::removeCreature(uint32_t creatureId)
{
    return u8(RemoveThingMessage).u16(kCreatureReferenceMark).u32(creatureId);
}

ServerMessageWriter& ServerMessageWriter::worldLight(uint8_t intensity, uint8_t color)
{
    return u8(WorldLightMessage).u8(intensity).u8(color);
}

// The container's own item comes before the name and the contents, and it goes through item like
// the contents, so the same features shape both.
ServerMessageWriter& ServerMessageWriter::openContainer(const OpenContainer& container)
{
    u8(OpenContainerMessage).u8(container.id).item(container.item).string(container.name);
    u8(container.capacity).u8(container.hasParent ? 1 : 0);
    if (m_profile.clientVersion >= 1281)
        u8(0);
    // With pagination the size and the index of the first item go out in 16 bits, ahead of the
    // one-byte count of the items in this message.
    if (m_profile.has(Zmb::GameContainerPagination)) {
        u8(container.unlocked ? 1 : 0).u8(container.hasPages ? 1 : 0);
        u16(container.size).u16(container.firstIndex);
    }
    // The count covers just the items listed here, at most 255, and can be less than
    // container.size on a page.
    u8(static_cast<uint8_t>(container.items.size()));
    for (const ItemFields& content : container.items)
        item(content);
    // A zero byte comes before the extra list's count, and both are sent when the list is empty.
    if (m_profile.has(Zmb::GameContainerExtraList)) {
        u8(0).u8(static_cast<uint8_t>(container.extraList.size()));
        for (const auto& [key, text] : container.extraList)
            u8(key).string(text);
    }
    // Two zero bytes close the message from client version 1340.
    if (m_profile.clientVersion >= 1340)
        u8(0).u8(0);
    return *this;
}

ServerMessageWriter& ServerMessageWriter::closeContainer(uint8_t id)
{
    return u8(CloseContainerMessage).u8(id);
}

// Without pagination the slot is not sent at all, and the item follows the container's id.
ServerMessageWriter& ServerMessageWriter::containerAddItem(uint8_t id, uint16_t slot, const ItemFields& content)
{
    u8(ContainerAddItemMessage).u8(id);
    if (m_profile.has(Zmb::GameContainerPagination))
        u16(slot);
    return item(content);
}

// In contrast to containerAddItem, the slot is sent in every profile; pagination just widens it
// from 8 to 16 bits.
ServerMessageWriter& ServerMessageWriter::containerUpdateItem(uint8_t id, uint16_t slot, const ItemFields& content)
{
    u8(ContainerUpdateItemMessage).u8(id);
    narrowOrWide(slot, m_profile.has(Zmb::GameContainerPagination));
    return item(content);
}

// Without pagination the message ends at an 8-bit slot, and lastItem is ignored.
ServerMessageWriter& ServerMessageWriter::containerRemoveItem(uint8_t id, uint16_t slot, const std::optional<ItemFields>& lastItem)
{
    u8(ContainerRemoveItemMessage).u8(id);
    if (!m_profile.has(Zmb::GameContainerPagination))
        return u8(static_cast<uint8_t>(slot));
    u16(slot);
    // The item that moves into view after the removal, or an item id of 0 when there is none.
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

// Sends counts either in a fixed 16 bits or in a form whose first byte tells its length.
ServerMessageWriter& ServerMessageWriter::playerInventory(const std::vector<InventoryEntry>& entries)
{
    // The protocol version alone is enough from 1500; before that the feature is needed.
    const bool variable = m_profile.has(Zmb::GameVariableInventoryCounts) || m_profile.protocolVersion >= 1500;
    u8(PlayerInventoryMessage).u16(static_cast<uint16_t>(entries.size()));
    for (const InventoryEntry& entry : entries) {
        u16(entry.id).u8(entry.tier);
        // In the variable form a count below 64 is one byte. Below 16384 it is two, the first
        // being 64 plus the high part: 300 is 65, 44, and 16383 is 127, 255. Larger counts are 128
        // and three bytes, high byte first: 20000 is 128, 0, 78, 32. The ranges of the first byte
        // do not overlap, and counts must fit 24 bits.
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

// The entries are counted in one byte, unlike the 16 bits in playerInventory.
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

// The count is written only if the test gives one, since the writer cannot tell from the id
// whether the item has a count.
ServerMessageWriter& ServerMessageWriter::lootStats(uint16_t id, std::optional<uint16_t> count, std::string_view name)
{
    u8(LootStatsMessage).u16(id);
    if (count)
        narrowOrWide(*count, m_profile.has(Zmb::GameWideCounts));
    return string(name);
}

// The value of an entry has 16 bits here, and the flag byte ends the entry.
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
    // Below protocol version 1410 a 16-bit zero closes the message. This goes by the protocol
    // version, not the client's.
    if (m_profile.protocolVersion < 1410)
        u16(0);
    return *this;
}

// Creatures: the outfit, the creature forms and the messages that move or
// change a creature.

ServerMessageWriter& ServerMessageWriter::outfit(const OutfitFields& outfit, bool withMount)
{
    // Without 16-bit look types the value must stay below 256; the test below looks at the full
    // value, not at the byte sent.
    if (m_profile.has(Zmb::GameLooktypeU16))
        u16(outfit.lookType);
    else
        u8(static_cast<uint8_t>(outfit.lookType));
    // Look type 0 means that an item's look follows in place of the colours and addons.
    if (outfit.lookType != 0) {
        u8(outfit.head).u8(outfit.body).u8(outfit.legs).u8(outfit.feet);
        if (m_profile.has(Zmb::GameOutfitAddons))
            u8(outfit.addons);
    } else {
        u16(outfit.itemLook);
    }
    // Callers that pass false get neither the mount nor the wings, aura, effect and shader.
    if (!withMount)
        return *this;
    if (m_profile.has(Zmb::GameMounts)) {
        u16(outfit.mount);
        // From client version 1281 a mounted creature sends the mount's colours too. A mount of 0
        // ends after its id, which outfitWindow makes up for itself.
        if (m_profile.clientVersion >= 1281 && outfit.mount != 0) {
            for (const uint8_t colour : outfit.mountColours)
                u8(colour);
        }
    }
    if (m_profile.has(Zmb::GameWingsAurasEffectsShader))
        u16(outfit.wings).u16(outfit.aura).u16(outfit.effect).string(outfit.shader);
    return *this;
}

// The id of a creature to forget comes before the new one's id, then the kind, the master and the
// name, which knownCreature leaves out.
ServerMessageWriter& ServerMessageWriter::newCreature(const CreatureFields& creature)
{
    u16(kNewCreatureForm).u32(creature.removeId).u32(creature.id);
    // The kind can go out twice in one creature: here from client version 910, and again in the
    // common part with the marks feature.
    if (m_profile.clientVersion >= 910)
        u8(creature.kind);
    if (m_profile.clientVersion >= 1281 && creature.kind == kOwnSummonKind)
        u32(creature.master);
    string(creature.name);
    return creatureCommonPart(creature, true);
}

// Holds the id and the common part. The client must have been sent the creature in its new form
// before.
ServerMessageWriter& ServerMessageWriter::knownCreature(const CreatureFields& creature)
{
    u16(kKnownCreatureForm).u32(creature.id);
    return creatureCommonPart(creature, false);
}

// The tail shared by both forms. Their one difference in it is the emblem, which a known creature
// does not repeat.
ServerMessageWriter& ServerMessageWriter::creatureCommonPart(const CreatureFields& creature, bool isNew)
{
    const uint16_t version = m_profile.clientVersion;
    u8(creature.health).u8(creature.direction);
    outfit(creature.outfit);
    u8(creature.lightIntensity).u8(creature.lightColour).u16(creature.speed);
    // This list of icons from client version 1281 is separate from the single icon byte of a
    // feature further down.
    if (version >= 1281)
        creatureIcons(creature.icons);
    u8(creature.skull).u8(creature.shield);
    if (isNew && m_profile.has(Zmb::GameCreatureEmblems))
        u8(creature.emblem);
    // Without feature 41 the kind counts as 0, a player's.
    const bool marks = m_profile.has(Zmb::GameThingMarks);
    const uint8_t kind = marks ? creature.kind : kPlayerKind;
    if (marks)
        u8(kind);
    // A summon sends its master and a player its vocation; other kinds send neither. Without marks
    // the kind is 0 here, so the vocation is sent for any creature.
    if (version >= 1281 && kind == kOwnSummonKind)
        u32(creature.master);
    else if (version >= 1281 && kind == kPlayerKind)
        u8(creature.vocation);
    if (m_profile.has(Zmb::GameCreatureIcons))
        u8(creature.icon);
    // Before client version 1281 the mark byte is followed by a 16-bit zero.
    if (marks) {
        u8(creature.mark);
        if (version < 1281)
            u16(0);
    }
    if (version >= 1281)
        u8(0);
    // The unpassable flag starts at client version 854 here, but only at 953 in creatureTurn.
    if (version >= 854)
        u8(creature.unpassable ? 1 : 0);
    // The last three lists and texts have a feature each, in a fixed order: paperdolls, shader,
    // attached effects.
    if (m_profile.has(Zmb::GamePaperdolls)) {
        u8(static_cast<uint8_t>(creature.paperdolls.size()));
        for (const PaperdollFields& worn : creature.paperdolls)
            paperdoll(worn);
    }
    if (m_profile.has(Zmb::GameCreatureShaders))
        string(creature.shader);
    if (m_profile.has(Zmb::GameCreatureAttachedEffects)) {
        u8(static_cast<uint8_t>(creature.attachedEffects.size()));
        for (const uint16_t effect : creature.attachedEffects)
            u16(effect);
    }
    return *this;
}

// A third creature form, for use where a thing is expected. It carries no name, look or health.
ServerMessageWriter& ServerMessageWriter::creatureTurn(uint32_t id, uint8_t direction, bool unpassable)
{
    u16(kCreatureTurnForm).u32(id).u8(direction);
    if (m_profile.clientVersion >= 953)
        u8(unpassable ? 1 : 0);
    return *this;
}

// An entry takes 4 bytes. With no icons the list is still one byte, a count of 0.
ServerMessageWriter& ServerMessageWriter::creatureIcons(const std::vector<CreatureIcon>& icons)
{
    u8(static_cast<uint8_t>(icons.size()));
    for (const CreatureIcon& icon : icons)
        u8(icon.icon).u8(icon.group).u16(icon.number);
    return *this;
}

// Puts the same fields in the same order as attachPaperdoll, but with the colours in an array and
// with no creature id or opcode.
ServerMessageWriter& ServerMessageWriter::paperdoll(const PaperdollFields& paperdoll)
{
    u16(paperdoll.id).u8(paperdoll.slot);
    for (const uint8_t colour : paperdoll.colours)
        u8(colour);
    return string(paperdoll.shader);
}

// Sends both ends of the step, and the stack position belongs to the first.
ServerMessageWriter& ServerMessageWriter::creatureMove(const Position& from, uint8_t stackPos, const Position& to)
{
    u8(CreatureMoveMessage).position(static_cast<uint16_t>(from.x), static_cast<uint16_t>(from.y), from.z).u8(stackPos);
    return position(static_cast<uint16_t>(to.x), static_cast<uint16_t>(to.y), to.z);
}

// The overload for a creature named by id: the mark and the id replace the start position and its
// stack position, and the target follows as before.
ServerMessageWriter& ServerMessageWriter::creatureMove(uint32_t id, const Position& to)
{
    u8(CreatureMoveMessage).u16(kCreatureByIdReference).u32(id);
    return position(static_cast<uint16_t>(to.x), static_cast<uint16_t>(to.y), to.z);
}

// The kind byte selects what follows. The next three methods each add a body to it; a test can
// also call this alone and write its own.
ServerMessageWriter& ServerMessageWriter::creatureData(uint32_t id, uint8_t kind)
{
    return u8(CreatureDataMessage).u32(id).u8(kind);
}

// Kind 0 holds a whole creature in its new form, including that form's own marker word. The outer
// id and creature.id are independent, so they should agree.
ServerMessageWriter& ServerMessageWriter::creatureDescription(uint32_t id, const CreatureFields& creature)
{
    return creatureData(id, 0).newCreature(creature);
}

// The kind comes from the caller, because it is not fixed here as it is for the description and
// the icons.
ServerMessageWriter& ServerMessageWriter::creatureVocation(uint32_t id, uint8_t vocation, uint8_t kind)
{
    return creatureData(id, kind).u8(vocation);
}

// Kind 14 carries the same list as the common part does from client version 1281.
ServerMessageWriter& ServerMessageWriter::creatureIconList(uint32_t id, const std::vector<CreatureIcon>& icons)
{
    return creatureData(id, 14).creatureIcons(icons);
}

ServerMessageWriter& ServerMessageWriter::creatureSpeed(uint32_t id, uint16_t baseSpeed, uint16_t speed)
{
    u8(CreatureSpeedMessage).u32(id);
    // The base speed was added ahead of the speed at client version 1059, so an older client would
    // take it for the speed.
    if (m_profile.clientVersion >= 1059)
        u16(baseSpeed);
    return u16(speed);
}

ServerMessageWriter& ServerMessageWriter::trappers(const std::vector<uint32_t>& ids)
{
    // Thrown before the opcode is written, so the buffer stays as it was. From client version 1281
    // the same byte opens the forge's window.
    if (m_profile.clientVersion >= kForgeOpcodesVersion)
        throw std::logic_error("0x87 is the forge's from client version 1281");
    u8(TrappersMessage).u8(static_cast<uint8_t>(ids.size()));
    for (const uint32_t id : ids)
        u32(id);
    return *this;
}

ServerMessageWriter& ServerMessageWriter::creatureMark(uint32_t id, uint8_t colour)
{
    // The same split as for the trappers: from client version 1281 this byte is the forge's
    // configuration.
    if (m_profile.clientVersion >= kForgeOpcodesVersion)
        throw std::logic_error("0x86 is the forge's from client version 1281");
    return u8(CreatureMarkMessage).u32(id).u8(colour);
}

// Here the effect id has 16 bits in every profile; the width features of magic effects do not
// apply to attached ones.
ServerMessageWriter& ServerMessageWriter::detachEffect(uint32_t id, uint16_t effectId)
{
    return u8(DetachEffectMessage).u32(id).u16(effectId);
}

ServerMessageWriter& ServerMessageWriter::creatureTyping(uint32_t id, uint8_t typing)
{
    return u8(CreatureTypingMessage).u32(id).u8(typing);
}

ServerMessageWriter& ServerMessageWriter::creatureHealth(uint32_t id, uint8_t percent)
{
    return u8(CreatureHealthMessage).u32(id).u8(percent);
}

ServerMessageWriter& ServerMessageWriter::creatureLight(uint32_t id, uint8_t intensity, uint8_t colour)
{
    return u8(CreatureLightMessage).u32(id).u8(intensity).u8(colour);
}

// Writes the look with its mount, unlike the look in the prey or kill tracker messages.
ServerMessageWriter& ServerMessageWriter::creatureOutfit(uint32_t id, const OutfitFields& look)
{
    u8(CreatureOutfitMessage).u32(id);
    return outfit(look);
}

ServerMessageWriter& ServerMessageWriter::creatureSkull(uint32_t id, uint8_t skull)
{
    return u8(CreatureSkullMessage).u32(id).u8(skull);
}

ServerMessageWriter& ServerMessageWriter::creatureShield(uint32_t id, uint8_t shield)
{
    return u8(CreatureShieldMessage).u32(id).u8(shield);
}

ServerMessageWriter& ServerMessageWriter::creatureUnpassable(uint32_t id, uint8_t unpassable)
{
    return u8(CreatureUnpassMessage).u32(id).u8(unpassable);
}

ServerMessageWriter& ServerMessageWriter::playerHelpers(uint32_t id, uint16_t helpers)
{
    return u8(PlayerHelpersMessage).u32(id).u16(helpers);
}

ServerMessageWriter& ServerMessageWriter::creatureType(uint32_t id, uint8_t type)
{
    return u8(CreatureTypeMessage).u32(id).u8(type);
}

// Below client version 1076 the value follows types 1 and 3 only; from 1076 it follows every type.
ServerMessageWriter& ServerMessageWriter::creaturesMark(uint32_t id, uint8_t type, uint8_t value)
{
    u8(CreaturesMarkMessage).u32(id).u8(type);
    if (type == 1 || type == 3 || m_profile.clientVersion >= 1076)
        u8(value);
    return *this;
}

// Moves the bytes out and leaves an empty buffer, so one writer can build several messages in
// turn. Without a call to take, the next message is appended to the last one.
std::string ServerMessageWriter::take()
{
    return std::exchange(m_buffer, {});
}

// Puts a size word before the first message where the old framing with its size check calls for
// one. A content of 5 bytes then gets 0x05, 0x00 in front. The test can pass another sizeWord to
// send a size that does not match.
std::string ServerMessageWriter::takeFirstMessage(std::optional<uint16_t> sizeWord)
{
    std::string content = take();
    // In the new framing, or without the check, the content goes out bare and sizeWord has no
    // effect.
    if (m_profile.clientVersion >= kNewFramingVersion || !m_profile.has(Zmb::GameMessageSizeCheck))
        return content;
    std::string word;
    appendServerField(word, sizeWord.value_or(static_cast<uint16_t>(content.size())), 2);
    return word + content;
}

// The windows the server opens, and the small flag and state messages.

namespace {

// These messages reuse item and outfit for their parts, so most of their layout changes with the
// profile's features and not in the methods below.
enum WindowMessageOpcode : uint8_t {
    InspectionMessage = 0x76,
    NpcTradeMessage = 0x7A,
    PlayerGoodsMessage = 0x7B,
    OwnTradeMessage = 0x7D,
    CounterTradeMessage = 0x7E,
    EditTextMessage = 0x96,
    EditListMessage = 0x97,
    BlessDialogMessage = 0x9B,
    RestingAreaMessage = 0xA9,
    QuickLootContainersMessage = 0xC0,
    HarmonyAndSereneMessage = 0xC1,
    OutfitWindowMessage = 0xC8,
    ExivaOptionsMessage = 0xCA,
    AutomapFlagMessage = 0xDD,
    ModalDialogMessage = 0xFA,
};

// The kind byte that characterInspection writes and that itemInspection refuses.
constexpr uint8_t kCharacterInspectionKind = 1;
// An outfit, mount or familiar with this mode has a 32-bit value after the mode byte; other modes
// have none.
constexpr uint8_t kWindowModeWithValue = 1;
constexpr uint8_t kLastHarmonyKindWithValue = 2;

// The helpers in this block are plain functions over the writer's public methods. This one writes
// pairs of texts with a one-byte count.
void writeDescriptions(ServerMessageWriter& writer, const ServerMessageWriter::Descriptions& descriptions)
{
    writer.u8(static_cast<uint8_t>(descriptions.size()));
    for (const auto& [key, value] : descriptions)
        writer.string(key).string(value);
}

void writeImbuements(ServerMessageWriter& writer, const std::vector<uint16_t>& imbuements)
{
    writer.u8(static_cast<uint8_t>(imbuements.size()));
    for (const uint16_t imbuement : imbuements)
        writer.u16(imbuement);
}

// Chooses the width of a count by the caller's test. It also writes single values that change
// width in the same way, such as look types and trade amounts.
void writeWindowCount(ServerMessageWriter& writer, size_t count, bool wide)
{
    if (wide)
        writer.u16(static_cast<uint16_t>(count));
    else
        writer.u8(static_cast<uint8_t>(count));
}

// The id comes before the name here, while writeDialogOptions has the text first.
void writeWindowEntries(ServerMessageWriter& writer, const ServerMessageWriter::WindowEntries& entries)
{
    writer.u8(static_cast<uint8_t>(entries.size()));
    for (const auto& [id, name] : entries)
        writer.u16(id).string(name);
}

// Used for a dialog's buttons and its choices. The one-byte id follows the text.
void writeDialogOptions(ServerMessageWriter& writer, const ServerMessageWriter::DialogOptions& options)
{
    writer.u8(static_cast<uint8_t>(options.size()));
    for (const auto& [id, text] : options)
        writer.string(text).u8(id);
}

}

// The trader's name is a fixed text, and the entries follow a count that widens to 16 bits at
// client version 900.
ServerMessageWriter& ServerMessageWriter::npcTrade(const std::vector<NpcTradeEntry>& entries)
{
    u8(NpcTradeMessage);
    if (m_profile.has(Zmb::GameNpcTradeText))
        string("Elane");
    // From client version 1281 a 16-bit zero and an empty text come before the count, four zero
    // bytes in all.
    if (m_profile.clientVersion >= 1281)
        u16(0).string("");
    writeWindowCount(*this, entries.size(), m_profile.clientVersion >= 900);
    for (const NpcTradeEntry& entry : entries) {
        u16(entry.id).u8(entry.countOrSubType).string(entry.name);
        // The values have no count of their own, so their number is part of the layout.
        for (const uint32_t value : entry.values)
            u32(value);
    }
    return *this;
}

ServerMessageWriter& ServerMessageWriter::playerGoods(uint64_t money, const std::vector<GoodsEntry>& goods)
{
    u8(PlayerGoodsMessage);
    // The money is part of the message below client version 1281 only. It has 64 bits with its
    // feature and otherwise keeps its low 32 bits.
    if (m_profile.clientVersion < 1281) {
        if (m_profile.has(Zmb::GameWideGoodsMoney))
            u64(money);
        else
            u32(static_cast<uint32_t>(money));
    }
    // The count of goods and the amount of each widen by different rules: the first by client
    // version 1334, the second by a feature.
    writeWindowCount(*this, goods.size(), m_profile.clientVersion >= 1334);
    for (const GoodsEntry& entry : goods) {
        u16(entry.id);
        writeWindowCount(*this, entry.amount, m_profile.has(Zmb::GameWideTradeAmounts));
    }
    return *this;
}

// Has the same layout as counterTrade, with the opcode telling whose side of the trade it is. The
// items are counted in one byte.
ServerMessageWriter& ServerMessageWriter::ownTrade(std::string_view name, const std::vector<ItemFields>& items)
{
    u8(OwnTradeMessage).string(name).u8(static_cast<uint8_t>(items.size()));
    for (const ItemFields& entry : items)
        item(entry);
    return *this;
}

ServerMessageWriter& ServerMessageWriter::counterTrade(std::string_view name, const std::vector<ItemFields>& items)
{
    u8(CounterTradeMessage).string(name).u8(static_cast<uint8_t>(items.size()));
    for (const ItemFields& entry : items)
        item(entry);
    return *this;
}

// Writes the header of the inspection window and leaves the rest to the body, which the
// cyclopedia's inspection page shares.
ServerMessageWriter& ServerMessageWriter::characterInspection(const CharacterInspection& inspection)
{
    u8(InspectionMessage).u8(kCharacterInspectionKind).u8(inspection.windowByte).u32(inspection.id);
    return characterInspectionBody(inspection);
}

// An item's fields go through item, followed by its imbuements and descriptions, each with its own
// count. The character's name, look and descriptions come after the items.
ServerMessageWriter& ServerMessageWriter::characterInspectionBody(const CharacterInspection& inspection)
{
    u8(static_cast<uint8_t>(inspection.items.size()));
    for (const InspectedItem& entry : inspection.items) {
        u8(entry.slot).string(entry.name);
        item(entry.item);
        writeImbuements(*this, entry.imbuements);
        writeDescriptions(*this, entry.descriptions);
    }
    string(inspection.playerName);
    // Asks for the look without its mount, which also drops the wings, aura, effect and shader.
    // Those are then written by hand, so that just the mount stays out.
    outfit(inspection.outfit, false);
    if (m_profile.has(Zmb::GameWingsAurasEffectsShader))
        u16(inspection.outfit.wings).u16(inspection.outfit.aura).u16(inspection.outfit.effect).string(inspection.outfit.shader);
    writeDescriptions(*this, inspection.descriptions);
    return *this;
}

ServerMessageWriter& ServerMessageWriter::itemInspection(const ItemInspection& inspection)
{
    // Kind 1 selects the layout of a character, so an item under that kind would be read wrongly.
    // The check comes before any byte is written.
    if (inspection.kind == kCharacterInspectionKind)
        throw std::invalid_argument("kind 1 is a character's inspection");
    u8(InspectionMessage).u8(inspection.kind).u8(inspection.windowByte).u32(inspection.id);
    // This zero byte comes before the name, where a character's inspection has its count of items.
    u8(0).string(inspection.name);
    item(inspection.item);
    writeImbuements(*this, inspection.imbuements);
    writeDescriptions(*this, inspection.descriptions);
    return *this;
}

ServerMessageWriter& ServerMessageWriter::editText(const EditText& edit)
{
    u8(EditTextMessage).u32(edit.windowId);
    // A whole item is sent from client version 1010, or earlier if the profile has item shaders;
    // otherwise the id alone.
    if (m_profile.clientVersion >= 1010 || m_profile.has(Zmb::GameItemShaders))
        item(edit.item);
    else
        u16(edit.item.id);
    // The length limit is sent as given and is not applied to the text.
    u16(edit.maxLength).string(edit.text).string(edit.writer);
    if (m_profile.clientVersion >= 1281)
        u8(0);
    if (m_profile.has(Zmb::GameEditTextDate))
        string(edit.date);
    return *this;
}

ServerMessageWriter& ServerMessageWriter::editList(uint8_t doorId, uint32_t windowId, std::string_view text)
{
    return u8(EditListMessage).u8(doorId).u32(windowId).string(text);
}

// Sends the current look, then what may be chosen. Many lists here change the width of their count
// at client version 1281, which from1281 stands for.
ServerMessageWriter& ServerMessageWriter::outfitWindow(const OutfitWindow& window)
{
    const bool from1281 = m_profile.clientVersion >= 1281;
    u8(OutfitWindowMessage);
    outfit(window.current);
    // From client version 1281 four bytes for the mount's colours are expected here. outfit has
    // left them out if the mount is 0 or mounts are not supported, so zeros fill the place.
    if (from1281 && (window.current.mount == 0 || !m_profile.has(Zmb::GameMounts)))
        u32(0);
    if (m_profile.has(Zmb::GameFamiliars))
        u16(window.familiar);
    // Newer profiles list the outfits with names. The others send the first and last look type, in
    // the width that outfit uses for them.
    if (m_profile.has(Zmb::GameOutfitList)) {
        writeWindowCount(*this, window.outfits.size(), from1281);
        for (const WindowOutfit& entry : window.outfits) {
            u16(entry.lookType).string(entry.name).u8(entry.addons);
            // Before client version 1281 and without the modes feature an entry ends at its
            // addons.
            if (!from1281 && !m_profile.has(Zmb::GameOutfitModes))
                continue;
            u8(entry.mode);
            if (entry.mode == kWindowModeWithValue)
                u32(entry.value);
        }
    } else {
        const bool wide = m_profile.has(Zmb::GameLooktypeU16);
        writeWindowCount(*this, window.firstLookType, wide);
        writeWindowCount(*this, window.lastLookType, wide);
    }
    if (m_profile.has(Zmb::GameMounts)) {
        writeWindowCount(*this, window.mounts.size(), from1281);
        for (const WindowMount& mount : window.mounts) {
            u16(mount.id).string(mount.name);
            // Mounts got their mode byte at client version 1281. The outfit modes feature does not
            // bring it to them earlier.
            if (!from1281)
                continue;
            u8(mount.mode);
            if (mount.mode == kWindowModeWithValue)
                u32(mount.value);
        }
    }
    // Familiars count in 16 bits and carry their mode in every profile that has them.
    if (m_profile.has(Zmb::GameFamiliars)) {
        u16(static_cast<uint16_t>(window.familiars.size()));
        for (const WindowMount& familiar : window.familiars) {
            u16(familiar.id).string(familiar.name).u8(familiar.mode);
            if (familiar.mode == kWindowModeWithValue)
                u32(familiar.value);
        }
    }
    if (from1281)
        u8(0).u8(0).u8(0);
    // The four lists come in this order, and an empty one still sends its count of 0.
    if (m_profile.has(Zmb::GameWingsAurasEffectsShader)) {
        for (const WindowEntries* entries : {&window.wings, &window.auras, &window.effects, &window.shaders})
            writeWindowEntries(*this, *entries);
    }
    return *this;
}

// The buttons come before the choices, and the three closing bytes are sent as given.
ServerMessageWriter& ServerMessageWriter::modalDialog(const ModalDialog& dialog)
{
    u8(ModalDialogMessage).u32(dialog.id).string(dialog.title).string(dialog.message);
    writeDialogOptions(*this, dialog.buttons);
    writeDialogOptions(*this, dialog.choices);
    return u8(dialog.firstByte).u8(dialog.secondByte).u8(dialog.priority);
}

// Six flags and four lists of names go out without a count of flags or lists; the array sizes fix
// them. An empty list is a 16-bit 0.
ServerMessageWriter& ServerMessageWriter::exivaOptions(
    const std::array<uint8_t, 6>& flags, const std::array<std::vector<std::string>, 4>& lists)
{
    u8(ExivaOptionsMessage);
    for (const uint8_t flag : flags)
        u8(flag);
    for (const std::vector<std::string>& names : lists) {
        u16(static_cast<uint16_t>(names.size()));
        for (const std::string& name : names)
            string(name);
    }
    return *this;
}

// The blessings and the log have one-byte counts, while the bytes between them have none and rely
// on their fixed number.
ServerMessageWriter& ServerMessageWriter::blessDialog(const BlessDialog& dialog)
{
    u8(BlessDialogMessage).u8(static_cast<uint8_t>(dialog.blessings.size()));
    for (const Blessing& blessing : dialog.blessings)
        u16(blessing.bit).u8(blessing.held).u8(blessing.store);
    for (const uint8_t byte : dialog.bytes)
        u8(byte);
    u8(static_cast<uint8_t>(dialog.logs.size()));
    for (const BlessLog& log : dialog.logs)
        u32(log.time).u8(log.colour).string(log.text);
    return *this;
}

ServerMessageWriter& ServerMessageWriter::harmonyAndSerene(uint8_t kind, uint8_t value)
{
    u8(HarmonyAndSereneMessage).u8(kind);
    // Kinds 0 to 2 carry a value; for kind 3 and above the message ends at the kind and the value
    // is dropped.
    if (kind <= kLastHarmonyKindWithValue)
        u8(value);
    return *this;
}

ServerMessageWriter& ServerMessageWriter::automapFlag(const Position& at, uint8_t icon, std::string_view description, bool remove)
{
    u8(AutomapFlagMessage).position(at).u8(icon).string(description);
    // Without the removal feature the message cannot say that a flag goes away, and remove has no
    // effect.
    if (m_profile.has(Zmb::GameAutomapFlagRemoval))
        u8(remove ? 1 : 0);
    return *this;
}

// From client version 1332 each entry has both ids. Earlier ones have the second id, and the first
// ids can come in a list of their own after the entries.
ServerMessageWriter& ServerMessageWriter::quickLootContainers(
    bool flag, const std::vector<QuickLootEntry>& entries, const std::optional<QuickLootAssignments>& assignments)
{
    const bool bothIds = m_profile.clientVersion >= 1332;
    u8(QuickLootContainersMessage).u8(flag ? 1 : 0).u8(static_cast<uint8_t>(entries.size()));
    for (const QuickLootEntry& entry : entries) {
        u8(entry.category);
        if (bothIds)
            u16(entry.firstId);
        u16(entry.secondId);
    }
    // An empty optional writes nothing, not even a count, so a test can end the message at the
    // entries.
    if (bothIds || !assignments)
        return *this;
    u8(static_cast<uint8_t>(assignments->size()));
    for (const auto& [category, firstId] : *assignments)
        u8(category).u16(firstId);
    return *this;
}

ServerMessageWriter& ServerMessageWriter::restingAreaState(uint8_t a, uint8_t b, std::string_view message)
{
    return u8(RestingAreaMessage).u8(a).u8(b).string(message);
}

// The store and the market.

namespace {

// The store's layout turns at client version 1291 and the market's at 1281, as the constants below
// say.
enum StoreMarketOpcode : uint8_t {
    StoreCoinBalanceMessage = 0xDF,
    MarketEnterMessage = 0xF6,
    MarketDetailMessage = 0xF8,
    MarketBrowseMessage = 0xF9,
    StoreCategoriesMessage = 0xFB,
    StoreOffersMessage = 0xFC,
    StoreHistoryMessage = 0xFD,
    StorePurchaseMessage = 0xFE,
};

// Below this client version the store uses olderStoreOffer and its history and purchase messages
// have another shape.
constexpr uint16_t kReworkedStoreClientVersion = 1291;
constexpr uint16_t kTieredMarketClientVersion = 1281;
// The kind byte that goes before an item's id in a browse message. It must not be used as a
// special browse kind.
constexpr uint8_t kMarketItemBrowseKind = 3;

// For these four browse ids an offer names its own item. For others the offers leave it out, as
// the whole page is about one item.
bool marketOffersNameTheirItem(uint16_t browseId)
{
    return browseId == 1 || browseId == 2 || browseId == 0xFFFE || browseId == 0xFFFF;
}

// The steps go from the newest down, and the first one reached wins, so a new entry must keep that
// order. Client version 1290 passes 1510 and 1500 and stops at 1282 with 23 slots; 1099 reaches
// none and has 15.
int marketDescriptionSlotsOf(uint16_t clientVersion)
{
    constexpr std::pair<uint16_t, int> kSlotsFrom[] = {{1510, 26}, {1500, 25}, {1282, 23}, {1270, 22}, {1100, 17}};
    for (const auto& [version, slots] : kSlotsFrom) {
        if (clientVersion >= version)
            return slots;
    }
    return 15;
}

}

// A list of texts with a one-byte count, used for icons and for the page's filter entries.
ServerMessageWriter& ServerMessageWriter::storeStrings(const std::vector<std::string>& texts)
{
    u8(static_cast<uint8_t>(texts.size()));
    for (const std::string& text : texts)
        string(text);
    return *this;
}

// One flag byte of 0 says that there are no balances. Otherwise two are sent in every profile, the
// third from client version 1281 and the fourth with its feature.
ServerMessageWriter& ServerMessageWriter::storeBalanceBody(const std::optional<StoreBalances>& balances)
{
    if (!balances)
        return u8(0);
    u8(1).u32((*balances)[0]).u32((*balances)[1]);
    if (m_profile.clientVersion >= 1281)
        u32((*balances)[2]);
    if (m_profile.has(Zmb::GameExtraSessionFields))
        u32((*balances)[3]);
    return *this;
}

ServerMessageWriter& ServerMessageWriter::storeCoinBalance(const std::optional<StoreBalances>& balances)
{
    return u8(StoreCoinBalanceMessage).storeBalanceBody(balances);
}

ServerMessageWriter& ServerMessageWriter::storeCategories(
    const std::vector<StoreCategoryFields>& categories, const std::optional<StoreBalances>& balances)
{
    u8(StoreCategoriesMessage);
    // Up to and including client version 1100 the balances are part of this message.
    if (m_profile.clientVersion <= 1100)
        storeBalanceBody(balances);
    u16(static_cast<uint16_t>(categories.size()));
    for (const StoreCategoryFields& category : categories) {
        string(category.name);
        // The description is a fixed text and goes out below client version 1291 only.
        if (m_profile.clientVersion < kReworkedStoreClientVersion)
            string("description");
        if (m_profile.has(Zmb::GameStoreHighlights))
            u8(category.state);
        storeStrings(category.icons).string(category.parent);
    }
    // Two zero bytes close the list of categories from client version 1332.
    if (m_profile.clientVersion >= 1332)
        u8(0).u8(0);
    return *this;
}

ServerMessageWriter& ServerMessageWriter::storeSubOffer(const StoreSubOfferFields& subOffer)
{
    u32(subOffer.id).u16(subOffer.count).u32(subOffer.price).u8(subOffer.coinType).u8(subOffer.disabled);
    // A disabled value other than 0 or 1 is sent as it is but has no reasons after it.
    if (subOffer.disabled == 1) {
        u8(static_cast<uint8_t>(subOffer.reasonIds.size()));
        for (const uint16_t reason : subOffer.reasonIds) {
            // Before client version 1300 a reason is a text, made here from its id, so id 4 gives
            // "reason 4". Later ones send the id itself, which storeOffers backs with its list of
            // reasons from 1310.
            if (m_profile.clientVersion < 1300)
                string("reason " + std::to_string(reason));
            else
                u16(reason);
        }
    }
    u8(subOffer.state);
    // State 2 adds the end of the offer's time and its former price; other states add nothing.
    if (subOffer.state == 2)
        u32(subOffer.validUntil).u32(subOffer.basePrice);
    return *this;
}

// The offer's name and its sub-offers come first, then a part that depends on the type, then the
// fields common to all types.
ServerMessageWriter& ServerMessageWriter::storeOffer(const StoreOfferFields& offer)
{
    string(offer.name).u8(static_cast<uint8_t>(offer.subOffers.size()));
    for (const StoreSubOfferFields& subOffer : offer.subOffers)
        storeSubOffer(subOffer);
    u8(offer.type);
    // The type chooses the id fields: an icon, a mount, an outfit, an item, or a sex with two
    // outfits. Another type sends none.
    switch (offer.type) {
    case 0: string(offer.icon); break;
    case 1: u16(offer.mountId); break;
    case 2: u16(offer.outfitId); break;
    case 3: u16(offer.itemId); break;
    case 4: u8(offer.sex).u16(offer.maleOutfitId).u16(offer.femaleOutfitId); break;
    default: break;
    }
    // Outfits have colours in both forms, so they are written after the switch for types 2 and 4
    // together.
    if (offer.type == 2 || offer.type == 4) {
        for (const uint8_t colour : offer.colours)
            u8(colour);
    }
    u8(offer.tryOnType);
    // The collection is a number from client version 1311 and a fixed text before.
    if (m_profile.clientVersion >= 1311)
        u16(offer.collection);
    else
        string("collection");
    u16(offer.popularityScore).u32(offer.newUntil).u8(offer.configurable ? 1 : 0).u16(offer.products);
    // Writes as many products as the count just sent, with fixed contents and their index as the
    // number.
    for (uint16_t product = 0; product < offer.products; ++product)
        string("product").u8(1).u16(product);
    return *this;
}

// The offer's form below client version 1291. What storeOffer writes as sub-offers goes here as
// named products with texts and icons.
ServerMessageWriter& ServerMessageWriter::olderStoreOffer(const StoreOfferFields& offer)
{
    const bool highlights = m_profile.has(Zmb::GameStoreHighlights);
    u32(offer.id).string(offer.name).string(offer.description).u32(offer.price).u8(offer.state);
    // The two extra fields need the highlights feature and client version 1097 besides state 2.
    // Otherwise the state byte is sent without them.
    if (offer.state == 2 && highlights && m_profile.clientVersion >= 1097)
        u32(offer.newUntil).u32(offer.basePrice);
    u8(offer.disabled);
    // Without highlights a disabled offer gives no reason.
    if (highlights && offer.disabled == 1)
        string(offer.disabledReason);
    storeStrings(offer.icons).u16(static_cast<uint16_t>(offer.subOffers.size()));
    for (const StoreSubOfferFields& product : offer.subOffers)
        string(product.name).string(product.description).storeStrings(product.icons).string(product.parent);
    return *this;
}

// The home page has its own shape for an offer, with a single price and no list of sub-offers.
ServerMessageWriter& ServerMessageWriter::storeHomeOffer(const StoreHomeOfferFields& offer)
{
    string(offer.name).u8(offer.unknownByte).u32(offer.id).u16(offer.unknownU16).u32(offer.price).u8(offer.coinType).u8(offer.disabled);
    // A disabled offer has a zero byte and then its reason, a text before client version 1300 and
    // an index from there on.
    if (offer.disabled == 1) {
        u8(0);
        if (m_profile.clientVersion < 1300)
            string("reason");
        else
            u16(offer.disabledReasonIndex);
    }
    u8(offer.unknownByte2).u8(offer.type);
    // Type 2 holds a look, with its colours right after the id. storeOffer's type 4 has no
    // counterpart here, so it would send no type fields.
    switch (offer.type) {
    case 0: string(offer.icon); break;
    case 1: u16(offer.mountClientId); break;
    case 2:
        u16(offer.sexId);
        for (const uint8_t colour : offer.outfit)
            u8(colour);
        break;
    case 3: u16(offer.itemType); break;
    default: break;
    }
    return u8(offer.tryOnType)
        .u16(offer.collection)
        .u16(offer.popularityScore)
        .u32(offer.newUntil)
        .u8(offer.userConfiguration)
        .u16(offer.productsCapacity);
}

// Chooses one of three shapes: the older page, the home page or an ordinary page. The choice
// depends on the client version and on the exact category name.
ServerMessageWriter& ServerMessageWriter::storeOffers(const StorePageFields& page)
{
    u8(StoreOffersMessage).string(page.categoryName);
    if (m_profile.clientVersion < kReworkedStoreClientVersion) {
        u16(static_cast<uint16_t>(page.offers.size()));
        for (const StoreOfferFields& offer : page.offers)
            olderStoreOffer(offer);
        return *this;
    }
    // The skipped bytes are sent with their size in front and without looking into them.
    u32(page.redirectId).u8(0).storeStrings(page.menuFilter).u16(static_cast<uint16_t>(page.skipped.size())).raw(page.skipped);
    // The reasons that offers name by index come ahead of the offers, from client version 1310.
    if (m_profile.clientVersion >= 1310) {
        u16(static_cast<uint16_t>(page.disableReasons.size()));
        for (const std::string& reason : page.disableReasons)
            string(reason);
    }
    // The name "Home" switches to home offers and banners, and the page's ordinary offers are then
    // ignored.
    if (page.categoryName == "Home") {
        u16(static_cast<uint16_t>(page.homeOffers.size()));
        for (const StoreHomeOfferFields& offer : page.homeOffers)
            storeHomeOffer(offer);
        u8(static_cast<uint8_t>(page.banners.size()));
        for (const StoreBannerFields& banner : page.banners)
            string(banner.image).u8(banner.bannerType).u32(banner.offerId).u8(banner.unknownByte1).u8(banner.unknownByte2);
        return u8(page.bannerDelay);
    }
    u16(static_cast<uint16_t>(page.offers.size()));
    for (const StoreOfferFields& offer : page.offers)
        storeOffer(offer);
    // A page named "Search" has one byte more, after its offers, to say that the results were cut.
    if (page.categoryName == "Search")
        u8(page.tooManyResults ? 1 : 0);
    return *this;
}

ServerMessageWriter& ServerMessageWriter::storeHistory(uint32_t page, uint32_t pageCount, const std::vector<StoreHistoryFields>& entries)
{
    u8(StoreHistoryMessage);
    // Before client version 1097 the page has 16 bits and a zero byte follows it, so the number of
    // pages is not sent.
    if (m_profile.clientVersion >= 1097)
        u32(page).u32(pageCount);
    else
        u16(static_cast<uint16_t>(page)).u8(0);
    u8(static_cast<uint8_t>(entries.size()));
    for (const StoreHistoryFields& entry : entries) {
        if (m_profile.clientVersion < kReworkedStoreClientVersion) {
            u32(entry.value).u8(entry.kind).u32(static_cast<uint32_t>(entry.amount)).string(entry.text);
            continue;
        }
        // From client version 1291 an entry gains a fixed number in front, the kind of coin and a
        // zero byte at its end.
        u32(0x5EED).u32(entry.value).u8(entry.kind).u32(static_cast<uint32_t>(entry.amount)).u8(entry.coinKind).string(entry.text).u8(0);
    }
    return *this;
}

ServerMessageWriter& ServerMessageWriter::storePurchase(std::string_view message, uint32_t coins, uint32_t transferableCoins)
{
    u8(StorePurchaseMessage).u8(0).string(message);
    // The balances go with the purchase only below client version 1291.
    if (m_profile.clientVersion < kReworkedStoreClientVersion)
        u32(coins).u32(transferableCoins);
    return *this;
}

// The tier is sent for classified items from client version 1281. The caller's classified member
// must match what the client knows of the item.
ServerMessageWriter& ServerMessageWriter::marketItem(const MarketItemFields& item)
{
    u16(item.id);
    if (item.classified && m_profile.clientVersion >= kTieredMarketClientVersion)
        u8(item.tier);
    return *this;
}

// Used for the prices of offers and of statistics. Below client version 1281 the price must fit 32
// bits.
ServerMessageWriter& ServerMessageWriter::marketPrice(uint64_t price)
{
    if (m_profile.clientVersion >= 1281)
        return u64(price);
    return u32(static_cast<uint32_t>(price));
}

// From client version 1281 the balance and the vocation are gone, and the message starts with the
// number of offers.
ServerMessageWriter& ServerMessageWriter::marketEnter(
    uint64_t balance, uint8_t vocation, uint8_t offers, const std::vector<MarketDepotItem>& items)
{
    u8(MarketEnterMessage);
    if (m_profile.clientVersion < kTieredMarketClientVersion) {
        // Three steps among the older versions: up to 980 the balance has 32 bits, above it 64,
        // and the vocation follows below 950 only.
        if (m_profile.clientVersion <= 980)
            u32(static_cast<uint32_t>(balance));
        else
            u64(balance);
        if (m_profile.clientVersion < 950)
            u8(vocation);
    }
    u8(offers).u16(static_cast<uint16_t>(items.size()));
    // marketItem may add a tier between the id and the count of an entry.
    for (const MarketDepotItem& entry : items)
        marketItem(entry.item).u16(entry.count);
    return *this;
}

// Sends the item, one text for each description slot, and then the statistics of purchases and of
// sales.
ServerMessageWriter& ServerMessageWriter::marketDetail(const MarketDetailFields& detail)
{
    u8(MarketDetailMessage).marketItem(detail.item);
    const int slots = marketDescriptionSlotsOf(m_profile.clientVersion);
    // Slots are counted from 1 and have no number on the wire, so a missing description must go
    // out as an empty text to keep the later ones in place.
    for (int slot = 1; slot <= slots; ++slot) {
        // Slot 16 is left out entirely without its feature. Client version 1100 has 17 slots and
        // then sends 16 texts.
        if (slot == 16 && !m_profile.has(Zmb::GameMarketSixteenthDescription))
            continue;
        const auto found = detail.descriptions.find(slot);
        // Both branches become string views, which gives them one type and avoids copying the
        // description.
        string(found == detail.descriptions.end() ? std::string_view() : std::string_view(found->second));
    }
    for (const auto* list : {&detail.purchases, &detail.sales}) {
        u8(static_cast<uint8_t>(list->size()));
        for (const MarketStatisticFields& statistic : *list) {
            // The prices of a statistic have no count; marketPrice sets the width of each.
            u32(statistic.transactions);
            for (const uint64_t price : statistic.prices)
                marketPrice(price);
        }
    }
    return *this;
}

// browseId must be the id that the browse message was opened with, as it decides the fields.
ServerMessageWriter& ServerMessageWriter::marketOffer(const MarketOfferFields& offer, uint16_t browseId)
{
    u32(offer.timestamp).u16(offer.counter);
    if (marketOffersNameTheirItem(browseId))
        marketItem(offer.item);
    u16(offer.amount).marketPrice(offer.price);
    // Browse ids 1 and 0xFFFF end an offer with its state. Ids 2 and 0xFFFE have neither state nor
    // name, and an item's page gives the player's name.
    if (browseId == 1 || browseId == 0xFFFF)
        u8(offer.state);
    else if (!marketOffersNameTheirItem(browseId))
        string(offer.playerName);
    return *this;
}

// Opens the page by item or by a special kind, then sends the offers to buy and to sell with
// 32-bit counts.
ServerMessageWriter& ServerMessageWriter::marketBrowse(const MarketBrowseFields& browse)
{
    u8(MarketBrowseMessage);
    const bool tiered = m_profile.clientVersion >= kTieredMarketClientVersion;
    uint16_t browseId = browse.special;
    if (browse.item) {
        // Remembers the item's id, since the offers below are shaped by it and not by the kind
        // byte.
        browseId = browse.item->id;
        if (tiered)
            u8(kMarketItemBrowseKind);
        marketItem(*browse.item);
    } else if (tiered) {
        // A special kind has a single byte from client version 1281, and 3 already means an item
        // there. The older 16-bit ids such as 0xFFFF are therefore refused.
        requireForm(browse.special <= 0xFF && browse.special != kMarketItemBrowseKind, "a browse kind of that value");
        u8(static_cast<uint8_t>(browse.special));
    } else {
        // Before client version 1281 the special kind takes the place of an item's id, in the same
        // 16 bits.
        u16(browse.special);
    }
    for (const auto* list : {&browse.buyOffers, &browse.sellOffers}) {
        u32(static_cast<uint32_t>(list->size()));
        for (const MarketOfferFields& offer : *list)
            marketOffer(offer, browseId);
    }
    return *this;
}

// Prey, the imbuing window, weapon proficiency and the destiny wheel.

namespace {

// 0x3D appears here with a second meaning; detachPaperdoll uses the same byte.
enum ProgressionMessageOpcode : uint8_t {
    ProficiencyReshapeMessage = 0x3D,
    ProficiencyCatalogMessage = 0x5A,
    ProficienciesMessage = 0x5B,
    DestinyWheelMessage = 0x5F,
    ProficiencyMessage = 0xC4,
    PreySlotMessage = 0xE8,
    ImbuingWindowMessage = 0xEB,
};

constexpr uint16_t kPreyWideTailClientVersion = 1150;
// Compared with both the protocol and the client version; reaching it in either one is enough.
constexpr uint16_t kImbuingKindVersion = 860;
// The states decide the body of preySlot. They are compared by value, and a state outside 0 to 6
// has no body and no tail.
constexpr uint8_t kPreyLockedState = 0;
constexpr uint8_t kPreyInactiveState = 1;
constexpr uint8_t kPreyActiveState = 2;
constexpr uint8_t kPreySelectionState = 3;
constexpr uint8_t kPreyChangedSelectionState = 4;
constexpr uint8_t kPreyListState = 5;
constexpr uint8_t kPreyWildcardState = 6;
// The three kinds of imbuing window. Older profiles know just the item kind and send no kind byte.
constexpr uint8_t kImbuingOpenKind = 0;
constexpr uint8_t kImbuingItemKind = 1;
constexpr uint8_t kImbuingScrollKind = 2;

}

// Writes the slot and its state, the fields of that state, and a tail with the reroll time. The
// small functions below are shared by several states, so a change to one changes them all.
ServerMessageWriter& ServerMessageWriter::preySlot(const PreySlot& slot)
{
    // A prey's look goes without the mount and the wings, aura, effect and shader.
    const auto creature = [this](const PreyCreature& prey) { string(prey.name).outfit(prey.outfit, false); };
    const auto choices = [&] {
        u8(static_cast<uint8_t>(slot.choices.size()));
        for (const PreyCreature& prey : slot.choices)
            creature(prey);
    };
    // Four bytes wherever it appears: the type, a 16-bit value and the grade.
    const auto bonus = [&] { u8(slot.bonusType).u16(slot.bonusValue).u8(slot.bonusGrade); };
    // Race ids are counted in 16 bits, while the choices with a look are counted in 8.
    const auto raceIds = [&] {
        u16(static_cast<uint16_t>(slot.raceIds.size()));
        for (const uint16_t raceId : slot.raceIds)
            u16(raceId);
    };
    u8(PreySlotMessage).u8(slot.slot).u8(slot.state);
    switch (slot.state) {
    case kPreyLockedState: u8(slot.lock); break;
    case kPreyActiveState:
        creature(slot.creature);
        bonus();
        u16(slot.timeLeft);
        break;
    case kPreySelectionState: choices(); break;
    // Differs from the plain selection by the bonus ahead of the choices.
    case kPreyChangedSelectionState:
        bonus();
        choices();
        break;
    case kPreyListState: raceIds(); break;
    case kPreyWildcardState:
        bonus();
        raceIds();
        break;
    // An inactive slot has no fields of its own but still gets the tail, unlike an unknown state.
    case kPreyInactiveState: break;
    // Returns at once, so the message ends at the state byte.
    default: return *this;
    }
    // The tail has 5 bytes from client version 1150, the time in 32 bits and the wildcards. Before
    // that it is the low 16 bits of the time.
    if (m_profile.clientVersion >= kPreyWideTailClientVersion)
        return u32(slot.rerollTime).u8(slot.wildcards);
    return u16(static_cast<uint16_t>(slot.rerollTime));
}

// The newer form has a tier where the older has a group's name, and it leaves out the premium
// flag, the success rate and the cost of protection.
ServerMessageWriter& ServerMessageWriter::imbuement(const ImbuementFields& imbuement)
{
    const bool current = m_profile.protocolVersion >= kImbuingKindVersion || m_profile.clientVersion >= kImbuingKindVersion;
    u32(imbuement.id).string(imbuement.name).string(imbuement.description);
    if (current)
        u8(imbuement.tier);
    else
        string(imbuement.group);
    u16(imbuement.imageId).u32(imbuement.duration);
    if (!current)
        u8(imbuement.premiumOnly ? 1 : 0);
    // Each source names its item, a text and the amount needed.
    u8(static_cast<uint8_t>(imbuement.sources.size()));
    for (const ImbuementSourceFields& source : imbuement.sources)
        u16(source.itemId).string(source.description).u16(source.count);
    u32(imbuement.cost);
    if (!current)
        u8(imbuement.successRate).u32(imbuement.protectionCost);
    return *this;
}

// Writes the start of an imbuing window. In newer profiles that includes the kind and a zero byte.
ServerMessageWriter& ServerMessageWriter::imbuingWindowOfKind(uint8_t kind)
{
    u8(ImbuingWindowMessage);
    if (m_profile.protocolVersion >= kImbuingKindVersion || m_profile.clientVersion >= kImbuingKindVersion)
        return u8(kind).u8(0);
    // Without a kind byte the client could not tell the windows apart, so kinds other than the
    // item's are refused.
    requireForm(kind == kImbuingItemKind, "an imbuing window of another kind than the item's");
    return *this;
}

// The message that opens the window has just the item's id after its head.
ServerMessageWriter& ServerMessageWriter::openImbuingWindow(uint16_t itemId)
{
    return imbuingWindowOfKind(kImbuingOpenKind).u16(itemId);
}

// Lists the item's slots, then the imbuements on offer, then the items they need, with counts of
// 8, 16 and 32 bits in turn.
ServerMessageWriter& ServerMessageWriter::imbuingItemWindow(const ImbuingItemWindow& window)
{
    imbuingWindowOfKind(kImbuingItemKind).u16(window.itemId).string(window.text).u8(window.value);
    u8(static_cast<uint8_t>(window.slots.size()));
    for (const ImbuingSlot& slot : window.slots) {
        u8(slot.presence);
        // Only a presence of 1 has an imbuement and its two numbers after it. Another value ends
        // the slot.
        if (slot.presence == 1)
            imbuement(slot.imbuement).u32(slot.first).u32(slot.second);
    }
    u16(static_cast<uint16_t>(window.imbuements.size()));
    for (const ImbuementFields& offered : window.imbuements)
        imbuement(offered);
    u32(static_cast<uint32_t>(window.neededItems.size()));
    for (const ImbuingNeededItem& item : window.neededItems)
        u16(item.id).u16(item.count);
    return *this;
}

ServerMessageWriter& ServerMessageWriter::imbuingScrollWindow(
    const std::vector<ImbuementFields>& imbuements, const std::vector<ImbuingNeededItem>& neededItems)
{
    // Two zero bytes come before the lists, which have the same form as those at the end of the
    // item window.
    imbuingWindowOfKind(kImbuingScrollKind).u8(0).u8(0);
    u16(static_cast<uint16_t>(imbuements.size()));
    for (const ImbuementFields& offered : imbuements)
        imbuement(offered);
    u32(static_cast<uint32_t>(neededItems.size()));
    for (const ImbuingNeededItem& item : neededItems)
        u16(item.id).u16(item.count);
    return *this;
}

ServerMessageWriter& ServerMessageWriter::weaponProficiencyCatalog(const std::vector<ProficiencyCatalogEntry>& entries)
{
    u8(ProficiencyCatalogMessage).u16(static_cast<uint16_t>(entries.size()));
    for (const ProficiencyCatalogEntry& entry : entries) {
        u16(entry.first).u16(entry.second);
        // The third number is part of an entry only with the perks feature, between the other two
        // and the text.
        if (m_profile.has(Zmb::GameProficiencyPerks))
            u16(entry.third);
        string(entry.text);
    }
    return *this;
}

ServerMessageWriter& ServerMessageWriter::weaponProficiency(const WeaponProficiency& proficiency)
{
    return u8(ProficiencyMessage).proficiencyFields(proficiency);
}

// The fields of each entry are the same as in the message for one proficiency; only the opcode and
// a 16-bit count differ.
ServerMessageWriter& ServerMessageWriter::weaponProficiencies(const std::vector<WeaponProficiency>& proficiencies)
{
    u8(ProficienciesMessage).u16(static_cast<uint16_t>(proficiencies.size()));
    for (const WeaponProficiency& proficiency : proficiencies)
        proficiencyFields(proficiency);
    return *this;
}

// The perks, if the profile has them, stand between the pairs and the closing value, so an older
// reader would take their count for part of that value.
ServerMessageWriter& ServerMessageWriter::proficiencyFields(const WeaponProficiency& proficiency)
{
    u16(proficiency.id).u32(proficiency.amount).u8(static_cast<uint8_t>(proficiency.pairs.size()));
    for (const auto& [first, second] : proficiency.pairs)
        u8(first).u8(second);
    if (m_profile.has(Zmb::GameProficiencyPerks)) {
        u8(static_cast<uint8_t>(proficiency.perks.size()));
        for (const ProficiencyPerk& perk : proficiency.perks)
            u8(perk.grade).u8(perk.slot).u16(perk.modifier).u8(perk.refineLevel);
    }
    return u16(proficiency.value);
}

// The entries pair a 16-bit value with a byte, the reverse of the widths in some other lists here.
ServerMessageWriter& ServerMessageWriter::weaponProficiencyReshape(
    uint16_t id, uint8_t first, uint8_t second, const std::vector<std::pair<uint16_t, uint8_t>>& entries)
{
    u8(ProficiencyReshapeMessage).u16(id).u8(first).u8(second).u8(static_cast<uint8_t>(entries.size()));
    for (const auto& [value, byte] : entries)
        u16(value).u8(byte);
    return *this;
}

// A presence of 0 ends the message after that byte, and the rest of the wheel is ignored.
ServerMessageWriter& ServerMessageWriter::destinyWheel(const DestinyWheel& wheel)
{
    u8(DestinyWheelMessage).u32(wheel.playerId).u8(wheel.presence);
    if (wheel.presence == 0)
        return *this;
    u8(wheel.firstByte).u8(wheel.secondByte).u16(wheel.firstWord).u16(wheel.secondWord);
    // The slots have no count, so their number must match the layout; the lists after them have
    // counts of 16 and 8 bits.
    for (const uint16_t value : wheel.slots)
        u16(value);
    u16(static_cast<uint16_t>(wheel.promotionScrolls.size()));
    for (const uint16_t scroll : wheel.promotionScrolls)
        u16(scroll);
    u8(static_cast<uint8_t>(wheel.activeGems.size()));
    for (const uint16_t gem : wheel.activeGems)
        u16(gem);
    u16(static_cast<uint16_t>(wheel.revealedGems.size()));
    for (const WheelGem& gem : wheel.revealedGems) {
        u16(gem.id).u8(gem.locked).u8(gem.domain).u8(gem.quality).u8(gem.lesserBonus);
        // Higher quality adds bonuses: quality 0 sends the lesser one, 1 also the regular one, and
        // 2 or more also the supreme one.
        if (gem.quality >= 1)
            u8(gem.regularBonus);
        if (gem.quality >= 2)
            u8(gem.supremeBonus);
    }
    // The basic grades come first, then the supreme ones, both as pairs with a one-byte count.
    for (const auto* grades : {&wheel.basicGrades, &wheel.supremeGrades}) {
        u8(static_cast<uint8_t>(grades->size()));
        for (const auto& [key, grade] : *grades)
            u8(key).u8(grade);
    }
    return *this;
}

// The player's state and sheet, cooldowns and window signals.

namespace {

// Many of these messages are short and fixed. The sheet messages further down, playerStats and
// playerSkills, vary the most with the profile.
enum PlayerMessageOpcode : uint8_t {
    DeathMessage = 0x28,
    SupplyStashAvailableMessage = 0x2A,
    WeaponProficiencyExperienceMessage = 0x5C,
    PassiveDataMessage = 0x5E,
    TakeScreenshotMessage = 0x75,
    InspectionStateMessage = 0x77,
    CloseNpcTradeMessage = 0x7C,
    CloseTradeMessage = 0x7F,
    CloseForgeWindowsMessage = 0x89,
    BlessingsMessage = 0x9C,
    BasicDataMessage = 0x9F,
    StatsMessage = 0xA0,
    SkillsMessage = 0xA1,
    PlayerStatesMessage = 0xA2,
    CancelAttackMessage = 0xA3,
    SpellCooldownMessage = 0xA4,
    SpellGroupCooldownMessage = 0xA5,
    MultiUseCooldownMessage = 0xA6,
    RuleViolationChannelMessage = 0xAE,
    RuleViolationRemoveMessage = 0xAF,
    RuleViolationCancelMessage = 0xB0,
    OpenOwnPrivateChannelMessage = 0xB2,
    CloseChannelMessage = 0xB3,
    CancelWalkMessage = 0xB5,
    WalkWaitMessage = 0xB6,
    OpenPvpSituationsMessage = 0xB8,
    SupplyTrackerMessage = 0xCE,
    TutorialHintMessage = 0xDC,
    DailyRewardStateMessage = 0xDE,
    StoreErrorMessage = 0xE0,
    PreyFreeRerollsMessage = 0xE6,
    PreyTimeLeftMessage = 0xE7,
    PreyRerollPriceMessage = 0xE9,
    StoreOfferDescriptionMessage = 0xEA,
    CloseImbuementWindowMessage = 0xEC,
    ResourceBalanceMessage = 0xEE,
    WorldTimeMessage = 0xEF,
    StoreCoinsMessage = 0xF2,
};

// The decimals of the sheet go with two places.
constexpr uint8_t kSheetDecimalPlaces = 2;

}

// The spell ids take 8 or 16 bits by a feature, but their count has 16 bits in both cases.
ServerMessageWriter& ServerMessageWriter::playerBasicData(const PlayerBasicData& data)
{
    const bool wideSpells = m_profile.has(Zmb::GameWideSpellIds);
    u8(BasicDataMessage).u8(data.premium ? 1 : 0);
    // The expiry is sent as 0 even for a premium player.
    if (m_profile.has(Zmb::GamePremiumExpiry))
        u32(0);
    u8(data.vocation);
    if (m_profile.has(Zmb::GameBasicDataExtraByte))
        u8(0);
    u16(static_cast<uint16_t>(data.spells.size()));
    for (const uint16_t spell : data.spells)
        wideSpells ? u16(spell) : u8(static_cast<uint8_t>(spell));
    if (m_profile.clientVersion >= 1281)
        u8(0);
    return *this;
}

// Writes the player's sheet. The magic level belongs to this message below client version 1281 and
// to playerSkills from there on, so a test of a newer profile must look for it there.
ServerMessageWriter& ServerMessageWriter::playerStats(const PlayerStats& stats)
{
    const uint16_t version = m_profile.clientVersion;
    const bool newerSheet = version >= 1281;
    // Health, mana and the mana shield share one width. Without the feature the values keep their
    // low 16 bits.
    const auto pointsField = [&](uint32_t value) -> ServerMessageWriter& {
        return m_profile.has(Zmb::GameWideHealthAndMana) ? u32(value) : u16(static_cast<uint16_t>(value));
    };
    // Writes the field if the profile has the feature, and nothing at all if not.
    const auto optionalWord = [&](Zmb::GameFeature feature, uint16_t value) {
        if (m_profile.has(feature))
            u16(value);
    };

    u8(StatsMessage);
    pointsField(stats.health);
    pointsField(stats.maxHealth);
    if (m_profile.has(Zmb::GameWideFreeCapacity))
        u32(stats.freeCapacity);
    else
        u16(static_cast<uint16_t>(stats.freeCapacity));
    // From client version 1281 the total capacity is not part of this message, even with its
    // feature.
    if (!newerSheet && m_profile.has(Zmb::GameTotalCapacity))
        u32(stats.totalCapacity);
    if (m_profile.has(Zmb::GameWideExperience))
        u64(stats.experience);
    else
        u32(static_cast<uint32_t>(stats.experience));
    if (m_profile.has(Zmb::GameWideLevel))
        u16(stats.level);
    else
        u8(static_cast<uint8_t>(stats.level));
    u8(stats.levelPercent);
    if (m_profile.has(Zmb::GameExperienceRates)) {
        // Client version 860 is singled out: with the rates feature it has the list of rates like
        // 1097 and later. Other versions below 1097 send one decimal instead.
        if (version == 860 || version >= 1097) {
            for (size_t type = 0; type < stats.experienceRates.size(); ++type) {
                // The second rate is left out from client version 1281. With four rates in the
                // array, that makes 6 bytes instead of 8.
                if (!(type == 1 && newerSheet))
                    u16(stats.experienceRates[type]);
            }
        } else {
            decimal(stats.decimalRate, kSheetDecimalPlaces);
        }
    }
    pointsField(stats.mana);
    pointsField(stats.maxMana);
    if (!newerSheet) {
        u8(stats.magicLevel);
        // This feature adds a byte here and a 16-bit base speed further down.
        if (m_profile.has(Zmb::GameBaseValues))
            u8(stats.baseMagicLevel);
        u8(stats.magicLevelPercent);
    }
    if (m_profile.has(Zmb::GameSoul))
        u8(stats.soul);
    // These four are independent 16-bit fields, and their order is fixed while any of them may be
    // missing.
    optionalWord(Zmb::GameStamina, stats.stamina);
    optionalWord(Zmb::GameBaseValues, stats.baseSpeed);
    optionalWord(Zmb::GameRegenerationTime, stats.regenerationTime);
    optionalWord(Zmb::GameOfflineTrainingTime, stats.offlineTrainingTime);
    // Not the same test as for the rates: from client version 1097 the boost time is sent even
    // without the rates feature.
    if (version >= 1097 || (version == 860 && m_profile.has(Zmb::GameExperienceRates)))
        u16(stats.experienceBoostTime).u8(stats.canBuyExperienceBoost ? 1 : 0);
    if (newerSheet) {
        // The newer sheet ends with the mana shield, in the same width as health and mana.
        pointsField(stats.manaShield);
        pointsField(stats.maxManaShield);
    }
    return *this;
}

// Writes the magic level for newer clients, the seven main skills, and then further groups that
// each depend on a feature.
ServerMessageWriter& ServerMessageWriter::playerSkills(const PlayerSkills& skills)
{
    const uint16_t version = m_profile.clientVersion;
    const bool newerSheet = version >= 1281;
    // The levels and the base levels have separate width features, so one can have 16 bits while
    // the other has 8.
    const auto levelField = [&](Zmb::GameFeature wide, uint16_t value) {
        if (m_profile.has(wide))
            u16(value);
        else
            u8(static_cast<uint8_t>(value));
    };
    // Used for the skills from index 7 on, which have a level and a base level in 16 bits and no
    // percentage.
    const auto skillWithoutPercent = [&](int skill) { u16(skills.skills[skill].level).u16(skills.skills[skill].baseLevel); };

    u8(SkillsMessage);
    // The newer form gives percentages in hundredths, so 50 is sent as 5000, after a 16-bit zero.
    if (newerSheet)
        u16(skills.magicLevel).u16(skills.baseMagicLevel).u16(0).u16(static_cast<uint16_t>(skills.magicLevelPercent * 100));
    for (int skill = 0; skill < 7; ++skill) {
        const PlayerSkill& values = skills.skills[skill];
        levelField(Zmb::GameWideSkillLevels, values.level);
        if (m_profile.has(Zmb::GameBaseValues))
            levelField(Zmb::GameWideBaseSkillLevels, values.baseLevel);
        // Newer clients get a zero word and the percentage times 100; older ones a single byte
        // with the plain percentage.
        if (newerSheet)
            u16(0).u16(static_cast<uint16_t>(values.percent * 100));
        else
            u8(values.percent);
    }
    if (m_profile.has(Zmb::GameExtraSkills)) {
        for (const int skill : {7, 8, 9, 10, 11, 12}) {
            // Skills 10 and 12 need a second feature. Without it the group is 7, 8, 9 and 11.
            const bool onlyWithAll = skill == 10 || skill == 12;
            if (!onlyWithAll || m_profile.has(Zmb::GameAllExtraSkills))
                skillWithoutPercent(skill);
        }
    }
    if (m_profile.has(Zmb::GameSkillsExtraByte))
        u8(0);
    if (m_profile.has(Zmb::GameSkillsWithCapacity)) {
        // Client version 1332 added skill 16 to this group. The two capacities follow in either
        // case.
        const int lastSkill = version >= 1332 ? 16 : 15;
        for (int skill = 13; skill <= lastSkill; ++skill)
            skillWithoutPercent(skill);
        u32(skills.totalCapacity).u32(skills.baseCapacity);
    }
    if (m_profile.has(Zmb::GameCombatValues)) {
        // These capacities have members of their own, apart from those written with the skills, so
        // a profile with both features sends two pairs.
        u32(skills.combatTotalCapacity).u32(skills.combatBaseCapacity);
        u16(skills.flatDamageHealing).u16(skills.attackValue).u8(skills.attackElement);
        decimal(skills.convertedDamage, kSheetDecimalPlaces).u8(skills.convertedDamageElement);
        for (const double imbuement : skills.imbuements)
            decimal(imbuement, kSheetDecimalPlaces);
        u16(skills.defenseWords[0]).u16(skills.defenseWords[1]);
        // The third word starts at client version 1500. The fourth, further down, is sent in all
        // versions, so the indices are not a plain run.
        if (version >= 1500)
            u16(skills.defenseWords[2]);
        decimal(skills.defenseDecimals[0], kSheetDecimalPlaces).decimal(skills.defenseDecimals[1], kSheetDecimalPlaces);
        u16(skills.defenseWords[3]);
        u8(static_cast<uint8_t>(skills.absorbValues.size()));
        // The absorbed elements are the one part of the combat values with a count; the arrays
        // around them have fixed sizes.
        for (const auto& [element, value] : skills.absorbValues)
            u8(element).decimal(value, kSheetDecimalPlaces);
        for (const double bonus : skills.forgeBonuses)
            decimal(bonus, kSheetDecimalPlaces);
    }
    return *this;
}

ServerMessageWriter& ServerMessageWriter::death(uint8_t type, uint8_t penalty)
{
    u8(DeathMessage);
    if (m_profile.has(Zmb::GameDeathType))
        u8(type);
    // Without the type feature the death counts as type 0. The penalty then depends on its own
    // feature alone; with both features a death of type 1 sends no penalty.
    const uint8_t sentType = m_profile.has(Zmb::GameDeathType) ? type : 0;
    if (m_profile.has(Zmb::GameDeathPenalty) && sentType == 0)
        u8(penalty);
    if (m_profile.clientVersion >= 1281)
        u8(0);
    return *this;
}

ServerMessageWriter& ServerMessageWriter::supplyStashAvailability(bool available)
{
    u8(SupplyStashAvailableMessage).u8(available ? 1 : 0);
    // One more byte from protocol version 1220, not from a client version.
    if (m_profile.protocolVersion >= 1220)
        u8(0);
    return *this;
}

ServerMessageWriter& ServerMessageWriter::passiveData(uint8_t kind, uint32_t a, uint32_t b, bool flag)
{
    u8(PassiveDataMessage).u8(0).u8(kind);
    // Kind 0 uses all the arguments, kind 1 sends two zero bytes, and other kinds end after the
    // kind. A zero byte comes before the kind in each case.
    if (kind == 0)
        u32(a).u32(b).u8(flag ? 1 : 0);
    else if (kind == 1)
        u8(0).u8(0);
    return *this;
}

ServerMessageWriter& ServerMessageWriter::takeScreenshot(uint8_t type)
{
    return u8(TakeScreenshotMessage).u8(type);
}

ServerMessageWriter& ServerMessageWriter::blessings(uint16_t blessings, uint8_t status)
{
    u8(BlessingsMessage).u16(blessings);
    // The status byte starts at client version 860.
    if (m_profile.clientVersion >= 860)
        u8(status);
    return *this;
}

// Sends the state bits in 64, 32, 16 or 8 bits. The high bits are lost in a narrower field, so a
// state must be tested with a profile that has room for it.
ServerMessageWriter& ServerMessageWriter::playerStates(uint64_t states)
{
    const uint16_t version = m_profile.clientVersion;
    u8(PlayerStatesMessage);
    if (version >= 1405)
        u64(states);
    else if (version >= 1281)
        u32(static_cast<uint32_t>(states));
    else if (m_profile.has(Zmb::GameWidePlayerStates))
        u16(static_cast<uint16_t>(states));
    else
        u8(static_cast<uint8_t>(states));
    // The extra byte needs both the feature and client version 1281.
    if (version >= 1281 && m_profile.has(Zmb::GamePlayerStatesExtraByte))
        u8(0);
    return *this;
}

// Without the sequence feature the message is its opcode alone.
ServerMessageWriter& ServerMessageWriter::cancelAttack(uint32_t sequence)
{
    u8(CancelAttackMessage);
    if (m_profile.has(Zmb::GameAttackSequence))
        u32(sequence);
    return *this;
}

ServerMessageWriter& ServerMessageWriter::cancelWalk(uint8_t direction)
{
    return u8(CancelWalkMessage).u8(direction);
}

ServerMessageWriter& ServerMessageWriter::walkWait(uint16_t milliseconds)
{
    return u8(WalkWaitMessage).u16(milliseconds);
}

ServerMessageWriter& ServerMessageWriter::openPvpSituations(uint8_t count)
{
    return u8(OpenPvpSituationsMessage).u8(count);
}

ServerMessageWriter& ServerMessageWriter::resourceBalance(uint8_t type, uint64_t value)
{
    u8(ResourceBalanceMessage).u8(type);
    // Types 30 to 33 have a balance of 32 bits and the others 64. The type is thus needed to know
    // the length.
    const bool fourBytes = type >= 30 && type <= 33;
    return fourBytes ? u32(static_cast<uint32_t>(value)) : u64(value);
}

ServerMessageWriter& ServerMessageWriter::storeCoins(bool flag, uint32_t coins, uint32_t transferableCoins)
{
    u8(StoreCoinsMessage);
    // Before client version 1291 the message holds a zero byte, and the arguments are not used.
    if (m_profile.clientVersion < 1291)
        return u8(0);
    u8(flag ? 1 : 0);
    // A false flag ends the message, so the coins are sent only with a true one.
    if (!flag)
        return *this;
    u8(0).u8(0).u32(coins).u32(transferableCoins).u32(0);
    if (m_profile.has(Zmb::GameExtraSessionFields))
        u32(0);
    return *this;
}

ServerMessageWriter& ServerMessageWriter::weaponProficiencyExperience(uint16_t itemId, uint32_t experience, bool flag)
{
    return u8(WeaponProficiencyExperienceMessage).u16(itemId).u32(experience).u8(flag ? 1 : 0);
}

ServerMessageWriter& ServerMessageWriter::inspectionState(uint32_t a, uint8_t b)
{
    return u8(InspectionStateMessage).u32(a).u8(b);
}

ServerMessageWriter& ServerMessageWriter::closeNpcTrade()
{
    return u8(CloseNpcTradeMessage);
}

ServerMessageWriter& ServerMessageWriter::closeTrade()
{
    return u8(CloseTradeMessage);
}

ServerMessageWriter& ServerMessageWriter::closeForgeWindows()
{
    return u8(CloseForgeWindowsMessage);
}

// The spell's id has the width used by playerBasicData, so both follow one feature.
ServerMessageWriter& ServerMessageWriter::spellCooldown(uint16_t spellId, uint32_t milliseconds)
{
    u8(SpellCooldownMessage);
    if (m_profile.has(Zmb::GameWideSpellIds))
        u16(spellId);
    else
        u8(static_cast<uint8_t>(spellId));
    return u32(milliseconds);
}

ServerMessageWriter& ServerMessageWriter::spellGroupCooldown(uint8_t group, uint32_t milliseconds)
{
    return u8(SpellGroupCooldownMessage).u8(group).u32(milliseconds);
}

ServerMessageWriter& ServerMessageWriter::multiUseCooldown(uint32_t milliseconds)
{
    return u8(MultiUseCooldownMessage).u32(milliseconds);
}

ServerMessageWriter& ServerMessageWriter::ruleViolationChannel(uint16_t channelId)
{
    return u8(RuleViolationChannelMessage).u16(channelId);
}

ServerMessageWriter& ServerMessageWriter::ruleViolationRemove(std::string_view name)
{
    u8(RuleViolationRemoveMessage);
    // From client version 1200 the body is two fixed positions in place of a name, and the
    // argument is ignored.
    if (m_profile.clientVersion >= 1200)
        return position(100, 100, 7).position(101, 100, 7);
    return string(name);
}

ServerMessageWriter& ServerMessageWriter::ruleViolationCancel(std::string_view name)
{
    return u8(RuleViolationCancelMessage).string(name);
}

ServerMessageWriter& ServerMessageWriter::openOwnPrivateChannel(uint16_t channelId, std::string_view name)
{
    return u8(OpenOwnPrivateChannelMessage).u16(channelId).string(name);
}

ServerMessageWriter& ServerMessageWriter::closeChannel(uint16_t channelId)
{
    return u8(CloseChannelMessage).u16(channelId);
}

ServerMessageWriter& ServerMessageWriter::supplyTracker(uint16_t itemId)
{
    return u8(SupplyTrackerMessage).u16(itemId);
}

ServerMessageWriter& ServerMessageWriter::tutorialHint(uint8_t hintId)
{
    return u8(TutorialHintMessage).u8(hintId);
}

ServerMessageWriter& ServerMessageWriter::dailyRewardCollectionState(uint8_t state)
{
    return u8(DailyRewardStateMessage).u8(state);
}

ServerMessageWriter& ServerMessageWriter::storeError(uint8_t errorType, std::string_view message)
{
    return u8(StoreErrorMessage).u8(errorType).string(message);
}

// The wide form packs both numbers into 32 bits, with the slot in the upper half. Slot 2 with
// value 5 is 0x00020005, sent as 5, 0, 2, 0; the older form sends 2, 5, 0.
ServerMessageWriter& ServerMessageWriter::preyFreeRerolls(uint8_t slot, uint16_t value)
{
    u8(PreyFreeRerollsMessage);
    if (m_profile.has(Zmb::GameWidePreyFields))
        return u32(static_cast<uint32_t>(slot) << 16 | value);
    return u8(slot).u16(value);
}

ServerMessageWriter& ServerMessageWriter::preyTimeLeft(uint8_t slot, uint16_t timeLeft)
{
    return u8(PreyTimeLeftMessage).u8(slot).u16(timeLeft);
}

ServerMessageWriter& ServerMessageWriter::preyRerollPrice(uint32_t price, uint8_t a, uint8_t b)
{
    u8(PreyRerollPriceMessage).u32(price);
    // From protocol version 1230 the message grows by 12 bytes: the two given ones, two 32-bit
    // zeros and two zero bytes.
    if (m_profile.protocolVersion >= 1230)
        u8(a).u8(b).u32(0).u32(0).u8(0).u8(0);
    return *this;
}

ServerMessageWriter& ServerMessageWriter::storeOfferDescription(uint32_t offerId, std::string_view description)
{
    return u8(StoreOfferDescriptionMessage).u32(offerId).string(description);
}

ServerMessageWriter& ServerMessageWriter::closeImbuementWindow()
{
    return u8(CloseImbuementWindowMessage);
}

ServerMessageWriter& ServerMessageWriter::worldTime(uint8_t hour, uint8_t minute)
{
    return u8(WorldTimeMessage).u8(hour).u8(minute);
}

// The forge, the bosstiary, the highscores, the boss cooldowns, the rewards
// and the server's errors.

namespace {

// The forge's opcodes 0x86 and 0x87 are the creature mark and the trappers below client version
// 1281, so the methods here and there check the version.
enum RewardsMessageOpcode : uint8_t {
    DroppedWordBlockMessage = 0x61,
    BosstiarySlotsMessage = 0x62,
    BosstiaryRacesMessage = 0x73,
    ForgeConfigMessage = 0x86,
    ForgeWindowMessage = 0x87,
    ForgeHistoryMessage = 0x88,
    ForgeResultMessage = 0x8A,
    HighscoresMessage = 0xB1,
    BossCooldownsMessage = 0xBD,
    RewardWallMessage = 0xE2,
    DailyRewardsMessage = 0xE4,
    RewardHistoryMessage = 0xE5,
    ServerErrorMessage = 0xED,
};

// From this client version the two dust limits in forgeData have 16 bits each instead of 8.
constexpr uint16_t kWideForgeDustVersion = 1316;
constexpr uint16_t kBosstiaryTrackerVersion = 1320;
// In the first two slots of bosstiarySlots this id counts as having no boss.
constexpr uint32_t kEmptySlotBossId = 1500;
constexpr int kDroppedWords = 18;
// What a forge configuration without its rules (feature 93) carries in
// their place.
constexpr int kForgeRulesStandIn = 11;
// A forge result with this action ends after its bonus byte.
constexpr uint8_t kForgeTransferAction = 1;

}

// Used for the class prices and for the two convergence lists. A price has 64 bits.
ServerMessageWriter& ServerMessageWriter::forgePrices(const std::vector<ForgePrice>& prices)
{
    u8(static_cast<uint8_t>(prices.size()));
    for (const ForgePrice& price : prices)
        u8(price.tier).u64(price.price);
    return *this;
}

ServerMessageWriter& ServerMessageWriter::forgeItem(const ForgeItem& item)
{
    return u16(item.id).u8(item.tier).u16(item.count);
}

// For the ordinary and the convergence transfers. A donor carries its tier, while a receiver has
// an id and a count only.
ServerMessageWriter& ServerMessageWriter::forgeTransfers(const std::vector<ForgeTransfer>& transfers)
{
    u8(static_cast<uint8_t>(transfers.size()));
    for (const ForgeTransfer& transfer : transfers) {
        u16(static_cast<uint16_t>(transfer.donors.size()));
        for (const ForgeItem& donor : transfer.donors)
            forgeItem(donor);
        u16(static_cast<uint16_t>(transfer.receivers.size()));
        for (const ForgeItem& receiver : transfer.receivers)
            u16(receiver.id).u16(receiver.count);
    }
    return *this;
}

// Sends prices by class, then the rules of fusion and transfer. Convergence adds fields in several
// places, and the wide dust limits change two of them.
ServerMessageWriter& ServerMessageWriter::forgeData(const ForgeConfig& config)
{
    requireForm(m_profile.clientVersion >= kForgeOpcodesVersion, "the forge's configuration");
    const bool convergence = m_profile.has(Zmb::GameForgeConvergence);
    const bool wideDust = m_profile.clientVersion >= kWideForgeDustVersion;
    u8(ForgeConfigMessage).u8(static_cast<uint8_t>(config.classPrices.size()));
    for (const ForgeClassPrices& prices : config.classPrices) {
        u8(prices.classId);
        forgePrices(prices.tiers);
    }
    // Fills the place of the rules with bytes of 7. The length is that of the fixed fields below:
    // 4 for the dust and sliver rates, 2 limits, 1 for fusion, 1 for transfer and 3 for chances
    // make 11. Wide limits add 2, and convergence adds 2.
    if (!m_profile.has(Zmb::GameForgeFusionGrades))
        return raw(std::string(kForgeRulesStandIn + (wideDust ? 2 : 0) + (convergence ? 2 : 0), '\x07'));
    u8(static_cast<uint8_t>(config.fusionGrades.size()));
    for (const auto& [tier, cores] : config.fusionGrades)
        u8(tier).u8(cores);
    // The prices of convergence stand between the grades and the rates, and its two dust costs
    // each follow the normal cost they belong to.
    if (convergence)
        forgePrices(config.convergenceFusionPrices).forgePrices(config.convergenceTransferPrices);
    u8(config.dustPercent).u8(config.dustToSliver).u8(config.sliverToCore).u8(config.dustPercentUpgrade);
    if (wideDust)
        u16(config.maxDustLevel).u16(config.maxDustCap);
    else
        u8(static_cast<uint8_t>(config.maxDustLevel)).u8(static_cast<uint8_t>(config.maxDustCap));
    u8(config.normalDustFusion);
    if (convergence)
        u8(config.convergenceDustFusion);
    u8(config.normalDustTransfer);
    if (convergence)
        u8(config.convergenceDustTransfer);
    return u8(config.fusionChanceBase).u8(config.fusionChanceImproved).u8(config.fusionReduceTierLoss);
}

// Two lists for fusion come first, then the transfers and convergence transfers in the same form,
// and the player's dust last.
ServerMessageWriter& ServerMessageWriter::openForge(const ForgeWindow& window)
{
    requireForm(m_profile.clientVersion >= kForgeOpcodesVersion, "the forge's window");
    u8(ForgeWindowMessage).u16(static_cast<uint16_t>(window.fusionItems.size()));
    // A zero byte goes before each of these items, but not before those in the groups below.
    for (const ForgeItem& item : window.fusionItems)
        u8(0).forgeItem(item);
    u16(static_cast<uint16_t>(window.convergenceFusion.size()));
    for (const std::vector<ForgeItem>& group : window.convergenceFusion) {
        // A convergence group has its own one-byte count, inside the 16-bit count of groups.
        u8(static_cast<uint8_t>(group.size()));
        for (const ForgeItem& item : group)
            forgeItem(item);
    }
    return forgeTransfers(window.transfers).forgeTransfers(window.convergenceTransfers).u16(window.dustLevel);
}

// Unlike the other forge methods this one makes no check of the client version.
ServerMessageWriter& ServerMessageWriter::forgeHistory(uint16_t page, uint16_t lastPage, const std::vector<ForgeHistoryLine>& lines)
{
    u8(ForgeHistoryMessage).u16(page).u16(lastPage).u8(static_cast<uint8_t>(lines.size()));
    for (const ForgeHistoryLine& line : lines)
        u32(line.createdAt).u8(line.actionType).string(line.description).u8(line.bonus);
    return *this;
}

// Writes the action, both items and the bonus, then the fields that the bonus calls for.
ServerMessageWriter& ServerMessageWriter::forgeResult(const ForgeResult& result)
{
    requireForm(m_profile.clientVersion >= kForgeOpcodesVersion, "the forge's result");
    u8(ForgeResultMessage).u8(result.actionType).u8(result.convergence).u8(result.success);
    u16(result.leftItemId).u8(result.leftTier).u16(result.rightItemId).u8(result.rightTier).u8(result.bonus);
    // A transfer has no bonus fields, whatever the bonus byte says.
    if (result.actionType == kForgeTransferAction)
        return *this;
    // Bonus 2 tells the number of cores, and 4 to 8 name an item with its tier. With 0, 1, 3 or
    // above 8 the message ends here.
    if (result.bonus == 2)
        u8(result.coreCount);
    else if (result.bonus >= 4 && result.bonus <= 8)
        u16(result.bonusItemId).u8(result.bonusTier);
    return *this;
}

// A block with the same contents each time, 14 bytes long: a text of five letters with its length,
// a 16-bit number and five bytes.
ServerMessageWriter& ServerMessageWriter::bosstiaryExtraBlock()
{
    return string("extra").u16(9).u8(1).u8(2).u8(3).u8(4).u8(5);
}

ServerMessageWriter& ServerMessageWriter::bosstiary(const std::vector<BosstiaryRace>& races)
{
    const bool extras = m_profile.has(Zmb::GameWidePreyFields);
    u8(BosstiaryRacesMessage).u16(static_cast<uint16_t>(races.size()));
    for (const BosstiaryRace& race : races) {
        u32(race.raceId).u8(race.category).u32(race.kills).u8(0);
        // The tracker byte comes with the feature or from client version 1320, while the extra
        // block needs the feature.
        if (extras || m_profile.clientVersion >= kBosstiaryTrackerVersion)
            u8(race.trackerActive);
        if (extras)
            bosstiaryExtraBlock();
    }
    return *this;
}

// Writes whether the slot is open and its boss id, and the boss's details if there is a boss.
ServerMessageWriter& ServerMessageWriter::bosstiarySlot(const BosstiarySlot& slot, bool noBossAt1500)
{
    u8(slot.unlocked ? 1 : 0).u32(slot.bossId);
    // A locked slot and a boss id of 0 have no details. With noBossAt1500 an open slot with id
    // 1500 sends its flag and id and then stops as well.
    if (slot.unlocked && slot.bossId != 0 && !(noBossAt1500 && slot.bossId == kEmptySlotBossId)) {
        const BosstiarySlotBoss& boss = slot.boss;
        u8(boss.race).u32(boss.killCount).u16(boss.lootBonus).u8(boss.killBonus).u8(boss.raceRepeat).u32(boss.removePrice);
        u8(boss.inactive);
    }
    // The extra flag belongs to the feature and is sent for empty slots too; the block follows
    // when the flag is not 0.
    if (m_profile.has(Zmb::GameWidePreyFields)) {
        u8(slot.extraFlag);
        if (slot.extraFlag != 0)
            bosstiaryExtraBlock();
    }
    return *this;
}

ServerMessageWriter& ServerMessageWriter::bosstiarySlots(const BosstiarySlots& slots)
{
    u8(BosstiarySlotsMessage).u32(slots.playerPoints).u32(slots.totalPointsNextBonus).u16(slots.currentBonus).u16(slots.nextBonus);
    // The rule for id 1500 holds for the player's two slots, while today's slot treats 1500 like
    // any other boss.
    bosstiarySlot(slots.slotOne, true).bosstiarySlot(slots.slotTwo, true).bosstiarySlot(slots.todaySlot, false);
    u8(slots.bossesUnlocked ? 1 : 0);
    // Without unlocked bosses the message ends at the flag, with no count of 0 after it.
    if (!slots.bossesUnlocked)
        return *this;
    u16(static_cast<uint16_t>(slots.unlockedBosses.size()));
    for (const auto& [id, race] : slots.unlockedBosses)
        u32(id).u8(race);
    return *this;
}

// Sends the words 0 to 17, 36 bytes in all, so that a reader that drops the block can be checked
// for dropping exactly that much.
ServerMessageWriter& ServerMessageWriter::droppedWordBlock()
{
    u8(DroppedWordBlockMessage);
    for (int word = 0; word < kDroppedWords; ++word)
        u16(static_cast<uint16_t>(word));
    return *this;
}

// The number of cooldowns has 16 bits, and each pairs a 32-bit id with a 64-bit time.
ServerMessageWriter& ServerMessageWriter::bossCooldowns(const std::vector<std::pair<uint32_t, uint64_t>>& cooldowns)
{
    u8(BossCooldownsMessage).u16(static_cast<uint16_t>(cooldowns.size()));
    for (const auto& [raceId, time] : cooldowns)
        u32(raceId).u64(time);
    return *this;
}

// The two filter lists differ in the width of their ids, 32 bits in the first and 8 in the second.
// Zero fields between the parts keep their places.
ServerMessageWriter& ServerMessageWriter::highscores(const Highscores& scores)
{
    u8(HighscoresMessage).u8(scores.flag).u8(0);
    string(scores.firstText).string(scores.secondText).u8(scores.firstByte).u8(scores.secondByte);
    u8(static_cast<uint8_t>(scores.firstList.size()));
    for (const auto& [id, text] : scores.firstList)
        u32(id).string(text);
    u32(0).u8(static_cast<uint8_t>(scores.secondList.size()));
    for (const auto& [id, text] : scores.secondList)
        u8(id).string(text);
    u8(0).u16(scores.firstWord).u16(scores.secondWord).u8(static_cast<uint8_t>(scores.entries.size()));
    for (const HighscoreRow& row : scores.entries) {
        u32(row.rank).string(row.name).string(row.title).u8(row.vocation).string(row.world).u16(row.level).u8(row.highlighted);
        u64(row.points);
    }
    // Three zero bytes follow the rows before the closing 32-bit value.
    return u8(0).u8(0).u8(0).u32(scores.lastValue);
}

ServerMessageWriter& ServerMessageWriter::rewardWall(const RewardWall& wall)
{
    u8(RewardWallMessage).u8(wall.a).u32(wall.b).u8(wall.c).u8(wall.d);
    // The field just written chooses the body: other than 0, a message and a flag, with one more
    // word if the flag is set; at 0, three numbers instead. Both end with the same word.
    if (wall.d != 0) {
        string(wall.message).u8(wall.flag);
        if (wall.flag != 0)
            u16(wall.x);
    } else {
        u8(wall.w).u32(wall.y).u16(wall.x);
    }
    return u16(wall.z);
}

// The mode chooses between a list to pick from and a bundle given whole. Another mode ends the day
// at its first byte.
ServerMessageWriter& ServerMessageWriter::dailyRewardDay(const DailyRewardDay& day)
{
    u8(day.redeemMode);
    if (day.redeemMode == 1) {
        u8(day.itemsToSelect).u8(static_cast<uint8_t>(day.choices.size()));
        for (const DailyRewardChoice& choice : day.choices)
            u16(choice.itemId).string(choice.name).u32(choice.weight);
    } else if (day.redeemMode == 2) {
        u8(static_cast<uint8_t>(day.bundle.size()));
        for (const DailyRewardBundled& item : day.bundle) {
            u8(item.type);
            // The type of a bundled reward sets its fields: type 1 an item with name and count,
            // type 2 a count, type 3 an item's id. Other types have none.
            if (item.type == 1)
                u16(item.itemId).string(item.name).u8(item.count);
            else if (item.type == 2)
                u8(item.count);
            else if (item.type == 3)
                u16(item.itemId);
        }
    }
    return *this;
}

ServerMessageWriter& ServerMessageWriter::dailyRewards(const DailyRewards& rewards)
{
    u8(DailyRewardsMessage).u8(static_cast<uint8_t>(rewards.days.size()));
    // A day holds two rewards, the free one first and then the premium one.
    for (const auto& [free, premium] : rewards.days)
        dailyRewardDay(free).dailyRewardDay(premium);
    u8(static_cast<uint8_t>(rewards.bonuses.size()));
    for (const auto& [name, id] : rewards.bonuses)
        string(name).u8(id);
    return u8(rewards.maxUnlockableDragons);
}

// The text stands between the flag and the closing 16-bit number of a line.
ServerMessageWriter& ServerMessageWriter::rewardHistory(const std::vector<RewardHistoryLine>& lines)
{
    u8(RewardHistoryMessage).u8(static_cast<uint8_t>(lines.size()));
    for (const RewardHistoryLine& line : lines)
        u32(line.value).u8(line.flag).string(line.text).u16(line.second);
    return *this;
}

ServerMessageWriter& ServerMessageWriter::serverError(uint8_t code, std::string_view text)
{
    return u8(ServerErrorMessage).u8(code).string(text);
}

// Quests, trackers and analyzers, the bestiary and the character
// cyclopedia.

namespace {

// The cyclopedia's character pages share one opcode and are told apart by the page byte below.
enum TrackerAndCyclopediaOpcode : uint8_t {
    PartyAnalyzerMessage = 0x2B,
    ImbuementTrackerMessage = 0x5D,
    CyclopediaTrackerMessage = 0xB9,
    ImpactTrackerMessage = 0xCC,
    QuestTrackerMessage = 0xD0,
    KillTrackerMessage = 0xD1,
    BestiaryRacesMessage = 0xD5,
    BestiaryOverviewMessage = 0xD6,
    BestiaryMonsterMessage = 0xD7,
    BestiaryCharmsMessage = 0xD8,
    CyclopediaCharacterMessage = 0xDA,
    QuestLogMessage = 0xF0,
    QuestLineMessage = 0xF1,
};

// The second byte of a cyclopedia message. There is no page 12 here.
enum CyclopediaPage : uint8_t {
    BaseInformationPage = 0,
    GeneralStatsPage = 1,
    CombatStatsPage = 2,
    RecentDeathsPage = 3,
    RecentKillsPage = 4,
    AchievementsPage = 5,
    ItemSummaryPage = 6,
    AppearancesPage = 7,
    StoreSummaryPage = 8,
    InspectionPage = 9,
    BadgesPage = 10,
    TitlesPage = 11,
    OffenceStatsPage = 13,
    DefenceStatsPage = 14,
    MiscStatsPage = 15,
};

// From this client version an entry of a quest line starts with its id.
constexpr uint16_t kQuestEntryIdsVersion = 1200;
constexpr uint16_t kQuestTrackerWideVersion = 1410;
constexpr uint16_t kTrackerKindVersion = 1320;
constexpr uint16_t kBestiaryAnimusVersion = 1340;
constexpr uint16_t kBestiaryTiersVersion = 1410;
constexpr uint16_t kStoreSummaryThirdFlagVersion = 1521;
constexpr uint16_t kCombatSixteenthSkillVersion = 1332;
constexpr uint16_t kDefenceWordVersion = 1500;
// This one client version has the extended pages although it lies far below the range that starts
// at 1510, so it is compared for equality.
constexpr uint16_t kOldExtendedPagesVersion = 860;
constexpr uint16_t kExtendedPagesVersion = 1510;
constexpr uint8_t kDecimalPrecision = 2;

// Decides the longer form of the offence and misc pages. A version between 861 and 1509 gets the
// short form.
bool extendedPages(const GameProfile& profile)
{
    return profile.clientVersion == kOldExtendedPagesVersion || profile.clientVersion >= kExtendedPagesVersion;
}

}

// The quests are counted in 16 bits and the entries of a questLine in 8.
ServerMessageWriter& ServerMessageWriter::questLog(const std::vector<QuestLogEntry>& quests)
{
    u8(QuestLogMessage).u16(static_cast<uint16_t>(quests.size()));
    for (const QuestLogEntry& quest : quests)
        u16(quest.id).string(quest.name).u8(quest.completed);
    return *this;
}

ServerMessageWriter& ServerMessageWriter::questLine(uint16_t questId, const std::vector<QuestLineEntry>& entries)
{
    u8(QuestLineMessage).u16(questId).u8(static_cast<uint8_t>(entries.size()));
    for (const QuestLineEntry& entry : entries) {
        if (m_profile.clientVersion >= kQuestEntryIdsVersion)
            u16(entry.id);
        string(entry.name).string(entry.description);
    }
    return *this;
}

// A first byte of 1 marks the full list, and 0 marks the update of one quest. questTrackerKind can
// send another.
ServerMessageWriter& ServerMessageWriter::questTrackerList(uint8_t value, const std::vector<QuestTrackerEntry>& entries)
{
    u8(QuestTrackerMessage).u8(1).u8(value).u8(static_cast<uint8_t>(entries.size()));
    for (const QuestTrackerEntry& entry : entries) {
        u16(entry.a);
        if (m_profile.clientVersion >= kQuestTrackerWideVersion)
            u16(entry.b);
        string(entry.first).string(entry.second).string(entry.third);
    }
    return *this;
}

// The order differs from the list's entries: here the wide version's number comes before the other
// one, not after it.
ServerMessageWriter& ServerMessageWriter::questTrackerUpdate(const QuestTrackerEntry& entry)
{
    const bool wide = m_profile.clientVersion >= kQuestTrackerWideVersion;
    u8(QuestTrackerMessage).u8(0);
    if (wide)
        u16(entry.b);
    u16(entry.a);
    // The first text is sent from client version 1410 only, while the list sends it in every
    // version.
    if (wide)
        string(entry.first);
    return string(entry.second).string(entry.third);
}

ServerMessageWriter& ServerMessageWriter::questTrackerKind(uint8_t kind)
{
    return u8(QuestTrackerMessage).u8(kind);
}

ServerMessageWriter& ServerMessageWriter::cyclopediaTracker(uint8_t kind, const std::vector<CyclopediaTrackerEntry>& entries)
{
    u8(CyclopediaTrackerMessage);
    // The kind is sent from client version 1320 or with a feature; without it the message starts
    // at the count.
    if (m_profile.clientVersion >= kTrackerKindVersion || m_profile.has(Zmb::GameCyclopediaTrackerKind))
        u8(kind);
    u8(static_cast<uint8_t>(entries.size()));
    for (const CyclopediaTrackerEntry& entry : entries)
        u16(entry.a).u32(entry.b).u16(entry.c).u16(entry.d).u16(entry.e).u8(entry.f);
    return *this;
}

// Calls itself for an item that holds others. Such an item sends its id and the list of its
// contents, and has no count, word or text of its own. The nesting has no marker, so the client
// must know from the id that the item is a container.
ServerMessageWriter& ServerMessageWriter::killedItems(const std::vector<KilledItem>& items)
{
    u8(static_cast<uint8_t>(items.size()));
    for (const KilledItem& item : items) {
        u16(item.id);
        if (item.contents)
            killedItems(*item.contents);
        else
            u8(item.count).u16(0).string("dropped");
    }
    return *this;
}

// The look goes without its mount, as a killed creature's look does not need the fields after it
// here.
ServerMessageWriter& ServerMessageWriter::killTracker(
    std::string_view name, const OutfitFields& creatureOutfit, const std::vector<KilledItem>& items)
{
    u8(KillTrackerMessage).string(name);
    outfit(creatureOutfit, false);
    return killedItems(items);
}

// A slot without an imbuement is sent as a single 0, so the position of each slot is kept.
ServerMessageWriter& ServerMessageWriter::imbuementTracker(const std::vector<TrackedItem>& items)
{
    u8(ImbuementTrackerMessage).u8(static_cast<uint8_t>(items.size()));
    for (const TrackedItem& tracked : items) {
        u8(tracked.slot);
        item(tracked.item);
        u8(static_cast<uint8_t>(tracked.slots.size()));
        for (const std::optional<TrackedImbuement>& slot : tracked.slots) {
            u8(slot ? 1 : 0);
            if (slot)
                string(slot->name).u16(slot->iconId).u32(slot->duration).u8(slot->state);
        }
    }
    return *this;
}

ServerMessageWriter& ServerMessageWriter::impactTracker(uint8_t kind, uint32_t amount, uint8_t element, std::string_view name)
{
    u8(ImpactTrackerMessage).u8(kind).u32(amount);
    // Kinds 1 and 2 add an element, and kind 2 also a name. Kind 0 and others end at the amount.
    if (kind == 1 || kind == 2)
        u8(element);
    if (kind == 2)
        string(name);
    return *this;
}

ServerMessageWriter& ServerMessageWriter::partyAnalyzer(const PartyAnalyzer& analyzer)
{
    u8(PartyAnalyzerMessage).u32(analyzer.a).u32(analyzer.b).u8(analyzer.type).u8(static_cast<uint8_t>(analyzer.members.size()));
    for (const PartyMember& member : analyzer.members)
        u32(member.id).u8(member.highlight).u64(member.loot).u64(member.supply).u64(member.damage).u64(member.healing);
    u8(analyzer.names ? 1 : 0);
    // A list that is missing and one that is empty differ: the first is a flag of 0, the second a
    // flag of 1 and a count of 0.
    if (!analyzer.names)
        return *this;
    u8(static_cast<uint8_t>(analyzer.names->size()));
    for (const auto& [id, name] : *analyzer.names)
        u32(id).string(name);
    return *this;
}

ServerMessageWriter& ServerMessageWriter::bestiaryRaces(const std::vector<BestiaryClass>& classes)
{
    u8(BestiaryRacesMessage).u16(static_cast<uint16_t>(classes.size()));
    for (const BestiaryClass& entry : classes)
        string(entry.name).u16(entry.count).u16(entry.unlocked);
    return *this;
}

ServerMessageWriter& ServerMessageWriter::bestiaryOverview(
    std::string_view className, const std::vector<BestiaryCreature>& creatures, uint16_t value)
{
    // From client version 1340 each creature has a bonus and the message ends with one more value.
    const bool animus = m_profile.clientVersion >= kBestiaryAnimusVersion;
    u8(BestiaryOverviewMessage).string(className).u16(static_cast<uint16_t>(creatures.size()));
    for (const BestiaryCreature& creature : creatures) {
        u16(creature.id).u8(creature.level);
        // A creature at level 0 has no occurrence byte.
        if (creature.level != 0)
            u8(creature.occurrence);
        if (animus)
            u16(creature.bonus);
    }
    if (animus)
        u16(value);
    return *this;
}

// The level decides how much of the page is sent: the kills and the loot at all levels, the
// fighting values above 1, the elements and the location above 2, and a tail above 3.
ServerMessageWriter& ServerMessageWriter::bestiaryMonster(const BestiaryPage& page)
{
    u8(BestiaryMonsterMessage).u16(page.id).string(page.className).u8(page.level);
    if (m_profile.clientVersion >= kBestiaryAnimusVersion)
        u16(page.bonus).u16(page.points);
    u32(page.kills).u16(page.thirdDifficulty).u16(page.secondUnlock).u16(page.lastProgress).u8(page.difficulty).u8(page.occurrence);
    u8(static_cast<uint8_t>(page.loot.size()));
    for (const BestiaryLoot& loot : page.loot) {
        u16(loot.itemId).u8(loot.difficulty).u8(loot.specialEvent);
        // An item id of 0 leaves out the name and the amount, as for loot that is not yet known.
        if (loot.itemId != 0)
            string(loot.name).u8(loot.amount);
    }
    if (page.level > 1) {
        // Level 2 and above. The mitigation is a decimal with its precision byte and takes 5
        // bytes.
        u16(page.charmValue).u8(page.attackMode).u8(0).u32(page.maxHealth).u32(page.experience).u16(page.speed).u16(page.armor);
        decimal(page.mitigation, kDecimalPrecision);
    }
    if (page.level > 2) {
        u8(static_cast<uint8_t>(page.combat.size()));
        for (const auto& [element, value] : page.combat)
            u8(element).u16(value);
        u16(0).string(page.location);
    }
    // The tail exists below client version 1410 only. A flag other than 0 is followed by 5 zero
    // bytes, and a flag of 0 by one.
    if (page.level > 3 && m_profile.clientVersion < kBestiaryTiersVersion) {
        u8(page.tailFlag);
        if (page.tailFlag != 0)
            u8(0).u32(0);
        else
            u8(0);
    }
    return *this;
}

// Client version 1410 replaced the charm's texts and price with a tier, and the points at the
// start with the cost of a reset.
ServerMessageWriter& ServerMessageWriter::bestiaryCharms(const BestiaryCharms& charms)
{
    const bool tiered = m_profile.clientVersion >= kBestiaryTiersVersion;
    u8(BestiaryCharmsMessage);
    if (tiered)
        u64(charms.resetCost);
    else
        u32(charms.points);
    u8(static_cast<uint8_t>(charms.charms.size()));
    for (const BestiaryCharm& charm : charms.charms) {
        u8(charm.id);
        if (tiered) {
            u8(charm.tier).u8(charm.unlocked);
            // In the tiered form a charm that is not unlocked ends at this byte.
            if (charm.unlocked == 1)
                u16(charm.raceId).u32(charm.removeCost);
            continue;
        }
        string(charm.name).string(charm.description).u8(0).u16(charm.price).u8(charm.unlocked);
        // In the older form a charm that is not unlocked sends a zero where the assigned flag
        // would be, so the byte is there in both cases.
        if (charm.unlocked != 1) {
            u8(0);
            continue;
        }
        u8(charm.assigned);
        if (charm.assigned != 0)
            u16(charm.raceId).u32(charm.removeCost);
    }
    // The older form has no free slots and sends 0 in that place. The finished races then have 16
    // bits each instead of 32.
    u8(tiered ? charms.freeSlots : 0).u16(static_cast<uint16_t>(charms.finished.size()));
    for (const uint32_t race : charms.finished) {
        if (tiered)
            u32(race);
        else
            u16(static_cast<uint16_t>(race));
    }
    return *this;
}

// Starts a page with its kind and a zero byte. cyclopediaError writes a code in that third byte,
// so 0 there means that the page follows.
ServerMessageWriter& ServerMessageWriter::cyclopediaPage(uint8_t kind)
{
    return u8(CyclopediaCharacterMessage).u8(kind).u8(0);
}

ServerMessageWriter& ServerMessageWriter::cyclopediaError(uint8_t kind, uint8_t error)
{
    return u8(CyclopediaCharacterMessage).u8(kind).u8(error);
}

// Apart from the look, which goes without its mount, the fields are fixed values.
ServerMessageWriter& ServerMessageWriter::cyclopediaBaseInformation(const OutfitFields& look)
{
    cyclopediaPage(BaseInformationPage).string("Ann").string("Knight").u16(80);
    outfit(look, false);
    u8(1);
    if (m_profile.has(Zmb::GameExtraSessionFields))
        u8(2);
    return string("Legend");
}

// The arrays of this page have no counts, so their sizes are part of the layout. The pairs at the
// end are the exception.
ServerMessageWriter& ServerMessageWriter::cyclopediaGeneralStats(const CyclopediaGeneralStats& stats)
{
    cyclopediaPage(GeneralStatsPage).u64(stats.experience).u16(stats.level).u8(stats.levelPercent).u16(stats.baseExpGain);
    // A 32-bit zero follows the base experience gain if the profile has the extra session fields.
    if (m_profile.has(Zmb::GameExtraSessionFields))
        u32(0);
    for (const uint16_t bonus : stats.bonuses)
        u16(bonus);
    u8(stats.canBuyXpBoost);
    for (const uint32_t value : stats.healthAndMana)
        u32(value);
    u8(stats.soul);
    for (const uint16_t value : stats.staminaToSpeed)
        u16(value);
    for (const uint32_t capacity : stats.capacities)
        u32(capacity);
    u8(0).u8(0);
    for (const uint16_t level : stats.magicLevels)
        u16(level);
    // Each skill takes 9 bytes: a zero byte, the level, the base, a zero word and the percentage.
    for (const CyclopediaSkill& skill : stats.skills)
        u8(0).u16(skill.level).u16(skill.base).u16(0).u16(skill.percent);
    u8(static_cast<uint8_t>(stats.pairs.size()));
    for (const auto& [first, second] : stats.pairs)
        u8(first).u16(second);
    return *this;
}

// Uses the same features and skill numbers as playerSkills, so the two messages hold the same
// skills for one profile. The rest of the page has no feature tests.
ServerMessageWriter& ServerMessageWriter::cyclopediaCombatStats(const CyclopediaCombatStats& stats)
{
    constexpr int kFirstIndex = 7;
    // The array starts with skill 7, so skill 13 is found at place 6. A zero word follows each
    // value.
    const auto skill = [&](int index) -> ServerMessageWriter& { return u16(stats.skills[index - kFirstIndex]).u16(0); };
    cyclopediaPage(CombatStatsPage);
    if (m_profile.has(Zmb::GameExtraSkills)) {
        for (int index = 7; index <= 12; ++index) {
            // Skills 10 and 12 need the second feature, as on the player's sheet.
            if ((index != 10 && index != 12) || m_profile.has(Zmb::GameAllExtraSkills))
                skill(index);
        }
    }
    if (m_profile.has(Zmb::GameSkillsWithCapacity)) {
        // Skill 16 is sent from client version 1332.
        const int last = m_profile.clientVersion >= kCombatSixteenthSkillVersion ? 16 : 15;
        for (int index = 13; index <= last; ++index)
            skill(index);
    }
    u16(0).u16(0).u16(0);
    for (const uint16_t word : stats.listed)
        u16(word);
    u16(0).u8(stats.blessings).u8(0).u16(stats.maxHitChance).u8(stats.element).u8(stats.elementDamage).u8(stats.elementType);
    u16(stats.armor).u16(stats.defense).decimal(stats.mitigation, kDecimalPrecision);
    u8(static_cast<uint8_t>(stats.elements.size()));
    for (const auto& [element, value] : stats.elements)
        u8(element).u16(value);
    u8(static_cast<uint8_t>(stats.pairs.size()));
    for (const auto& [first, second] : stats.pairs)
        u16(first).u16(second);
    return *this;
}

// The two words before the count are fixed at 1, so the list is sent as page 1 of 1. The kills
// below do the same.
ServerMessageWriter& ServerMessageWriter::cyclopediaRecentDeaths(const std::vector<std::pair<uint32_t, std::string>>& deaths)
{
    cyclopediaPage(RecentDeathsPage).u16(1).u16(1).u16(static_cast<uint16_t>(deaths.size()));
    for (const auto& [time, cause] : deaths)
        u32(time).string(cause);
    return *this;
}

ServerMessageWriter& ServerMessageWriter::cyclopediaRecentKills(const std::vector<CyclopediaKill>& kills)
{
    cyclopediaPage(RecentKillsPage).u16(1).u16(1).u16(static_cast<uint16_t>(kills.size()));
    for (const CyclopediaKill& kill : kills)
        u32(kill.time).string(kill.description).u8(kill.status);
    return *this;
}

ServerMessageWriter& ServerMessageWriter::cyclopediaAchievements(
    uint16_t a, uint16_t b, const std::vector<CyclopediaAchievement>& achievements)
{
    cyclopediaPage(AchievementsPage).u16(a).u16(b).u16(static_cast<uint16_t>(achievements.size()));
    for (const CyclopediaAchievement& achievement : achievements) {
        u16(achievement.id).u32(achievement.value).u8(achievement.kind);
        // Only kind 1 has its name, description and grade in the message.
        if (achievement.kind == 1)
            string(achievement.name).string(achievement.description).u8(achievement.grade);
    }
    return *this;
}

// The five lists have no number on the wire; the order in the array tells which is which.
ServerMessageWriter& ServerMessageWriter::cyclopediaItemSummary(const std::array<std::vector<SummaryItem>, 5>& lists)
{
    cyclopediaPage(ItemSummaryPage);
    for (const std::vector<SummaryItem>& list : lists) {
        u16(static_cast<uint16_t>(list.size()));
        for (const SummaryItem& entry : list)
            u16(entry.id).u8(entry.tier).u32(entry.amount).string(entry.name);
    }
    return *this;
}

// Outfits have addons and the other looks do not, so the caller says which entry it needs.
ServerMessageWriter& ServerMessageWriter::ownedLooks(const std::vector<OwnedLook>& looks, bool withAddons)
{
    u16(static_cast<uint16_t>(looks.size()));
    for (const OwnedLook& look : looks) {
        u16(look.id).string(look.name);
        if (withAddons)
            u8(look.addons);
        u8(look.type).u32(look.current);
    }
    return *this;
}

ServerMessageWriter& ServerMessageWriter::cyclopediaAppearances(const CyclopediaAppearances& appearances)
{
    cyclopediaPage(AppearancesPage).ownedLooks(appearances.outfits, true);
    // The colours follow a list only if it has entries, so an empty list of outfits ends at its
    // count. The mounts have the same rule, and the familiars have no colours.
    if (!appearances.outfits.empty())
        raw(std::string(appearances.colours.begin(), appearances.colours.end()));
    ownedLooks(appearances.mounts, false);
    if (!appearances.mounts.empty())
        raw(std::string(appearances.mountColours.begin(), appearances.mountColours.end()));
    return ownedLooks(appearances.familiars, false);
}

ServerMessageWriter& ServerMessageWriter::cyclopediaStoreSummary(const CyclopediaStoreSummary& summary)
{
    cyclopediaPage(StoreSummaryPage).u32(summary.a).u32(summary.b).u8(static_cast<uint8_t>(summary.entries.size()));
    for (const auto& [name, count] : summary.entries)
        string(name).u8(count);
    u8(summary.c1).u8(summary.c2);
    // This flag was added in the middle of the message at client version 1521, so the bytes after
    // it move by one.
    if (m_profile.clientVersion >= kStoreSummaryThirdFlagVersion)
        u8(summary.flag3);
    u8(summary.c4).u8(summary.flag5).u8(summary.c6).u8(static_cast<uint8_t>(summary.first.size()));
    // The first two lists are plain bytes with a one-byte count; the third has entries with a text
    // and a 16-bit count.
    raw(std::string(summary.first.begin(), summary.first.end()));
    u8(static_cast<uint8_t>(summary.second.size()));
    raw(std::string(summary.second.begin(), summary.second.end()));
    u16(static_cast<uint16_t>(summary.third.size()));
    for (const auto& [first, text, last] : summary.third)
        u16(first).string(text).u8(last);
    return *this;
}

// Sends the body of characterInspection under a page header, with one byte between them.
ServerMessageWriter& ServerMessageWriter::cyclopediaInspection(uint8_t byte, const CharacterInspection& inspection)
{
    cyclopediaPage(InspectionPage).u8(byte);
    return characterInspectionBody(inspection);
}

ServerMessageWriter& ServerMessageWriter::cyclopediaBadges(
    const std::array<uint8_t, 3>& bytes, std::string_view text, const std::vector<std::pair<uint32_t, std::string>>& badges)
{
    cyclopediaPage(BadgesPage).u8(bytes[0]).u8(bytes[1]).u8(bytes[2]).string(text).u8(static_cast<uint8_t>(badges.size()));
    for (const auto& [id, name] : badges)
        u32(id).string(name);
    return *this;
}

// The list is counted in 8 bits, and each title ends with two bytes sent as given.
ServerMessageWriter& ServerMessageWriter::cyclopediaTitles(uint8_t current, const std::vector<CyclopediaTitle>& titles)
{
    cyclopediaPage(TitlesPage).u8(current).u8(static_cast<uint8_t>(titles.size()));
    for (const CyclopediaTitle& title : titles)
        u8(title.id).string(title.name).string(title.description).u8(title.fourth).u8(title.fifth);
    return *this;
}

ServerMessageWriter& ServerMessageWriter::cyclopediaOffenceStats(const CyclopediaOffenceStats& stats)
{
    // The flat values follow the first and the sixth of the doubles.
    constexpr size_t kCritChanceFlatAfter = 1;
    // Compared before the double at that index is written, so the flat value lands between the
    // sixth and the seventh.
    constexpr size_t kCritDamageFlatAfter = 6;
    const bool extended = extendedPages(m_profile);
    cyclopediaPage(OffenceStatsPage);
    // In the short form the doubles go out in one run. The extended form puts the two flat values
    // among them, so the order is double 0, the first flat value, doubles 1 to 5, the second flat
    // value, and the rest.
    for (size_t index = 0; index < stats.doubles.size(); ++index) {
        if (extended && index == kCritChanceFlatAfter)
            decimal(stats.critChanceFlat, kDecimalPrecision);
        if (extended && index == kCritDamageFlatAfter)
            decimal(stats.critDamageFlat, kDecimalPrecision);
        decimal(stats.doubles[index], kDecimalPrecision);
    }
    // The extended form has two more perfect shot values. None of them is counted, so the profile
    // alone tells the reader how many there are.
    const size_t perfectShots = extended ? 7 : 5;
    for (size_t index = 0; index < perfectShots; ++index)
        u16(stats.perfectShot[index]);
    for (const uint16_t word : stats.weaponWords)
        u16(word);
    u8(stats.skillType).u16(stats.skillLevel).u16(stats.skillModifier).u8(stats.element);
    decimal(stats.elementDamage, kDecimalPrecision).u8(stats.elementType).u8(static_cast<uint8_t>(stats.accuracy.size()));
    // A zero byte goes before each accuracy, in every form of the page.
    for (const double accuracy : stats.accuracy)
        u8(0).decimal(accuracy, kDecimalPrecision);
    // The extended form ends with fixed values that count from 1 to 15, each in the width of its
    // field.
    if (extended) {
        decimal(1, kDecimalPrecision).u16(2).u8(3).decimal(4, kDecimalPrecision).decimal(5, kDecimalPrecision).u8(6);
        decimal(7, kDecimalPrecision).decimal(8, kDecimalPrecision).u16(9).u16(10).u16(11).u16(12).u8(13).u8(14).u8(15);
    }
    return *this;
}

ServerMessageWriter& ServerMessageWriter::cyclopediaDefenceStats(const CyclopediaDefenceStats& stats)
{
    cyclopediaPage(DefenceStatsPage);
    for (const double dodge : stats.dodge)
        decimal(dodge, kDecimalPrecision);
    u32(stats.shieldCapacity).u16(stats.shieldFlat).decimal(stats.shieldPercent, kDecimalPrecision).u16(stats.reflect).u16(stats.armor);
    // The extra word comes from client version 1500, at exactly 860, or with the feature. This
    // test is wider than extendedPages, so versions 1500 to 1509 get it without having the
    // extended pages.
    if (m_profile.clientVersion >= kDefenceWordVersion || m_profile.clientVersion == kOldExtendedPagesVersion ||
        m_profile.has(Zmb::GameDefenceStatsExtraWord))
        u16(0);
    u16(stats.defense).u16(stats.defenseEquipment).u8(stats.skillType).u16(stats.shielding).u16(stats.wheel).u16(0);
    for (const double mitigation : stats.mitigation)
        decimal(mitigation, kDecimalPrecision);
    u8(static_cast<uint8_t>(stats.resistances.size()));
    for (const CyclopediaResistance& resistance : stats.resistances) {
        u8(resistance.kind);
        // Only a resistance of kind 4 has an element and a value; the others are their kind byte
        // alone.
        if (resistance.kind == 4)
            u8(resistance.element).decimal(resistance.value, kDecimalPrecision);
    }
    return *this;
}

// The doubles have no count. The concoctions do, and each has two zero bytes between its id and
// its duration.
ServerMessageWriter& ServerMessageWriter::cyclopediaMiscStats(const CyclopediaMiscStats& stats)
{
    cyclopediaPage(MiscStatsPage);
    for (const double value : stats.doubles)
        decimal(value, kDecimalPrecision);
    u8(stats.haveBlesses).u8(stats.totalBlesses).u8(static_cast<uint8_t>(stats.concoctions.size()));
    for (const auto& [id, duration] : stats.concoctions)
        u16(id).u8(0).u8(0).u32(duration);
    u8(0);
    // The extended form closes with four zero bytes instead of one.
    if (extendedPages(m_profile))
        u8(0).u8(0).u8(0);
    return *this;
}
