#include "game.h"

#include "gamecallbacks.h"

#include <client/map/map.h>
#include <client/things/localplayer.h>
#include <framework/app/graphicalapplication.h>
#include <framework/core/clock.h>
#include <framework/core/exception.h>
#include <framework/core/logger.h>
#include <framework/events/eventdispatcher.h>
#include <framework/events/scheduledevent.h>
#include <framework/net/packetplayer.h>
#include <framework/net/packetrecord.h>
#include <framework/net/packetrecorder.h>
#include <framework/net/protocol.h>
#include <framework/net/recordfiles.h>
#include <framework/platform/platform.h>
#include <framework/sound/soundmanager.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Numbers the new pings of the whole process. Never reset, so that a late
// answer to a ping of an earlier session cannot pass for one of this.
uint32_t g_newPingCounter = 0;

constexpr uint8_t kPingExtendedOpcode = 2;

void cancelSessionEvent(ScheduledEventPtr& event)
{
    if (!event)
        return;
    event->cancel();
    event.reset();
}

// The record is read whole before the session changes, so that a name that
// reaches no readable file refuses the playback instead of replaying
// nothing.
PacketPlayerPtr openRecord(std::string_view name)
{
    const auto path = RecordFiles::pathOf(name);
    std::error_code error;
    std::ifstream file;
    if (path && std::filesystem::is_regular_file(*path, error))
        file.open(*path, std::ios::binary);
    if (!file.is_open())
        throw stdext::exception("Invalid record file.");
    std::ostringstream text;
    text << file.rdbuf();
    return std::make_shared<PacketPlayer>(PacketRecordText::parse(std::move(text).str()));
}

}

Game::~Game()
{
    cancelEvents();
}

void Game::checkCanStartSession() const
{
    if (m_protocol || isOnline())
        throw stdext::exception("Unable to login into a world while already online or logging.");
    if (getProtocolVersion() == 0)
        throw stdext::exception("Must set a valid game protocol version before logging.");
    if (!m_protocolFactory)
        throw stdext::exception("Unable to start a game session: no game protocol is installed.");
}

SessionProtocolPtr Game::makeProtocol() const
{
    SessionProtocolPtr protocol = m_protocolFactory();
    if (!protocol)
        throw stdext::exception("Unable to start a game session: no game protocol is installed.");
    return protocol;
}

void Game::startLocalPlayer(const std::string& name, bool raiseCreate)
{
    const auto player = std::make_shared<LocalPlayer>();
    setLocalPlayer(player);
    if (raiseCreate)
        player->callLuaField("onCreate");
    player->setName(name);
}

void Game::loginWorld(std::string_view account, std::string_view password, std::string_view worldName, std::string_view worldHost,
    int worldPort, std::string_view characterName, std::string_view authenticatorToken, std::string_view sessionKey,
    std::string_view recordName)
{
    checkCanStartSession();
    if (worldPort < 1 || worldPort > 65535)
        throw stdext::exception("Invalid world port {}: a port is 1 to 65535.", worldPort);
    const SessionProtocolPtr protocol = makeProtocol();

    // Held first: a script that the reset or the new player calls finds the
    // session logging in, and cannot start another.
    m_protocol = protocol;
    resetGameStates();
    startLocalPlayer(std::string(characterName), true);
    if (!recordName.empty()) {
        // Left out of the record: the log-in, which carries the credentials,
        // and the world-name line that goes before it from that version on.
        const int leftOut = getClientVersion() >= Protocol::kWorldNameLineVersion ? 2 : 1;
        protocol->setRecorder(std::make_shared<PacketRecorder>(recordName, leftOut));
    }
    protocol->setCredentials({std::string(account), std::string(password), std::string(authenticatorToken), std::string(sessionKey),
        std::string(characterName)});
    // Stored before the connection starts: one routed through the relays is
    // up at once, and announces the world name as it comes up.
    m_characterName = characterName;
    m_worldName = worldName;
    g_sounds.requestAmbienceRescan();
    protocol->connect(std::string(worldHost), static_cast<uint16_t>(worldPort));
}

void Game::playRecord(std::string_view recordName)
{
    checkCanStartSession();
    const PacketPlayerPtr player = openRecord(recordName);
    const SessionProtocolPtr protocol = makeProtocol();

    m_protocol = protocol;
    resetGameStates();
    startLocalPlayer("Player", false);
    m_characterName = "Player";
    m_worldName = "Record";
    g_sounds.requestAmbienceRescan();
    protocol->playRecord(player);
}

void Game::sendLogoutMessage()
{
    // The logout of a playback ends it, and with it the session: the
    // protocol is held for the call.
    if (const SessionProtocolPtr protocol = m_protocol)
        protocol->sendLogout();
}

void Game::cancelLogin()
{
    sendLogoutMessage();
    processGameEnd();
}

void Game::forceLogout()
{
    if (!isOnline())
        return;
    sendLogoutMessage();
    processGameEnd();
}

void Game::safeLogout()
{
    if (isOnline())
        sendLogoutMessage();
}

void Game::resetGameStates()
{
    m_sequence = 0;
    setOnline(false);
    setDead(false);
    setServerBeat(50);
    m_ping = -1;

    m_fightMode = 2;
    m_chaseMode = 0;
    m_pvpMode = 0;
    m_safeFight = true;
    m_canReportBugs = false;
    m_canExivaOptions = false;
    // The server reports the count of its own session: one left from the
    // last would stand until the next report, which would raise no change
    // when it brings the same count.
    m_openPvpSituations = 0;

    // Dropped without the change callbacks: nothing is attacked or followed
    // any more because there is no game.
    m_followingCreature.reset();
    m_attackingCreature.reset();
    setLocalPlayer(nullptr);

    m_unjustifiedPoints = {};
    m_pingsSent = 0;
    m_pingsReceived = 0;

    m_containerWindows.closeAll();
    cancelEvents();
    m_newPingsSent.clear();

    m_gmActions.clear();
    m_itemChargeMaxima.clear();
    m_vips.clear();

    g_map.resetAwareRange();
}

void Game::cancelEvents()
{
    cancelSessionEvent(m_pingEvent);
    cancelSessionEvent(m_newPingEvent);
    cancelSessionEvent(m_connectionCheckEvent);
    m_walkSchedule.cancel();
    m_delayedTalk.cancelAll();
}

std::shared_ptr<LuaObject> Game::getProtocolGame() const
{
    return m_protocol ? m_protocol->getLuaObject() : nullptr;
}

int Game::getRecivedPacketsCount() const
{
    return m_protocol ? static_cast<int>(m_protocol->getReceivedPacketsCount()) : 0;
}

int Game::getRecivedPacketsSize() const
{
    return m_protocol ? static_cast<int>(m_protocol->getReceivedPacketsSize()) : 0;
}

bool Game::canPerformGameAction() const
{
    return isOnline() && SessionState::getLocalPlayer() && !isDead() && m_protocol && m_protocol->isConnected();
}

void Game::processGameStart()
{
    // Once a session, and only for one: a message parsed after the end of
    // its session finds none to start, and a second start would leave the
    // events of the first running.
    if (isOnline())
        return;
    const SessionProtocolPtr protocol = m_protocol;
    if (!protocol) {
        g_logger.debug("Game::processGameStart: no session to start");
        return;
    }
    setOnline(true);
    g_app.resetTargetFps();
    protocol->sendChangeFightModes(m_fightMode, m_chaseMode, m_safeFight, m_pvpMode);
    scheduleKeepAlive();
    protocol->setKeepAlive(m_connectionStability);
    m_connectionCheckEvent = g_dispatcher.cycleEvent([this] { checkConnection(); }, kConnectionCheckInterval);
    raiseGameCallback("onGameStart");
}

void Game::processEnterGame()
{
    // The player is held: a reset before the event runs drops it.
    if (const LocalPlayerPtr player = getLocalPlayer())
        g_dispatcher.addEvent([player] { player->setPendingGame(false); });
    raiseGameCallback("onEnterGame");
    const SessionProtocolPtr protocol = m_protocol;
    if (protocol && !protocol->isGameStarted()) {
        protocol->setGameStarted(true);
        processGameStart();
    }
}

void Game::processGameEnd()
{
    if (isOnline()) {
        if (g_app.getTargetFps() != kGameEndTargetFps)
            g_app.setTargetFps(kGameEndTargetFps);
        g_sounds.stopGameSounds();
        setOnline(false);
        raiseGameCallback("onGameEnd");
        if (m_connectionFailing)
            setConnectionFailing(false);
        resetGameStates();
        m_characterName.clear();
        m_worldName.clear();
        g_map.cleanDynamicThings();
    }
    // A line held back by the scripts belongs to this session alone, also
    // when it ends before it was online.
    m_delayedTalk.cancelAll();
    if (const SessionProtocolPtr protocol = std::move(m_protocol))
        protocol->disconnect();
}

void Game::ping()
{
    if (!m_protocol || !m_protocol->isConnected() || m_pingsSent != m_pingsReceived)
        return;
    if (getFeature(Zmb::GameNewPing))
        m_protocol->sendExtendedOpcode(kPingExtendedOpcode, "");
    else
        m_protocol->sendPing();
    ++m_pingsSent;
    m_pingTimer.restart();
}

void Game::processPingBack()
{
    // An answer to no ping would leave the counts apart for good, and no
    // ping would leave again this session: it is not counted.
    if (m_pingsReceived == m_pingsSent) {
        g_logger.traceError("got an invalid ping from server");
        return;
    }
    ++m_pingsReceived;
    const int64_t roundTrip = m_pingTimer.ticksElapsed();
    if (roundTrip != m_ping) {
        m_ping = roundTrip;
        raiseGameCallback("onPingBack", m_ping);
    }
    if (!isOnline())
        return;
    cancelSessionEvent(m_pingEvent);
    m_pingEvent = g_dispatcher.scheduleEvent([this] { ping(); }, m_pingDelay);
}

void Game::newPing()
{
    if (!m_protocol || !m_protocol->isConnected())
        return;
    const uint32_t pingId = ++g_newPingCounter;
    rememberNewPing(pingId);
    // An unknown round trip (-1) goes as 0xFFFF.
    m_protocol->sendNewPing(pingId, static_cast<uint16_t>(m_ping), g_app.getFps());
    // The new pings follow each other while the game runs only: a reset
    // stops those of a game, and none starts before it.
    if (!isOnline())
        return;
    cancelSessionEvent(m_newPingEvent);
    m_newPingEvent = g_dispatcher.scheduleEvent([this] { newPing(); }, m_newPingDelay);
}

void Game::rememberNewPing(uint32_t pingId)
{
    std::erase_if(m_newPingsSent, [pingId](const auto& sent) { return sent.first == pingId; });
    m_newPingsSent.emplace_back(pingId, g_clock.micros());
    while (m_newPingsSent.size() > kMaxUnansweredNewPings)
        m_newPingsSent.pop_front();
}

void Game::processNewPingBack(uint32_t pingId)
{
    const auto sent =
        std::find_if(m_newPingsSent.begin(), m_newPingsSent.end(), [pingId](const auto& entry) { return entry.first == pingId; });
    if (sent == m_newPingsSent.end())
        return;
    m_ping = (g_clock.micros() - sent->second) / 1000;
    m_newPingsSent.erase(sent);
    raiseGameCallback("onPingBack", m_ping);
}

void Game::scheduleKeepAlive()
{
    if (getFeature(Zmb::GameNewPing))
        m_newPingEvent = g_dispatcher.scheduleEvent([this] { newPing(); }, m_newPingDelay);
    if (getFeature(Zmb::GamePing))
        m_pingEvent = g_dispatcher.scheduleEvent([this] { ping(); }, m_pingDelay);
}

void Game::setConnectionStabilityOptimisation(bool enabled)
{
    m_connectionStability = enabled;
    m_pingDelay = enabled ? kPingDelay : kUnoptimisedPingDelay;
    m_newPingDelay = enabled ? kNewPingDelay : kUnoptimisedNewPingDelay;
    if (m_protocol)
        m_protocol->setKeepAlive(enabled);
    cancelSessionEvent(m_pingEvent);
    cancelSessionEvent(m_newPingEvent);
    if (isOnline())
        scheduleKeepAlive();
}

bool Game::isConnectionOk() const
{
    if (!m_protocol)
        return false;
    const std::optional<int64_t> idle = m_protocol->getIdleMillis();
    return !idle || *idle < kFailingIdleMillis;
}

void Game::checkConnection()
{
    // A protocol without a connection is not failing: it has not come up,
    // or it plays a record.
    const bool failing = !isConnectionOk();
    if (failing && !m_connectionFailing)
        setConnectionFailing(true);
    else if (!failing && m_connectionFailing)
        setConnectionFailing(false);
}

void Game::setConnectionFailing(bool failing)
{
    // Set before the scripts hear of it: they may end the session, whose end
    // looks at the flag.
    m_connectionFailing = failing;
    raiseGameCallback("onConnectionFailing", failing);
}

void Game::changeMapAwareRange(uint8_t xrange, uint8_t yrange)
{
    if (!canPerformGameAction() || !getFeature(Zmb::GameChangeMapAwareRange))
        return;
    m_protocol->sendChangeMapAwareRange(xrange, yrange);
}

LocalPlayerPtr Game::getLocalPlayer() const
{
    return std::dynamic_pointer_cast<LocalPlayer>(SessionState::getLocalPlayer());
}

Zmb::OperatingSystem_t Game::getOs() const
{
    if (m_customOs != Zmb::ClientOsUnset)
        return m_customOs;
    return g_platform.getOsShortName() == "windows" ? Zmb::ClientOsWindows : Zmb::ClientOsLinux;
}

uint32_t Game::getItemChargeMaximum(uint16_t clientId) const
{
    const auto found = m_itemChargeMaxima.find(clientId);
    return found == m_itemChargeMaxima.end() ? 0 : found->second;
}

void Game::noteItemChargeMaximum(uint16_t clientId, uint32_t maximum)
{
    uint32_t& known = m_itemChargeMaxima[clientId];
    known = std::max(known, maximum);
}
