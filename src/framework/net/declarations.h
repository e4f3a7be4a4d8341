/*
 * Forward-declares networking classes and names shared pointer types for them, so that headers can
 * mention these without including the full definitions.
 */
#pragma once

#include <memory>

class Connection;
class Crypt;
class InputMessage;
class OutputMessage;
class PacketPlayer;
class PacketRecorder;
class Protocol;
class RsaKey;
class Server;

using ConnectionPtr = std::shared_ptr<Connection>;
using InputMessagePtr = std::shared_ptr<InputMessage>;
using OutputMessagePtr = std::shared_ptr<OutputMessage>;
using PacketPlayerPtr = std::shared_ptr<PacketPlayer>;
using PacketRecorderPtr = std::shared_ptr<PacketRecorder>;
using ProtocolPtr = std::shared_ptr<Protocol>;
using ServerPtr = std::shared_ptr<Server>;
