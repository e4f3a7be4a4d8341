// The player's speech, channel requests, party requests and the party
// analyzer's actions.

#include "game.h"

#include <framework/lua/luaexception.h>
#include <framework/lua/luainterface.h>

namespace {

// The plain spoken line, on the default channel.
constexpr uint8_t kSayMode = 1;
// Private messages send this channel as well, beside the receiver's name.
constexpr uint16_t kDefaultChannel = 0;

// These numbers go out as the action itself, so renumbering them would change what is asked of the
// server.
enum PartyAnalyzerAction : uint8_t {
    PartyAnalyzerReset = 0,
    PartyAnalyzerPriceType = 1,
    PartyAnalyzerPriceValue = 2,
};

}

int Game::askTalkDelay(const std::string& message)
{
    // The hook can only run on the Lua thread. Elsewhere a warning is given and 0 is returned, so
    // the line is still spoken, just without the script's delay.
    if (!g_lua.isInLuaThread()) {
        LuaInterface::warnOutsideLuaThread("callGlobalField(g_game, onBeforeSpellTalk)");
        return 0;
    }
    const int results = g_lua.luaCallGlobalField("g_game", "onBeforeSpellTalk", message);
    // No result means nothing was left to pop, and the line goes out at once.
    if (results < 1)
        return 0;
    int delay = 0;
    // Nil is tested first and leaves the delay at 0; otherwise the cast writes the value. A hook
    // that returns 250 gives 250. With several results the last one counts, as -1 is the top of
    // the stack, and all of them are popped.
    if (g_lua.isNil(-1) || luavalue_cast(-1, delay)) {
        g_lua.pop(results);
        return delay;
    }
    // The stack is cleared before the error leaves: the binder that turns
    // it into the script's error expects its own values only.
    const std::string type = g_lua.typeName(-1);
    // The type name was copied beforehand because the value is gone after this pop.
    g_lua.pop(results);
    throw LuaBadValueCastException(type, "int");
}

void Game::talk(const std::string& message)
{
    if (!canPerformGameAction() || message.empty())
        return;
    // The hook runs before anything is sent, and if it returns a value that is no number the
    // exception leaves from here and the line is not spoken.
    const int delay = askTalkDelay(message);
    // Zero and negative delays both mean now. talkChannel tests the game state again, which covers
    // a hook that ended the session.
    if (delay < 1) {
        talkChannel(kSayMode, kDefaultChannel, message);
        return;
    }
    // The hook may have ended the session: a line for no session is dropped
    // now rather than left for the next one.
    if (!canPerformGameAction())
        return;
    // The message is captured by copy, since the caller's string may be gone when the timer fires.
    // The state is tested once more then, because the session can end during the wait.
    m_delayedTalk.schedule(delay, [this, message] {
        if (canPerformGameAction())
            m_protocol->sendTalk(kSayMode, kDefaultChannel, "", message);
    });
}

void Game::talkChannel(uint8_t mode, uint16_t channelId, const std::string& message)
{
    // Does not ask the delay hook, so lines for a chosen mode and channel leave at once. Empty
    // messages are dropped.
    if (!canPerformGameAction() || message.empty())
        return;
    m_protocol->sendTalk(mode, channelId, "", message);
}

void Game::talkPrivate(uint8_t mode, const std::string& receiver, const std::string& message)
{
    // Both the receiver and the text are required; if either is empty nothing is sent.
    if (!canPerformGameAction() || receiver.empty() || message.empty())
        return;
    m_protocol->sendTalk(mode, kDefaultChannel, receiver, message);
}

void Game::openPrivateChannel(const std::string& receiver)
{
    if (!canPerformGameAction() || receiver.empty())
        return;
    m_protocol->sendOpenPrivateChannel(receiver);
}

void Game::requestChannels()
{
    if (canPerformGameAction())
        m_protocol->sendRequestChannels();
}

void Game::joinChannel(uint16_t channelId)
{
    if (canPerformGameAction())
        m_protocol->sendJoinChannel(channelId);
}

void Game::leaveChannel(uint16_t channelId)
{
    if (canPerformGameAction())
        m_protocol->sendLeaveChannel(channelId);
}

void Game::closeNpcChannel()
{
    if (canPerformGameAction())
        m_protocol->sendCloseNpcChannel();
}

void Game::openOwnChannel()
{
    if (canPerformGameAction())
        m_protocol->sendOpenOwnChannel();
}

void Game::inviteToOwnChannel(const std::string& name)
{
    // An empty name is dropped here, as it is when excluding someone.
    if (canPerformGameAction() && !name.empty())
        m_protocol->sendInviteToOwnChannel(name);
}

void Game::excludeFromOwnChannel(const std::string& name)
{
    if (canPerformGameAction() && !name.empty())
        m_protocol->sendExcludeFromOwnChannel(name);
}

void Game::partyInvite(uint32_t creatureId)
{
    // The party requests name a creature by id and do not check that it exists or is a player.
    if (canPerformGameAction())
        m_protocol->sendInviteToParty(creatureId);
}

void Game::partyJoin(uint32_t creatureId)
{
    if (canPerformGameAction())
        m_protocol->sendJoinParty(creatureId);
}

void Game::partyRevokeInvitation(uint32_t creatureId)
{
    if (canPerformGameAction())
        m_protocol->sendRevokeInvitation(creatureId);
}

void Game::partyPassLeadership(uint32_t creatureId)
{
    if (canPerformGameAction())
        m_protocol->sendPassLeadership(creatureId);
}

void Game::partyLeave()
{
    if (canPerformGameAction())
        m_protocol->sendLeaveParty();
}

void Game::partyShareExperience(bool active)
{
    if (canPerformGameAction())
        m_protocol->sendShareExperience(active);
}

void Game::sendPartyAnalyzerReset()
{
    if (canPerformGameAction())
        m_protocol->sendPartyAnalyzerAction(PartyAnalyzerReset);
}

void Game::sendPartyAnalyzerPriceType()
{
    if (canPerformGameAction())
        m_protocol->sendPartyAnalyzerAction(PartyAnalyzerPriceType);
}

void Game::sendPartyAnalyzerPriceValue()
{
    if (canPerformGameAction())
        m_protocol->sendPartyAnalyzerAction(PartyAnalyzerPriceValue);
}
