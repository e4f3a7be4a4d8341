// The client's Lua state and a game session that speaks one version, for
// the protocol's benchmarks: their parsers raise callbacks through Lua. Only
// errors are logged meanwhile.
#pragma once

#include <cstdint>

class BenchGameSession
{
public:
    explicit BenchGameSession(uint16_t version);
    ~BenchGameSession();
    BenchGameSession(const BenchGameSession&) = delete;
    BenchGameSession& operator=(const BenchGameSession&) = delete;
};
