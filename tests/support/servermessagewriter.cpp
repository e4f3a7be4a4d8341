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
constexpr uint16_t kKnownCreatureForm = 0x62;
constexpr uint16_t kCreatureTurnForm = 0x63;
constexpr uint16_t kCreatureByIdReference = 0xFFFF;
constexpr uint8_t kOwnSummonKind = 3;
constexpr uint8_t kPlayerKind = 0;
// From this client version the forge's messages take 0x86 and 0x87.
constexpr uint16_t kForgeOpcodesVersion = 1281;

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

// Creatures: the outfit, the creature forms and the messages that move or
// change a creature.

ServerMessageWriter& ServerMessageWriter::outfit(const OutfitFields& outfit, bool withMount)
{
    if (m_profile.has(Zmb::GameLooktypeU16))
        u16(outfit.lookType);
    else
        u8(static_cast<uint8_t>(outfit.lookType));
    if (outfit.lookType != 0) {
        u8(outfit.head).u8(outfit.body).u8(outfit.legs).u8(outfit.feet);
        if (m_profile.has(Zmb::GameOutfitAddons))
            u8(outfit.addons);
    } else {
        u16(outfit.itemLook);
    }
    if (!withMount)
        return *this;
    if (m_profile.has(Zmb::GameMounts)) {
        u16(outfit.mount);
        if (m_profile.clientVersion >= 1281 && outfit.mount != 0) {
            for (const uint8_t colour : outfit.mountColours)
                u8(colour);
        }
    }
    if (m_profile.has(Zmb::GameWingsAurasEffectsShader))
        u16(outfit.wings).u16(outfit.aura).u16(outfit.effect).string(outfit.shader);
    return *this;
}

ServerMessageWriter& ServerMessageWriter::newCreature(const CreatureFields& creature)
{
    u16(kNewCreatureForm).u32(creature.removeId).u32(creature.id);
    if (m_profile.clientVersion >= 910)
        u8(creature.kind);
    if (m_profile.clientVersion >= 1281 && creature.kind == kOwnSummonKind)
        u32(creature.master);
    string(creature.name);
    return creatureCommonPart(creature, true);
}

ServerMessageWriter& ServerMessageWriter::knownCreature(const CreatureFields& creature)
{
    u16(kKnownCreatureForm).u32(creature.id);
    return creatureCommonPart(creature, false);
}

ServerMessageWriter& ServerMessageWriter::creatureCommonPart(const CreatureFields& creature, bool isNew)
{
    const uint16_t version = m_profile.clientVersion;
    u8(creature.health).u8(creature.direction);
    outfit(creature.outfit);
    u8(creature.lightIntensity).u8(creature.lightColour).u16(creature.speed);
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
    if (version >= 1281 && kind == kOwnSummonKind)
        u32(creature.master);
    else if (version >= 1281 && kind == kPlayerKind)
        u8(creature.vocation);
    if (m_profile.has(Zmb::GameCreatureIcons))
        u8(creature.icon);
    if (marks) {
        u8(creature.mark);
        if (version < 1281)
            u16(0);
    }
    if (version >= 1281)
        u8(0);
    if (version >= 854)
        u8(creature.unpassable ? 1 : 0);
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

ServerMessageWriter& ServerMessageWriter::creatureTurn(uint32_t id, uint8_t direction, bool unpassable)
{
    u16(kCreatureTurnForm).u32(id).u8(direction);
    if (m_profile.clientVersion >= 953)
        u8(unpassable ? 1 : 0);
    return *this;
}

ServerMessageWriter& ServerMessageWriter::creatureIcons(const std::vector<CreatureIcon>& icons)
{
    u8(static_cast<uint8_t>(icons.size()));
    for (const CreatureIcon& icon : icons)
        u8(icon.icon).u8(icon.group).u16(icon.number);
    return *this;
}

ServerMessageWriter& ServerMessageWriter::paperdoll(const PaperdollFields& paperdoll)
{
    u16(paperdoll.id).u8(paperdoll.slot);
    for (const uint8_t colour : paperdoll.colours)
        u8(colour);
    return string(paperdoll.shader);
}

ServerMessageWriter& ServerMessageWriter::creatureMove(const Position& from, uint8_t stackPos, const Position& to)
{
    u8(CreatureMoveMessage).position(static_cast<uint16_t>(from.x), static_cast<uint16_t>(from.y), from.z).u8(stackPos);
    return position(static_cast<uint16_t>(to.x), static_cast<uint16_t>(to.y), to.z);
}

ServerMessageWriter& ServerMessageWriter::creatureMove(uint32_t id, const Position& to)
{
    u8(CreatureMoveMessage).u16(kCreatureByIdReference).u32(id);
    return position(static_cast<uint16_t>(to.x), static_cast<uint16_t>(to.y), to.z);
}

ServerMessageWriter& ServerMessageWriter::creatureData(uint32_t id, uint8_t kind)
{
    return u8(CreatureDataMessage).u32(id).u8(kind);
}

ServerMessageWriter& ServerMessageWriter::creatureDescription(uint32_t id, const CreatureFields& creature)
{
    return creatureData(id, 0).newCreature(creature);
}

ServerMessageWriter& ServerMessageWriter::creatureVocation(uint32_t id, uint8_t vocation, uint8_t kind)
{
    return creatureData(id, kind).u8(vocation);
}

ServerMessageWriter& ServerMessageWriter::creatureIconList(uint32_t id, const std::vector<CreatureIcon>& icons)
{
    return creatureData(id, 14).creatureIcons(icons);
}

ServerMessageWriter& ServerMessageWriter::creatureSpeed(uint32_t id, uint16_t baseSpeed, uint16_t speed)
{
    u8(CreatureSpeedMessage).u32(id);
    if (m_profile.clientVersion >= 1059)
        u16(baseSpeed);
    return u16(speed);
}

ServerMessageWriter& ServerMessageWriter::trappers(const std::vector<uint32_t>& ids)
{
    if (m_profile.clientVersion >= kForgeOpcodesVersion)
        throw std::logic_error("0x87 is the forge's from client version 1281");
    u8(TrappersMessage).u8(static_cast<uint8_t>(ids.size()));
    for (const uint32_t id : ids)
        u32(id);
    return *this;
}

ServerMessageWriter& ServerMessageWriter::creatureMark(uint32_t id, uint8_t colour)
{
    if (m_profile.clientVersion >= kForgeOpcodesVersion)
        throw std::logic_error("0x86 is the forge's from client version 1281");
    return u8(CreatureMarkMessage).u32(id).u8(colour);
}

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

ServerMessageWriter& ServerMessageWriter::creaturesMark(uint32_t id, uint8_t type, uint8_t value)
{
    u8(CreaturesMarkMessage).u32(id).u8(type);
    if (type == 1 || type == 3 || m_profile.clientVersion >= 1076)
        u8(value);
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
