#pragma once

// A game protocol fed by hand: bytes reach its receive path as its framing
// would hand them on, without a connection. For the tests and the fuzz
// targets of what the protocol reads.
//
// NOTE: a login asks its script fields of the object, which Lua knows by
// its class: a program that makes it log in registers the class first
// (g_lua.registerClass<ReceivingProtocolGame, ProtocolGame>()).

#include <client/protocol/protocolgame.h>
#include <framework/net/inputmessage.h>

#include <memory>
#include <string_view>

class ReceivingProtocolGame : public ProtocolGame
{
public:
    using ProtocolGame::onRecv;

    // The message, read as far as the protocol read it.
    InputMessagePtr receive(std::string_view bytes)
    {
        const auto message = std::make_shared<InputMessage>();
        message->setBuffer(bytes);
        message->setReadPos(static_cast<uint16_t>(message->getHeaderPos()));
        onRecv(message);
        return message;
    }
};
