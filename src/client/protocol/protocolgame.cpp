/*
 * Runs the client's side of a game session: logs in, takes in the server's messages and sends the
 * player's requests. onConnect starts the reading and, unless the server is to challenge first,
 * the login; onRecv strips the lead of the first message, gives messages to a MessageDispatcher
 * and asks for the next one. A refused login, a wrong first size and connection errors lead to
 * endSession, which ends the game only if this protocol is still the current one. The send methods
 * let a builder from another module make the message and pass it to send.
 */
#include "protocolgame.h"

#include "interactionrequests.h"
#include "loginerror.h"
#include "loginpacketwriter.h"
#include "messagedispatcher.h"
#include "movementmessages.h"
#include "partyanalyzerthrottle.h"
#include "progressionrequests.h"
#include "sessionmessages.h"
#include "socialmessages.h"
#include "storerequests.h"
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

// Defined here with the destructor below, where partyanalyzerthrottle.h is included: creating the
// throttle and deleting it through a unique_ptr both need the complete type.
ProtocolGame::ProtocolGame() : m_partyAnalyzerThrottle(std::make_unique<PartyAnalyzerThrottle>()) {}

ProtocolGame::~ProtocolGame() = default;

// No value means there is no live connection to measure, which a caller must keep apart from 0,
// activity just now.
std::optional<int64_t> ProtocolGame::getIdleMillis() const
{
    const ConnectionPtr& connection = getConnection();
    if (!connection || !connection->isConnected())
        return std::nullopt;
    return connection->millisSinceActivity();
}

// Without a connection the call does nothing and the setting is not remembered, so it has to be
// made again after connecting.
void ProtocolGame::setKeepAlive(bool enabled)
{
    if (const ConnectionPtr& connection = getConnection())
        connection->setKeepAlive(enabled);
}

// onConnect fills the cached player; the lookup here covers a call while it is still null. If the
// game has no player either, the result is null and the next call asks again. Once set, the cached
// player is returned without asking the game.
const LocalPlayerPtr& ProtocolGame::getLocalPlayer()
{
    if (!m_localPlayer)
        m_localPlayer = g_game.getLocalPlayer();
    return m_localPlayer;
}

void ProtocolGame::onConnect()
{
    // Must be set before recv, or the new connection's first message would reach the parser with
    // its lead bytes still on it.
    m_firstRecv = true;
    Protocol::onConnect();
    m_localPlayer = g_game.getLocalPlayer();
    if (hasFeature(Zmb::GameProtocolChecksum))
        enableChecksum();
    // A server that challenges speaks first: the login then waits for parseChallenge, which passes
    // on the server's two numbers. Otherwise it goes out at once with zeros in their place.
    if (!hasFeature(Zmb::GameChallengeOnLogin))
        sendLoginPacket(0, 0);
    recv();
}

void ProtocolGame::sendLoginPacket(uint32_t challengeTimestamp, uint8_t challengeRandom)
{
    // Asked once and kept, since one answer must steer two steps far apart: the key has to be
    // generated before loginValues copies it, and encryption switched on only after the login is
    // out.
    const bool encrypted = hasFeature(Zmb::GameLoginPacketEncryption);
    if (encrypted)
        generateXteaKey();
    const LoginValues values = loginValues(challengeTimestamp, challengeRandom);
    LoginPacketWriter writer(values);
    // A replay sends nothing, so it has nothing to refuse either.
    if (!isPlayingRecord()) {
        try {
            // An exception from write skips the send, so a login refused there puts nothing on the
            // connection.
            const OutputMessagePtr login = writer.write();
            if (hasFeature(Zmb::GameProtocolChecksum))
                enableChecksum();
            // The checksum is switched on before this and XTEA and sequenced packets after it: the
            // login goes out with the first and ahead of the other two.
            sendUnrecorded(login);
        } catch (const std::exception& e) {
            g_logger.error("The login was refused: {}", e.what());
            // LoginError::Refused converts to the std::error_code that endSession takes. The
            // return matters: past it, encryption and sequencing would be switched on for a
            // session that has just ended.
            endSession(LoginError::Refused);
            return;
        }
    }
    // From here on a replay takes part too. The feature is enabled only after the values were
    // gathered, so the login's own feature bits do not show it unless it was on before.
    if (writer.writesDefaultExtendedBlock())
        g_game.enableFeature(Zmb::GameStoreHighlights);
    if (encrypted)
        enableXteaEncryption();
    if (hasFeature(Zmb::GameSequencedPackets))
        enabledSequencedPackets();
}

// Takes what the login needs from the game, the assets, the cipher and the scripts into one value,
// so the writer works from a fixed snapshot. Call it after generateXteaKey when the login is
// encrypted, or it would carry the earlier key.
LoginValues ProtocolGame::loginValues(uint32_t challengeTimestamp, uint8_t challengeRandom)
{
    LoginValues values;
    values.os = g_game.getOs();
    values.protocolVersion = g_game.getProtocolVersion();
    values.clientVersion = g_game.getClientVersion();
    // Bit n answers for the feature with number n, so bit 3 is set when feature 3 is on. The size
    // of the set bounds the loop, so features numbered past it stay out of the login.
    for (size_t feature = 0; feature < values.features.size(); ++feature)
        values.features.set(feature, hasFeature(static_cast<Zmb::GameFeature>(feature)));
    values.assetsDigest = g_things.getAssetsHash();
    values.contentRevision = g_things.getContentRevision();
    values.credentials = m_credentials;
    // One named vector, so begin and end belong to the same object. std::copy does not check its
    // target, so xteaKey must hold at least as many words as getXteaKey returns.
    const std::vector<uint32_t> key = getXteaKey();
    std::copy(key.begin(), key.end(), values.xteaKey.begin());
    values.challengeTimestamp = challengeTimestamp;
    values.challengeRandom = challengeRandom;
    values.extendedData = loginExtendedData();
    values.rsaKeySize = g_crypt.rsaGetSize();
    // getField leaves the value on the Lua stack and popBoolean takes it off, so nothing may come
    // between the two.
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
    // Counted before the first message is checked, so one that is then refused is in the totals
    // too.
    ++m_receivedPacketsCount;
    m_receivedPacketsSize += message->getMessageSize();
    if (m_firstRecv) {
        m_firstRecv = false;
        // False means endSession has already run. Returning here keeps the message from the parser
        // and, by leaving out recv, stops the reading for good.
        if (!takeFirstMessageLead(*message))
            return;
    }
    parseMessage(message);
    // Reading resumes only after the message was parsed, so messages are handled one at a time and
    // in order.
    recv();
}

void ProtocolGame::parseMessage(const InputMessagePtr& message)
{
    MessageDispatcher(*this).parseMessage(message);
}

void ProtocolGame::parseChallenge(InputMessage& message)
{
    // Two statements fix the reading order; as arguments of one call, the order of the two reads
    // would be unspecified. With the challenge feature on, this is where the login is sent, since
    // onConnect held it back.
    const uint32_t timestamp = message.getU32();
    const uint8_t random = message.getU8();
    // One more byte of no meaning; a challenge without it is still answered.
    if (g_game.getClientVersion() >= kFirstMessageLeadByteVersion && message.getUnreadSize() > 0)
        message.skipBytes(1);
    sendLoginPacket(timestamp, random);
}

// Consumes what stands before the opcodes of a connection's first message. From the lead-byte
// version on that is one byte, and the size feature is not looked at; below it, a 16-bit size with
// that feature and nothing without. The result is false only once the session has been ended.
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
    // Fewer than two bytes can't hold a size and count as a mismatch, without a read past the end.
    if (message.getUnreadSize() >= 2) {
        const uint16_t size = message.getU16();
        // The size counts what follows it, and getUnreadSize has already dropped by the two bytes
        // read: a message with 12 unread bytes must begin with the size 10.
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

// The order is fixed: tell the scripts, end the game, close the connection. The scripts are called
// first, so they hear of the error before the game is ended. A plain close by the server (eof)
// skips that call but still ends the game. keepAlive must stay in scope to the last line, which
// calls a member after the game may have released this object.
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
    // Outside the test, so a protocol the game has already replaced still closes its own
    // connection.
    disconnect();
}

// The send methods from here to addPosition have their message built and send it. Those whose
// builder can refuse, such as autoWalk, test the pointer first; the others pass it straight to
// send, so a builder that starts to return null needs the test added here.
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
    // Until the flag is on, extended messages are dropped without a sign to the caller.
    if (!m_extendedOpcodesEnabled)
        return;
    if (const OutputMessagePtr message = SessionMessages::extendedOpcode(opcode, buffer))
        send(message);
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

// The eight steps go through one builder and differ in the direction alone, so a change to the
// step's layout is made once, in MovementMessages.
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

// Sends a whole path in one message. If the builder refuses the list nothing goes out, not even a
// part of it, and the caller is not told.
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

// A refused move sends nothing and returns like a sent one, so a caller can't take the return as a
// sign that the request went out.
void ProtocolGame::sendMove(const Position& fromPosition, uint16_t thingId, uint8_t stackPos, const Position& toPosition, uint16_t count)
{
    if (const OutputMessagePtr message = ThingMessages::move(fromPosition, thingId, stackPos, toPosition, count))
        send(message);
}

void ProtocolGame::sendUseItem(const Position& position, uint16_t itemId, uint8_t stackPos, uint8_t index)
{
    send(ThingMessages::useItem(position, itemId, stackPos, index));
}

// Source and target have matching types, so the compiler won't notice two swapped arguments; keep
// this order in step with ThingMessages::useItemWith.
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

// Five bytes: x and y in 16 bits each, then z in 8, so (100, 200, 7) is 64 00 C8 00 07. The casts
// keep the low 16 bits, so a coordinate of 65536 would go out as 0. Builders outside this class
// use it too, selectImbuementItem among them, so a change here changes their messages.
void ProtocolGame::addPosition(OutputMessage& message, const Position& position)
{
    message.addU16(static_cast<uint16_t>(position.x));
    message.addU16(static_cast<uint16_t>(position.y));
    message.addU8(position.z);
}

namespace {

// The request builders make no message for a request they refuse.
void sendBuiltRequest(ProtocolGame& protocol, const OutputMessagePtr& message)
{
    // The null test in one place: a refused request ends here, without an error or a result. The
    // callers below can therefore pass on a builder's result without looking at it.
    if (message)
        protocol.send(message);
}

}

// From here on a method calls one builder with its own arguments and gives the result to
// sendBuiltRequest. A new request should go the same way, since calling send directly would skip
// the test for a refused message.
void ProtocolGame::sendRemoveVip(uint32_t playerId)
{
    sendBuiltRequest(*this, InteractionRequests::removeVip(playerId));
}

void ProtocolGame::sendEditVipGroups(uint8_t action, uint8_t groupId, const std::string& name)
{
    sendBuiltRequest(*this, InteractionRequests::editVipGroups(action, groupId, name));
}

void ProtocolGame::sendInspectNpcTrade(uint16_t itemId, uint16_t count)
{
    sendBuiltRequest(*this, InteractionRequests::inspectNpcTrade(itemId, count));
}

void ProtocolGame::sendBuyItem(uint16_t itemId, uint8_t subType, uint32_t amount, bool firstFlag, bool secondFlag)
{
    sendBuiltRequest(*this, InteractionRequests::buyItem(itemId, subType, amount, firstFlag, secondFlag));
}

void ProtocolGame::sendSellItem(uint16_t itemId, uint8_t subType, uint32_t amount, bool flag)
{
    sendBuiltRequest(*this, InteractionRequests::sellItem(itemId, subType, amount, flag));
}

void ProtocolGame::sendCloseNpcTrade()
{
    sendBuiltRequest(*this, InteractionRequests::closeNpcTrade());
}

void ProtocolGame::sendRequestTrade(const Position& position, uint16_t itemId, uint8_t stackPos, uint32_t creatureId)
{
    sendBuiltRequest(*this, InteractionRequests::requestTrade(position, itemId, stackPos, creatureId));
}

void ProtocolGame::sendInspectTrade(bool side, uint8_t index)
{
    sendBuiltRequest(*this, InteractionRequests::inspectTrade(side, index));
}

void ProtocolGame::sendAcceptTrade()
{
    sendBuiltRequest(*this, InteractionRequests::acceptTrade());
}

void ProtocolGame::sendRejectTrade()
{
    sendBuiltRequest(*this, InteractionRequests::rejectTrade());
}

void ProtocolGame::sendEditText(uint32_t id, const std::string& text)
{
    sendBuiltRequest(*this, InteractionRequests::editText(id, text));
}

void ProtocolGame::sendEditList(uint32_t id, uint8_t tag, const std::string& text)
{
    sendBuiltRequest(*this, InteractionRequests::editList(id, tag, text));
}

void ProtocolGame::sendOpenRuleViolation(const std::string& name)
{
    sendBuiltRequest(*this, InteractionRequests::openRuleViolation(name));
}

void ProtocolGame::sendCloseRuleViolation(const std::string& name)
{
    sendBuiltRequest(*this, InteractionRequests::closeRuleViolation(name));
}

void ProtocolGame::sendCancelRuleViolation()
{
    sendBuiltRequest(*this, InteractionRequests::cancelRuleViolation());
}

void ProtocolGame::sendBugReport(const std::string& text)
{
    sendBuiltRequest(*this, InteractionRequests::bugReport(text));
}

void ProtocolGame::sendRuleViolation(const std::string& name, uint8_t firstCode, uint8_t secondCode, const std::string& firstText,
    const std::string& secondText, uint16_t number, bool flag)
{
    sendBuiltRequest(*this, InteractionRequests::ruleViolation(name, firstCode, secondCode, firstText, secondText, number, flag));
}

void ProtocolGame::sendDebugReport(const std::string& first, const std::string& second, const std::string& third, const std::string& fourth)
{
    sendBuiltRequest(*this, InteractionRequests::debugReport(first, second, third, fourth));
}

void ProtocolGame::sendRequestQuestLog()
{
    sendBuiltRequest(*this, InteractionRequests::requestQuestLog());
}

void ProtocolGame::sendRequestQuestLine(uint16_t questId)
{
    sendBuiltRequest(*this, InteractionRequests::requestQuestLine(questId));
}

void ProtocolGame::sendMountStatus(bool mount)
{
    sendBuiltRequest(*this, InteractionRequests::mountStatus(mount));
}

void ProtocolGame::sendRequestItemInfo(uint16_t itemId, uint8_t subType, uint8_t index)
{
    sendBuiltRequest(*this, InteractionRequests::requestItemInfo(itemId, subType, index));
}

void ProtocolGame::sendAnswerModalDialog(uint32_t dialogId, uint8_t button, uint8_t choice)
{
    sendBuiltRequest(*this, InteractionRequests::answerModalDialog(dialogId, button, choice));
}

void ProtocolGame::sendBrowseField(const Position& position)
{
    sendBuiltRequest(*this, InteractionRequests::browseField(position));
}

void ProtocolGame::sendSeekInContainer(uint8_t containerId, uint16_t index)
{
    sendBuiltRequest(*this, InteractionRequests::seekInContainer(containerId, index));
}

void ProtocolGame::sendStashWithdraw(uint16_t itemId, uint32_t count, uint8_t stackPos)
{
    sendBuiltRequest(*this, InteractionRequests::stashWithdraw(itemId, count, stackPos));
}

void ProtocolGame::sendStashAction(uint8_t action, const Position& position, uint16_t itemId, uint8_t stackPos, uint32_t count)
{
    sendBuiltRequest(*this, InteractionRequests::stashAction(action, position, itemId, stackPos, count));
}

void ProtocolGame::sendQuickLoot(uint8_t action, const Position& position, uint16_t itemId, uint8_t stackPos)
{
    sendBuiltRequest(*this, InteractionRequests::quickLoot(action, position, itemId, stackPos));
}

// The size parameter has no name and no effect: the builder gets the list alone, so a size of 5
// given with 3 ids still passes on those 3.
void ProtocolGame::sendQuickLootBlackWhiteList(uint8_t filter, uint16_t /*size*/, const std::vector<uint16_t>& itemIds)
{
    sendBuiltRequest(*this, InteractionRequests::quickLootBlackWhiteList(filter, itemIds));
}

void ProtocolGame::sendOpenContainerQuickLoot(
    uint8_t action, uint8_t kind, const Position& position, uint16_t itemId, uint8_t stackPos, bool option)
{
    sendBuiltRequest(*this, InteractionRequests::openContainerQuickLoot(action, kind, position, itemId, stackPos, option));
}

void ProtocolGame::sendGmTeleport(const Position& position)
{
    sendBuiltRequest(*this, InteractionRequests::gmTeleport(position));
}

// There are three ways to name what is inspected: a position here, an item id with a count in
// sendInspectionObject, a player id in sendInspectPlayer.
void ProtocolGame::sendInspectionNormalObject(const Position& position)
{
    sendBuiltRequest(*this, InteractionRequests::inspectionNormalObject(position));
}

void ProtocolGame::sendInspectionObject(uint8_t type, uint16_t itemId, uint8_t count)
{
    sendBuiltRequest(*this, InteractionRequests::inspectionObject(type, itemId, count));
}

void ProtocolGame::sendInspectPlayer(uint8_t type, uint32_t playerId)
{
    sendBuiltRequest(*this, InteractionRequests::inspectPlayer(type, playerId));
}

void ProtocolGame::sendOpenStore(uint8_t kind, const std::string& text)
{
    sendBuiltRequest(*this, StoreRequests::openStore(kind, text));
}

void ProtocolGame::sendRequestStoreHome()
{
    sendBuiltRequest(*this, StoreRequests::requestStoreHome());
}

void ProtocolGame::sendRequestStorePremiumBoost()
{
    sendBuiltRequest(*this, StoreRequests::requestStorePremiumBoost());
}

void ProtocolGame::sendRequestStoreOffers(const std::string& text, const std::string& secondText, uint8_t firstOption, uint8_t secondOption)
{
    sendBuiltRequest(*this, StoreRequests::requestStoreOffers(text, secondText, firstOption, secondOption));
}

void ProtocolGame::sendRequestUsefulThings(uint8_t value)
{
    sendBuiltRequest(*this, StoreRequests::requestUsefulThings(value));
}

void ProtocolGame::sendRequestStoreOfferById(uint32_t offerId, uint8_t firstOption, uint8_t secondOption)
{
    sendBuiltRequest(*this, StoreRequests::requestStoreOfferById(offerId, firstOption, secondOption));
}

void ProtocolGame::sendRequestStoreSearch(const std::string& text, uint8_t firstOption, uint8_t secondOption)
{
    sendBuiltRequest(*this, StoreRequests::requestStoreSearch(text, firstOption, secondOption));
}

void ProtocolGame::sendBuyStoreOffer(uint32_t offerId, uint8_t kind, const std::string& text, uint8_t option, const std::string& secondText)
{
    sendBuiltRequest(*this, StoreRequests::buyStoreOffer(offerId, kind, text, option, secondText));
}

void ProtocolGame::sendOpenTransactionHistory(uint32_t count)
{
    sendBuiltRequest(*this, StoreRequests::openTransactionHistory(count));
}

void ProtocolGame::sendRequestTransactionHistory(uint32_t page, uint32_t count)
{
    sendBuiltRequest(*this, StoreRequests::requestTransactionHistory(page, count));
}

void ProtocolGame::sendTransferCoins(const std::string& recipient, uint32_t amount)
{
    sendBuiltRequest(*this, StoreRequests::transferCoins(recipient, amount));
}

void ProtocolGame::sendMarketLeave()
{
    sendBuiltRequest(*this, StoreRequests::marketLeave());
}

void ProtocolGame::sendMarketBrowse(uint8_t browseType, uint16_t itemId, uint8_t tier)
{
    sendBuiltRequest(*this, StoreRequests::marketBrowse(browseType, itemId, tier));
}

void ProtocolGame::sendMarketCreateOffer(uint8_t type, uint16_t itemId, uint8_t tier, uint32_t amount, uint64_t price, uint8_t flag)
{
    sendBuiltRequest(*this, StoreRequests::marketCreateOffer(type, itemId, tier, amount, price, flag));
}

void ProtocolGame::sendMarketCancelOffer(uint32_t timestamp, uint16_t counter)
{
    sendBuiltRequest(*this, StoreRequests::marketCancelOffer(timestamp, counter));
}

void ProtocolGame::sendMarketAcceptOffer(uint32_t timestamp, uint16_t counter, uint32_t amount)
{
    sendBuiltRequest(*this, StoreRequests::marketAcceptOffer(timestamp, counter, amount));
}

// For actions 2 and 5 an option above 255 loses the whole request, since preyAction returns null;
// the caller gets no sign of it.
void ProtocolGame::sendPreyAction(uint8_t slot, uint8_t action, uint16_t option)
{
    sendBuiltRequest(*this, ProgressionRequests::preyAction(slot, action, option));
}

void ProtocolGame::sendPreyRequest()
{
    sendBuiltRequest(*this, ProgressionRequests::preyRequest());
}

void ProtocolGame::sendForgeRequest(
    uint8_t action, bool flag, uint16_t firstId, uint8_t firstTier, uint16_t secondId, uint8_t secondTier, uint8_t option)
{
    sendBuiltRequest(*this, ProgressionRequests::forgeRequest(action, flag, firstId, firstTier, secondId, secondTier, option));
}

void ProtocolGame::sendForgeBrowseHistoryRequest(uint8_t page)
{
    sendBuiltRequest(*this, ProgressionRequests::forgeBrowseHistoryRequest(page));
}

// An empty list or more than 255 spells sends nothing, so a caller has to keep its selection
// within 1 to 255.
void ProtocolGame::sendSelectSpellAim(const std::vector<uint16_t>& spellIds, uint8_t aim)
{
    sendBuiltRequest(*this, ProgressionRequests::selectSpellAim(spellIds, aim));
}

void ProtocolGame::sendExivaOptions(const std::array<uint8_t, 6>& options, const std::array<std::vector<std::string>, 4>& nameLists)
{
    sendBuiltRequest(*this, ProgressionRequests::exivaOptions(options, nameLists));
}

void ProtocolGame::sendApplyImbuement(uint8_t slot, uint32_t imbuementId, bool flag)
{
    sendBuiltRequest(*this, ProgressionRequests::applyImbuement(slot, imbuementId, flag));
}

void ProtocolGame::sendClearImbuement(uint8_t slot)
{
    sendBuiltRequest(*this, ProgressionRequests::clearImbuement(slot));
}

void ProtocolGame::sendCloseImbuingWindow()
{
    sendBuiltRequest(*this, ProgressionRequests::closeImbuingWindow());
}

void ProtocolGame::sendSelectImbuementItem(uint16_t itemId, const Position& position, uint8_t stackPos)
{
    sendBuiltRequest(*this, ProgressionRequests::selectImbuementItem(itemId, position, stackPos));
}

void ProtocolGame::sendSelectImbuementScroll()
{
    sendBuiltRequest(*this, ProgressionRequests::selectImbuementScroll());
}

void ProtocolGame::sendImbuementDurations(bool flag)
{
    sendBuiltRequest(*this, ProgressionRequests::imbuementDurations(flag));
}

void ProtocolGame::sendWeaponProficiencyAction(uint8_t action, uint16_t id)
{
    sendBuiltRequest(*this, ProgressionRequests::weaponProficiencyAction(action, id));
}

// The lists are paired by index, so they should have equal lengths: what the longer one has over
// is not sent.
void ProtocolGame::sendWeaponProficiencyApply(uint16_t id, const std::vector<uint8_t>& first, const std::vector<uint8_t>& second)
{
    sendBuiltRequest(*this, ProgressionRequests::weaponProficiencyApply(id, first, second));
}

void ProtocolGame::sendWeaponProficiencySlotAction(uint8_t action, uint16_t id, uint8_t first, uint8_t second, uint8_t extra)
{
    sendBuiltRequest(*this, ProgressionRequests::weaponProficiencySlotAction(action, id, first, second, extra));
}

void ProtocolGame::sendOpenWheel(uint32_t playerId)
{
    sendBuiltRequest(*this, ProgressionRequests::openWheel(playerId));
}

// This and sendApplyWheelPoints share an opcode. Here the lists go out as they are, so their
// lengths are the caller's duty; sendApplyWheelPoints brings the points to 36 slots itself and
// adds a closing byte.
void ProtocolGame::sendApplyWheel(const std::vector<uint16_t>& points, const std::vector<uint16_t>& gems)
{
    sendBuiltRequest(*this, ProgressionRequests::applyWheel(points, gems));
}

void ProtocolGame::sendApplyWheelPoints(
    const std::vector<uint16_t>& points, uint16_t greenGem, uint16_t redGem, uint16_t acquaGem, uint16_t purpleGem)
{
    sendBuiltRequest(*this, ProgressionRequests::applyWheelPoints(points, greenGem, redGem, acquaGem, purpleGem));
    // Says that the call to send has returned, not that the server has the message.
    // applyWheelPoints has no refusal, so this line does not stand for a dropped request.
    g_logger.debug("ProtocolGame::sendApplyWheelPoints: sent successfully");
}

void ProtocolGame::sendGemAction(uint8_t action, uint8_t param, uint8_t pos)
{
    sendBuiltRequest(*this, ProgressionRequests::gemAction(action, param, pos));
}

void ProtocolGame::sendHighscoreInfo(uint8_t action, uint8_t firstOption, uint32_t number, const std::string& text, uint8_t secondOption,
    uint8_t thirdOption, uint16_t page, uint8_t count)
{
    sendBuiltRequest(*this, ProgressionRequests::highscoreInfo(action, firstOption, number, text, secondOption, thirdOption, page, count));
}

void ProtocolGame::sendRequestBless()
{
    sendBuiltRequest(*this, ProgressionRequests::requestBless());
}

void ProtocolGame::sendBestiaryRequest()
{
    sendBuiltRequest(*this, ProgressionRequests::bestiaryRequest());
}

// search picks which of the other two arguments counts: the category without it, the race ids with
// it.
void ProtocolGame::sendBestiaryOverview(const std::string& category, bool search, const std::vector<uint16_t>& raceIds)
{
    sendBuiltRequest(*this, ProgressionRequests::bestiaryOverview(category, search, raceIds));
}

void ProtocolGame::sendBestiarySearch(uint16_t raceId)
{
    sendBuiltRequest(*this, ProgressionRequests::bestiarySearch(raceId));
}

void ProtocolGame::sendBuyCharmRune(uint8_t action, uint8_t charmId, uint16_t raceId)
{
    sendBuiltRequest(*this, ProgressionRequests::buyCharmRune(action, charmId, raceId));
}

void ProtocolGame::sendStatusTrackerBestiary(uint16_t raceId, bool flag)
{
    sendBuiltRequest(*this, ProgressionRequests::statusTrackerBestiary(raceId, flag));
}

void ProtocolGame::sendCyclopediaCharacterInfo(uint32_t playerId, uint8_t type, uint16_t count, uint16_t page)
{
    sendBuiltRequest(*this, ProgressionRequests::cyclopediaCharacterInfo(playerId, type, count, page));
}

void ProtocolGame::sendCyclopediaTitle(uint8_t titleId)
{
    sendBuiltRequest(*this, ProgressionRequests::cyclopediaTitle(titleId));
}

// The type decides which arguments count: type 0 uses the text, type 2 both 32-bit numbers, type 4
// firstNumber alone. The others may be 0 or empty.
void ProtocolGame::sendCyclopediaHouseAuction(
    uint8_t type, uint32_t firstNumber, uint32_t secondNumber, uint64_t bigNumber, const std::string& text)
{
    sendBuiltRequest(*this, ProgressionRequests::cyclopediaHouseAuction(type, firstNumber, secondNumber, bigNumber, text));
}

void ProtocolGame::sendBosstiaryInfo()
{
    sendBuiltRequest(*this, ProgressionRequests::bosstiaryInfo());
}

void ProtocolGame::sendBossSlotInfo()
{
    sendBuiltRequest(*this, ProgressionRequests::bossSlotInfo());
}

void ProtocolGame::sendBossSlotAction(uint8_t action, uint32_t raceId)
{
    sendBuiltRequest(*this, ProgressionRequests::bossSlotAction(action, raceId));
}

void ProtocolGame::sendOpenRewardWall()
{
    sendBuiltRequest(*this, ProgressionRequests::openRewardWall());
}

void ProtocolGame::sendOpenRewardHistory()
{
    sendBuiltRequest(*this, ProgressionRequests::openRewardHistory());
}

// More than 255 entries send nothing at all rather than a shortened choice, and the caller is not
// told.
void ProtocolGame::sendGetRewardDaily(uint8_t flag, const std::map<uint16_t, uint8_t>& items)
{
    sendBuiltRequest(*this, ProgressionRequests::getRewardDaily(flag, items));
}

// Here a long list is cut, not refused: 300 ids send the first 255, and the other 45 need a call
// of their own.
void ProtocolGame::sendRequestTrackerQuestLog(const std::vector<uint16_t>& questIds, uint8_t a, uint8_t b, uint8_t c)
{
    sendBuiltRequest(*this, ProgressionRequests::requestTrackerQuestLog(questIds, a, b, c));
}
