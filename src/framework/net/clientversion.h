#pragma once

#include <cstdint>
#include <functional>

// The protocol version that scripts chose for the session. The game session
// owns it and installs its reader here; until one is installed the version
// reads 0, which counts as the oldest protocol.
using ClientVersionSource = std::function<uint16_t()>;

void setClientVersionSource(ClientVersionSource source);
const ClientVersionSource& getClientVersionSource();
uint16_t clientVersion();
