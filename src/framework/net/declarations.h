#pragma once

#include <memory>

class Connection;
class Crypt;
class InputMessage;
class OutputMessage;
class Protocol;
class RsaKey;

using ConnectionPtr = std::shared_ptr<Connection>;
using InputMessagePtr = std::shared_ptr<InputMessage>;
using OutputMessagePtr = std::shared_ptr<OutputMessage>;
using ProtocolPtr = std::shared_ptr<Protocol>;
