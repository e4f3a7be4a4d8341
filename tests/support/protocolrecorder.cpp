#include "protocolrecorder.h"

#include <client/assets/outfit.h>
#include <client/game/game.h>
#include <framework/net/outputmessage.h>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <utility>

void ProtocolRecorder::note(std::string call)
{
    calls.push_back(std::move(call));
    if (onCall)
        onCall(calls.back());
}

void ProtocolRecorder::setCredentials(const Credentials& given)
{
    credentials = given;
    note(fmt::format("setCredentials {} {} {} {} {}", given.accountName, given.accountPassword, given.authenticatorToken, given.sessionKey,
        given.characterName));
}

void ProtocolRecorder::connect(const std::string& host, uint16_t port)
{
    note(fmt::format("connect {} {}", host, port));
}

void ProtocolRecorder::disconnect()
{
    connected = false;
    note("disconnect");
}

std::optional<int64_t> ProtocolRecorder::getIdleMillis() const
{
    if (!connected)
        return std::nullopt;
    return idleMillis;
}

void ProtocolRecorder::setKeepAlive(bool enabled)
{
    note(fmt::format("setKeepAlive {}", enabled));
}

void ProtocolRecorder::setRecorder(const PacketRecorderPtr& given)
{
    recorder = given;
    note(given ? "setRecorder" : "setRecorder null");
}

void ProtocolRecorder::playRecord(const PacketPlayerPtr& given)
{
    player = given;
    note("playRecord");
}

void ProtocolRecorder::sendMessage(const OutputMessagePtr& message)
{
    std::string bytes;
    for (const char byte : message->getBuffer())
        bytes += fmt::format("{:02x}", static_cast<uint8_t>(byte));
    note("sendMessage " + bytes);
}

void ProtocolRecorder::sendLogout()
{
    note("sendLogout");
}

void ProtocolRecorder::sendPing()
{
    note("sendPing");
}

void ProtocolRecorder::sendExtendedOpcode(uint8_t opcode, const std::string& buffer)
{
    note(fmt::format("sendExtendedOpcode {} '{}'", opcode, buffer));
}

void ProtocolRecorder::sendNewPing(uint32_t pingId, uint16_t ping, uint16_t fps)
{
    note(fmt::format("sendNewPing {} {} {}", pingId, ping, fps));
}

void ProtocolRecorder::sendChangeFightModes(uint8_t fightMode, uint8_t chaseMode, bool safeFight, uint8_t pvpMode)
{
    note(fmt::format("sendChangeFightModes {} {} {} {}", fightMode, chaseMode, safeFight, pvpMode));
}

void ProtocolRecorder::sendChangeMapAwareRange(uint8_t xrange, uint8_t yrange)
{
    note(fmt::format("sendChangeMapAwareRange {} {}", xrange, yrange));
}

void ProtocolRecorder::sendAutoWalk(const std::vector<Zmb::Direction>& directions)
{
    std::string line = "sendAutoWalk";
    for (const Zmb::Direction direction : directions)
        line += fmt::format(" {}", static_cast<int>(direction));
    note(std::move(line));
}

void ProtocolRecorder::sendLook(const Position& position, uint16_t thingId, uint8_t stackPos)
{
    note(fmt::format("sendLook {} {} {}", position.toString(), thingId, stackPos));
}

void ProtocolRecorder::sendLookCreature(uint32_t creatureId)
{
    note(fmt::format("sendLookCreature {}", creatureId));
}

void ProtocolRecorder::sendMove(
    const Position& fromPosition, uint16_t thingId, uint8_t stackPos, const Position& toPosition, uint16_t count)
{
    note(fmt::format("sendMove {} {} {} {} {}", fromPosition.toString(), thingId, stackPos, toPosition.toString(), count));
}

void ProtocolRecorder::sendRotateItem(const Position& position, uint16_t thingId, uint8_t stackPos)
{
    note(fmt::format("sendRotateItem {} {} {}", position.toString(), thingId, stackPos));
}

void ProtocolRecorder::sendWrapItem(const Position& position, uint16_t thingId, uint8_t stackPos)
{
    note(fmt::format("sendWrapItem {} {} {}", position.toString(), thingId, stackPos));
}

void ProtocolRecorder::sendUseItem(const Position& position, uint16_t itemId, uint8_t stackPos, uint8_t index)
{
    note(fmt::format("sendUseItem {} {} {} {}", position.toString(), itemId, stackPos, index));
}

void ProtocolRecorder::sendUseItemWith(
    const Position& fromPosition, uint16_t itemId, uint8_t fromStackPos, const Position& toPosition, uint16_t toThingId, uint8_t toStackPos)
{
    note(fmt::format(
        "sendUseItemWith {} {} {} {} {} {}", fromPosition.toString(), itemId, fromStackPos, toPosition.toString(), toThingId, toStackPos));
}

void ProtocolRecorder::sendUseOnCreature(const Position& position, uint16_t itemId, uint8_t stackPos, uint32_t creatureId)
{
    note(fmt::format("sendUseOnCreature {} {} {} {}", position.toString(), itemId, stackPos, creatureId));
}

void ProtocolRecorder::sendCloseContainer(uint8_t containerId)
{
    note(fmt::format("sendCloseContainer {}", containerId));
}

void ProtocolRecorder::sendUpContainer(uint8_t containerId)
{
    note(fmt::format("sendUpContainer {}", containerId));
}

void ProtocolRecorder::sendRefreshContainer(uint8_t containerId)
{
    note(fmt::format("sendRefreshContainer {}", containerId));
}

void ProtocolRecorder::sendAttack(uint32_t creatureId, uint32_t seq)
{
    note(fmt::format("sendAttack {} {}", creatureId, seq));
}

void ProtocolRecorder::sendFollow(uint32_t creatureId, uint32_t seq)
{
    note(fmt::format("sendFollow {} {}", creatureId, seq));
}

void ProtocolRecorder::sendTalk(uint8_t mode, uint16_t channelId, const std::string& receiver, const std::string& text)
{
    note(fmt::format("sendTalk {} {} '{}' '{}'", mode, channelId, receiver, text));
}

void ProtocolRecorder::sendJoinChannel(uint16_t channelId)
{
    note(fmt::format("sendJoinChannel {}", channelId));
}

void ProtocolRecorder::sendLeaveChannel(uint16_t channelId)
{
    note(fmt::format("sendLeaveChannel {}", channelId));
}

void ProtocolRecorder::sendOpenPrivateChannel(const std::string& receiver)
{
    note(fmt::format("sendOpenPrivateChannel '{}'", receiver));
}

void ProtocolRecorder::sendInviteToOwnChannel(const std::string& name)
{
    note(fmt::format("sendInviteToOwnChannel '{}'", name));
}

void ProtocolRecorder::sendExcludeFromOwnChannel(const std::string& name)
{
    note(fmt::format("sendExcludeFromOwnChannel '{}'", name));
}

void ProtocolRecorder::sendInviteToParty(uint32_t creatureId)
{
    note(fmt::format("sendInviteToParty {}", creatureId));
}

void ProtocolRecorder::sendJoinParty(uint32_t creatureId)
{
    note(fmt::format("sendJoinParty {}", creatureId));
}

void ProtocolRecorder::sendRevokeInvitation(uint32_t creatureId)
{
    note(fmt::format("sendRevokeInvitation {}", creatureId));
}

void ProtocolRecorder::sendPassLeadership(uint32_t creatureId)
{
    note(fmt::format("sendPassLeadership {}", creatureId));
}

void ProtocolRecorder::sendShareExperience(bool active)
{
    note(fmt::format("sendShareExperience {}", active));
}

void ProtocolRecorder::sendPartyAnalyzerAction(uint8_t action)
{
    note(fmt::format("sendPartyAnalyzerAction {}", action));
}

void ProtocolRecorder::sendChangeOutfit(const Outfit& outfit)
{
    note(fmt::format("sendChangeOutfit {} {} {} {} {} {} mount {}", outfit.getLookType(), outfit.getHead(), outfit.getBody(),
        outfit.getLegs(), outfit.getFeet(), outfit.getAddons(), outfit.getMount()));
}

void ProtocolRecorder::sendAddVip(const std::string& name)
{
    note(fmt::format("sendAddVip '{}'", name));
}

void ProtocolRecorder::sendRemoveVip(uint32_t playerId)
{
    note(fmt::format("sendRemoveVip {}", playerId));
}

void ProtocolRecorder::sendEditVip(
    uint32_t playerId, const std::string& description, uint32_t iconId, bool notifyLogin, const std::vector<uint8_t>& groupIds)
{
    note(fmt::format("sendEditVip {} '{}' {} {} {{{}}}", playerId, description, iconId, notifyLogin, fmt::join(groupIds, " ")));
}

void ProtocolRecorder::sendEditVipGroups(uint8_t action, uint8_t groupId, const std::string& name)
{
    note(fmt::format("sendEditVipGroups {} {} '{}'", action, groupId, name));
}

std::vector<std::string> ProtocolRecorder::callsStartingWith(const std::string& text) const
{
    std::vector<std::string> found;
    for (const std::string& call : calls) {
        if (call.starts_with(text))
            found.push_back(call);
    }
    return found;
}

void ProtocolRecorderFactory::install()
{
    g_game.setProtocolFactory([this] {
        auto protocol = std::make_shared<ProtocolRecorder>();
        if (prepare)
            prepare(*protocol);
        made.push_back(protocol);
        return protocol;
    });
}

ProtocolRecorderFactory::~ProtocolRecorderFactory()
{
    g_game.setProtocolFactory(nullptr);
}

ProtocolRecorder& ProtocolRecorderFactory::last()
{
    if (made.empty()) {
        ADD_FAILURE() << "no protocol was made";
        static ProtocolRecorder spare;
        return spare;
    }
    return *made.back();
}
