#pragma once

// What a GamePeer does with a client, step by step: expect the raw line,
// expect a frame (its payload exactly, or one a check accepts), send a
// message, close the connection or reset it. Steps that send or close run
// as soon as the steps before them are done; an expecting step waits for
// what the client sends next. A step whose expectation fails is noted in
// the peer's problems and the script goes on.
//
// The login step reads the login as a server would (GameLoginDecoder) and
// then switches the framing as the login does: XTEA with the client's key
// (feature 63), sequence numbers (feature 90).

#include "gamelogindecoder.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct GameFraming;

class GamePeerScript
{
public:
    // What a check may change of the peer: the framing of both directions
    // from the next frame on, and the login it read.
    struct PeerState
    {
        GameFraming& framing;
        std::optional<DecodedLogin>& login;
    };
    // What is wrong with the payload; empty when it is right.
    using FrameCheck = std::function<std::string(std::string_view payload, PeerState& peer)>;

    enum class Kind {
        Line,
        Frame,
        Send,
        Close,
        Reset,
    };
    struct Step
    {
        Kind kind = Kind::Frame;
        // The line or the payload expected, or the payload to send.
        std::string bytes;
        // For Frame: when set, the check in place of comparing the bytes.
        FrameCheck check;
    };

    // The line without its "\n".
    GamePeerScript& expectLine(std::string line);
    GamePeerScript& expectFrame(std::string payload);
    GamePeerScript& expectFrame(FrameCheck check);
    // The decoded login goes to GamePeer::login(); `check` may find more
    // wrong with it than the decoder does.
    GamePeerScript& expectLogin(GameLoginDecoder decoder, std::function<std::string(const DecodedLogin&)> check = {});
    GamePeerScript& send(std::string payload);
    GamePeerScript& close();
    // Closes with a reset in place of an orderly end.
    GamePeerScript& reset();

    const std::vector<Step>& steps() const { return m_steps; }

private:
    std::vector<Step> m_steps;
};
