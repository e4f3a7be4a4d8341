#include "protocolgame.h"

#include "loginerror.h"
#include "loginpacketwriter.h"
#include "messagedispatcher.h"
#include "movementmessages.h"
#include "sessionmessages.h"
#include "socialmessages.h"
#include "thingmessages.h"

#include <client/assets/thingtypemanager.h>
#include <client/game/game.h>
#include <client/things/localplayer.h>
#include <framework/core/logger.h>
#include <framework/core/position.h>
#include <framework/lua/luainterface.h>
#include <framework/net/connection.h>
#include <framework/net/crypt.h>
#include <framework/net/inputmessage.h>
#include <framework/net/neterror.h>
#include <framework/net/outputmessage.h>

#include <asio/error.hpp>

namespace {

constexpr std::string_view kUnencryptedLoginField = "allowUnencryptedLogin";

bool hasFeature(Zmb::GameFeature feature)
{
    return g_game.getFeature(feature);
}

}

ProtocolGame::ProtocolGame() = default;

ProtocolGame::~ProtocolGame() = default;

std::optional<int64_t> ProtocolGame::getIdleMillis() const
{
    const ConnectionPtr& connection = getConnection();
    if (!connection || !connection->isConnected())
        return std::nullopt;
    return connection->millisSinceActivity();
}

void ProtocolGame::setKeepAlive(bool enabled)
{
    if (const ConnectionPtr& connection = getConnection())
        connection->setKeepAlive(enabled);
}

const LocalPlayerPtr& ProtocolGame::getLocalPlayer()
{
    if (!m_localPlayer)
        m_localPlayer = g_game.getLocalPlayer();
    return m_localPlayer;
}

void ProtocolGame::onConnect()
{
    m_firstRecv = true;
    Protocol::onConnect();
    m_localPlayer = g_game.getLocalPlayer();
    if (hasFeature(Zmb::GameProtocolChecksum))
        enableChecksum();
    if (!hasFeature(Zmb::GameChallengeOnLogin))
        sendLoginPacket(0, 0);
    recv();
}

void ProtocolGame::sendLoginPacket(uint32_t challengeTimestamp, uint8_t challengeRandom)
{
    const bool encrypted = hasFeature(Zmb::GameLoginPacketEncryption);
    if (encrypted)
        generateXteaKey();
    const LoginValues values = loginValues(challengeTimestamp, challengeRandom);
    LoginPacketWriter writer(values);
    // A replay sends nothing, so it has nothing to refuse either.
    if (!isPlayingRecord()) {
        try {
            const OutputMessagePtr login = writer.write();
            if (hasFeature(Zmb::GameProtocolChecksum))
                enableChecksum();
            sendUnrecorded(login);
        } catch (const std::exception& e) {
            g_logger.error("The login was refused: {}", e.what());
            endSession(LoginError::Refused);
            return;
        }
    }
    if (writer.writesDefaultExtendedBlock())
        g_game.enableFeature(Zmb::GameStoreHighlights);
    if (encrypted)
        enableXteaEncryption();
    if (hasFeature(Zmb::GameSequencedPackets))
        enabledSequencedPackets();
}

LoginValues ProtocolGame::loginValues(uint32_t challengeTimestamp, uint8_t challengeRandom)
{
    LoginValues values;
    values.os = g_game.getOs();
    values.protocolVersion = g_game.getProtocolVersion();
    values.clientVersion = g_game.getClientVersion();
    for (size_t feature = 0; feature < values.features.size(); ++feature)
        values.features.set(feature, hasFeature(static_cast<Zmb::GameFeature>(feature)));
    values.assetsDigest = g_things.getAssetsHash();
    values.contentRevision = g_things.getContentRevision();
    values.credentials = m_credentials;
    const std::vector<uint32_t> key = getXteaKey();
    std::copy(key.begin(), key.end(), values.xteaKey.begin());
    values.challengeTimestamp = challengeTimestamp;
    values.challengeRandom = challengeRandom;
    values.extendedData = loginExtendedData();
    values.rsaKeySize = g_crypt.rsaGetSize();
    getField(kUnencryptedLoginField);
    values.unencryptedPasswordAllowed = g_lua.popBoolean();
    return values;
}

std::string ProtocolGame::loginExtendedData()
{
    return callLuaField<std::string>("getLoginExtendedData");
}

void ProtocolGame::onRecv(const InputMessagePtr& message)
{
    ++m_receivedPacketsCount;
    m_receivedPacketsSize += message->getMessageSize();
    if (m_firstRecv) {
        m_firstRecv = false;
        if (!takeFirstMessageLead(*message))
            return;
    }
    parseMessage(message);
    recv();
}

void ProtocolGame::parseMessage(const InputMessagePtr& message)
{
    MessageDispatcher(*this).parseMessage(message);
}

void ProtocolGame::parseChallenge(InputMessage& message)
{
    const uint32_t timestamp = message.getU32();
    const uint8_t random = message.getU8();
    // One more byte of no meaning; a challenge without it is still answered.
    if (g_game.getClientVersion() >= kFirstMessageLeadByteVersion && message.getUnreadSize() > 0)
        message.skipBytes(1);
    sendLoginPacket(timestamp, random);
}

bool ProtocolGame::takeFirstMessageLead(InputMessage& message)
{
    if (g_game.getClientVersion() >= kFirstMessageLeadByteVersion) {
        if (message.getUnreadSize() > 0)
            message.skipBytes(1);
        return true;
    }
    if (!hasFeature(Zmb::GameMessageSizeCheck))
        return true;
    // NOTE: a wrong size ends the session: a session that stopped reading
    // would otherwise stay logged in with nothing arriving.
    bool sizeMatches = false;
    if (message.getUnreadSize() >= 2) {
        const uint16_t size = message.getU16();
        sizeMatches = size == message.getUnreadSize();
    }
    if (!sizeMatches) {
        g_logger.error("invalid message size");
        endSession(NetError::HandlerFailed);
        return false;
    }
    return true;
}

void ProtocolGame::onError(const std::error_code& error)
{
    endSession(error);
}

void ProtocolGame::endSession(const std::error_code& error)
{
    // The session's end lets go of its protocol, which may be this one's
    // last owner.
    const auto keepAlive = weak_from_this().lock();
    // A protocol the session has already let go of ends no later session.
    if (g_game.getProtocol().get() == static_cast<SessionProtocol*>(this)) {
        // The server closing the connection is no error to report.
        if (error != asio::error::eof)
            g_lua.callGlobalField("g_game", "onConnectionError", error.message(), error.value());
        g_game.processGameEnd();
    }
    disconnect();
}

void ProtocolGame::sendLogout()
{
    send(SessionMessages::logout());
}

void ProtocolGame::sendPing()
{
    send(SessionMessages::ping());
}

void ProtocolGame::sendExtendedOpcode(uint8_t opcode, const std::string& buffer)
{
    if (m_extendedOpcodesEnabled)
        send(SessionMessages::extendedOpcode(opcode, buffer));
}

void ProtocolGame::sendNewPing(uint32_t pingId, uint16_t ping, uint16_t fps)
{
    send(SessionMessages::newPing(pingId, ping, fps));
}

void ProtocolGame::sendChangeFightModes(uint8_t fightMode, uint8_t chaseMode, bool safeFight, uint8_t pvpMode)
{
    send(SessionMessages::changeFightModes(fightMode, chaseMode, safeFight, pvpMode));
}

void ProtocolGame::sendChangeMapAwareRange(uint8_t xrange, uint8_t yrange)
{
    send(SessionMessages::changeMapAwareRange(xrange, yrange));
}

void ProtocolGame::sendWalkNorth()
{
    send(MovementMessages::step(Zmb::North));
}

void ProtocolGame::sendWalkEast()
{
    send(MovementMessages::step(Zmb::East));
}

void ProtocolGame::sendWalkSouth()
{
    send(MovementMessages::step(Zmb::South));
}

void ProtocolGame::sendWalkWest()
{
    send(MovementMessages::step(Zmb::West));
}

void ProtocolGame::sendWalkNorthEast()
{
    send(MovementMessages::step(Zmb::NorthEast));
}

void ProtocolGame::sendWalkSouthEast()
{
    send(MovementMessages::step(Zmb::SouthEast));
}

void ProtocolGame::sendWalkSouthWest()
{
    send(MovementMessages::step(Zmb::SouthWest));
}

void ProtocolGame::sendWalkNorthWest()
{
    send(MovementMessages::step(Zmb::NorthWest));
}

void ProtocolGame::sendAutoWalk(const std::vector<Zmb::Direction>& directions)
{
    if (const OutputMessagePtr message = MovementMessages::autoWalk(directions))
        send(message);
}

void ProtocolGame::sendStop()
{
    send(MovementMessages::stop());
}

void ProtocolGame::sendTurnNorth()
{
    send(MovementMessages::turn(Zmb::North));
}

void ProtocolGame::sendTurnEast()
{
    send(MovementMessages::turn(Zmb::East));
}

void ProtocolGame::sendTurnSouth()
{
    send(MovementMessages::turn(Zmb::South));
}

void ProtocolGame::sendTurnWest()
{
    send(MovementMessages::turn(Zmb::West));
}

void ProtocolGame::sendEquipItem(uint16_t itemId, uint16_t countOrSubType)
{
    if (const OutputMessagePtr message = ThingMessages::equipItem(itemId, countOrSubType))
        send(message);
}

void ProtocolGame::sendEquipItemWithTier(uint16_t itemId, uint8_t tier)
{
    send(ThingMessages::equipItemWithTier(itemId, tier));
}

void ProtocolGame::sendMove(const Position& fromPosition, uint16_t thingId, uint8_t stackPos, const Position& toPosition, uint16_t count)
{
    if (const OutputMessagePtr message = ThingMessages::move(fromPosition, thingId, stackPos, toPosition, count))
        send(message);
}

void ProtocolGame::sendUseItem(const Position& position, uint16_t itemId, uint8_t stackPos, uint8_t index)
{
    send(ThingMessages::useItem(position, itemId, stackPos, index));
}

void ProtocolGame::sendUseItemWith(
    const Position& fromPosition, uint16_t itemId, uint8_t fromStackPos, const Position& toPosition, uint16_t toThingId, uint8_t toStackPos)
{
    send(ThingMessages::useItemWith(fromPosition, itemId, fromStackPos, toPosition, toThingId, toStackPos));
}

void ProtocolGame::sendUseOnCreature(const Position& position, uint16_t itemId, uint8_t stackPos, uint32_t creatureId)
{
    send(ThingMessages::useOnCreature(position, itemId, stackPos, creatureId));
}

void ProtocolGame::sendRotateItem(const Position& position, uint16_t thingId, uint8_t stackPos)
{
    send(ThingMessages::rotateItem(position, thingId, stackPos));
}

void ProtocolGame::sendWrapItem(const Position& position, uint16_t thingId, uint8_t stackPos)
{
    send(ThingMessages::wrapItem(position, thingId, stackPos));
}

void ProtocolGame::sendLook(const Position& position, uint16_t thingId, uint8_t stackPos)
{
    send(ThingMessages::look(position, thingId, stackPos));
}

void ProtocolGame::sendLookCreature(uint32_t creatureId)
{
    send(ThingMessages::lookCreature(creatureId));
}

void ProtocolGame::sendCloseContainer(uint8_t containerId)
{
    send(ThingMessages::closeContainer(containerId));
}

void ProtocolGame::sendUpContainer(uint8_t containerId)
{
    send(ThingMessages::upContainer(containerId));
}

void ProtocolGame::sendRefreshContainer(uint8_t containerId)
{
    send(ThingMessages::refreshContainer(containerId));
}

void ProtocolGame::sendAttack(uint32_t creatureId, uint32_t seq)
{
    send(ThingMessages::attack(creatureId, seq));
}

void ProtocolGame::sendFollow(uint32_t creatureId, uint32_t seq)
{
    send(ThingMessages::follow(creatureId, seq));
}

void ProtocolGame::sendCancelAttackAndFollow()
{
    send(ThingMessages::cancelAttackAndFollow());
}

void ProtocolGame::sendTalk(uint8_t mode, uint16_t channelId, const std::string& receiver, const std::string& text)
{
    if (const OutputMessagePtr message = SocialMessages::talk(mode, channelId, receiver, text))
        send(message);
}

void ProtocolGame::sendRequestChannels()
{
    send(SocialMessages::requestChannels());
}

void ProtocolGame::sendJoinChannel(uint16_t channelId)
{
    send(SocialMessages::joinChannel(channelId));
}

void ProtocolGame::sendLeaveChannel(uint16_t channelId)
{
    send(SocialMessages::leaveChannel(channelId));
}

void ProtocolGame::sendOpenPrivateChannel(const std::string& receiver)
{
    send(SocialMessages::openPrivateChannel(receiver));
}

void ProtocolGame::sendCloseNpcChannel()
{
    send(SocialMessages::closeNpcChannel());
}

void ProtocolGame::sendOpenOwnChannel()
{
    send(SocialMessages::openOwnChannel());
}

void ProtocolGame::sendInviteToOwnChannel(const std::string& name)
{
    send(SocialMessages::inviteToOwnChannel(name));
}

void ProtocolGame::sendExcludeFromOwnChannel(const std::string& name)
{
    send(SocialMessages::excludeFromOwnChannel(name));
}

void ProtocolGame::sendInviteToParty(uint32_t creatureId)
{
    send(SocialMessages::inviteToParty(creatureId));
}

void ProtocolGame::sendJoinParty(uint32_t creatureId)
{
    send(SocialMessages::joinParty(creatureId));
}

void ProtocolGame::sendRevokeInvitation(uint32_t creatureId)
{
    send(SocialMessages::revokeInvitation(creatureId));
}

void ProtocolGame::sendPassLeadership(uint32_t creatureId)
{
    send(SocialMessages::passLeadership(creatureId));
}

void ProtocolGame::sendLeaveParty()
{
    send(SocialMessages::leaveParty());
}

void ProtocolGame::sendShareExperience(bool active)
{
    send(SocialMessages::shareExperience(active));
}

void ProtocolGame::sendPartyAnalyzerAction(uint8_t action)
{
    send(SocialMessages::partyAnalyzerAction(action));
}

void ProtocolGame::sendRequestOutfit()
{
    send(SocialMessages::requestOutfit());
}

void ProtocolGame::sendChangeOutfit(const Outfit& outfit)
{
    send(SocialMessages::changeOutfit(outfit));
}

void ProtocolGame::sendAddVip(const std::string& name)
{
    send(SocialMessages::addVip(name));
}

void ProtocolGame::sendEditVip(
    uint32_t playerId, const std::string& description, uint32_t iconId, bool notifyLogin, const std::vector<uint8_t>& groupIds)
{
    if (const OutputMessagePtr message = SocialMessages::editVip(playerId, description, iconId, notifyLogin, groupIds))
        send(message);
}

void ProtocolGame::addPosition(OutputMessage& message, const Position& position)
{
    message.addU16(static_cast<uint16_t>(position.x));
    message.addU16(static_cast<uint16_t>(position.y));
    message.addU8(position.z);
}
