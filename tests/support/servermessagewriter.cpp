#include "servermessagewriter.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace {

constexpr uint16_t kChallengeExtraByteVersion = 1405;
constexpr uint16_t kNewFramingVersion = 1405;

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
};

// The effect list's entry kinds.
enum ListedEffectKind : uint8_t {
    ListEnd = 0,
    ListedMagicEffect = 3,
    ListedMissileFromPosition = 4,
    ListedMissileToPosition = 5,
    ListedSound = 6,
    ListedSecondarySound = 7,
};

constexpr uint16_t kEffectListProtocolVersion = 1203;
constexpr uint16_t kEffectRemovalClientVersion = 1320;

void requireForm(bool spoken, const char* form)
{
    if (!spoken)
        throw std::logic_error(std::string("the profile does not speak ") + form);
}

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

// Effects, missiles, animated texts and decorations.

ServerMessageWriter& ServerMessageWriter::magicEffect(const Position& position, uint16_t id)
{
    requireForm(m_profile.protocolVersion < kEffectListProtocolVersion, "the single magic effect");
    u8(MagicEffectMessage).position(position);
    return m_profile.has(Zmb::GameWideMagicEffectIds) ? u16(id) : u8(static_cast<uint8_t>(id));
}

ServerMessageWriter& ServerMessageWriter::effectList(const Position& position)
{
    requireForm(m_profile.protocolVersion >= kEffectListProtocolVersion, "the effect list");
    return u8(MagicEffectMessage).position(position);
}

ServerMessageWriter& ServerMessageWriter::listedEffect(uint16_t id, uint8_t sourceKind)
{
    u8(ListedMagicEffect).effectId(id);
    return m_profile.has(Zmb::GameEffectSource) ? u8(sourceKind) : *this;
}

ServerMessageWriter& ServerMessageWriter::listedMissileFrom(uint16_t id, int8_t dx, int8_t dy, uint8_t sourceKind)
{
    return listedMissile(ListedMissileFromPosition, id, dx, dy, sourceKind);
}

ServerMessageWriter& ServerMessageWriter::listedMissileTo(uint16_t id, int8_t dx, int8_t dy, uint8_t sourceKind)
{
    return listedMissile(ListedMissileToPosition, id, dx, dy, sourceKind);
}

ServerMessageWriter& ServerMessageWriter::listedMissile(uint8_t kind, uint16_t id, int8_t dx, int8_t dy, uint8_t sourceKind)
{
    u8(kind).effectId(id).u8(static_cast<uint8_t>(dx)).u8(static_cast<uint8_t>(dy));
    return m_profile.has(Zmb::GameEffectSource) ? u8(sourceKind) : *this;
}

ServerMessageWriter& ServerMessageWriter::listedSound(uint8_t source, uint16_t soundId)
{
    return u8(ListedSound).u8(source).u16(soundId);
}

ServerMessageWriter& ServerMessageWriter::listedSecondarySound(uint8_t first, uint8_t source, uint16_t soundId)
{
    return u8(ListedSecondarySound).u8(first).u8(source).u16(soundId);
}

ServerMessageWriter& ServerMessageWriter::listedOther(uint8_t kind, uint8_t byte)
{
    return u8(kind).u8(byte);
}

ServerMessageWriter& ServerMessageWriter::effectListEnd()
{
    return u8(ListEnd);
}

ServerMessageWriter& ServerMessageWriter::removeMagicEffect(const Position& position, uint16_t id)
{
    requireForm(m_profile.clientVersion >= kEffectRemovalClientVersion, "the effect removal");
    return u8(RemoveEffectOrTextMessage).position(position).effectId(id);
}

ServerMessageWriter& ServerMessageWriter::animatedText(const Position& position, uint8_t colour, std::string_view text)
{
    requireForm(m_profile.clientVersion < kEffectRemovalClientVersion, "the animated text");
    return u8(RemoveEffectOrTextMessage).position(position).u8(colour).string(text);
}

ServerMessageWriter& ServerMessageWriter::distanceMissile(const Position& from, const Position& to, uint16_t id)
{
    requireForm(!m_profile.has(Zmb::GameMissileNotice), "the distance missile");
    u8(DistanceMissileMessage).position(from).position(to);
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

ServerMessageWriter& ServerMessageWriter::attachPaperdoll(uint32_t creatureId, const PaperdollReference& paperdoll)
{
    u8(AttachPaperdollMessage).u32(creatureId).u16(paperdoll.id).u8(paperdoll.slot);
    u8(paperdoll.colour).u8(paperdoll.head).u8(paperdoll.body).u8(paperdoll.legs).u8(paperdoll.feet);
    return string(paperdoll.shader);
}

ServerMessageWriter& ServerMessageWriter::detachPaperdoll(uint32_t creatureId, uint8_t bySlot, uint16_t value)
{
    return u8(DetachPaperdollMessage).u32(creatureId).u8(bySlot).u16(value);
}

ServerMessageWriter& ServerMessageWriter::position(const Position& position)
{
    return this->position(static_cast<uint16_t>(position.x), static_cast<uint16_t>(position.y), position.z);
}

ServerMessageWriter& ServerMessageWriter::effectId(uint16_t id)
{
    return m_profile.has(Zmb::GameWideEffectIds) ? u16(id) : u8(static_cast<uint8_t>(id));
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
