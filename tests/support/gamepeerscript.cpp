/*
 * Builds a script as a list of steps; nothing here talks to a client. Each builder method appends
 * one step and returns the same script, so calls chain and their order is the order of the steps.
 * The login step is a frame step whose check decodes the payload and changes the peer through
 * PeerState.
 */
#include "gamepeerscript.h"

#include "gameframecodec.h"

#include <fmt/ranges.h>

#include <utility>

GamePeerScript& GamePeerScript::expectLine(std::string line)
{
    m_steps.push_back({Kind::Line, std::move(line), {}});
    return *this;
}

GamePeerScript& GamePeerScript::expectFrame(std::string payload)
{
    m_steps.push_back({Kind::Frame, std::move(payload), {}});
    return *this;
}

GamePeerScript& GamePeerScript::expectFrame(FrameCheck check)
{
    m_steps.push_back({Kind::Frame, {}, std::move(check)});
    return *this;
}

GamePeerScript& GamePeerScript::expectLogin(GameLoginDecoder decoder, std::function<std::string(const DecodedLogin&)> check)
{
    return expectFrame([decoder = std::move(decoder), check = std::move(check)](std::string_view payload, PeerState& peer) {
        DecodedLogin login = decoder.decode(payload);
        std::string problems = fmt::format("{}", fmt::join(login.problems, "; "));
        if (check) {
            const std::string found = check(login);
            // The separator goes in only when both sides have text: "a" and "b" give "a; b", while
            // one alone stays as it is.
            problems += problems.empty() || found.empty() ? found : "; " + found;
        }
        // The framing switches even when problems were found, because the script goes on and later
        // frames depend on it.
        if (decoder.profile().has(Zmb::GameLoginPacketEncryption)) {
            peer.framing.xtea = true;
            peer.framing.key = login.xteaKey;
        }
        if (decoder.profile().has(Zmb::GameSequencedPackets))
            peer.framing.sequenced = true;
        peer.login = std::move(login);
        return problems.empty() ? problems : "the login: " + problems;
    });
}

GamePeerScript& GamePeerScript::send(std::string payload)
{
    m_steps.push_back({Kind::Send, std::move(payload), {}});
    return *this;
}

GamePeerScript& GamePeerScript::close()
{
    m_steps.push_back({Kind::Close, {}, {}});
    return *this;
}

GamePeerScript& GamePeerScript::reset()
{
    m_steps.push_back({Kind::Reset, {}, {}});
    return *this;
}
