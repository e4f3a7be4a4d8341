#pragma once

// The party analyzer's totals, as the server sends them each second.
// NOTE: the field names are the keys the analyzer scripts read ("memberID").

#include <cstdint>
#include <string>
#include <vector>

struct PartyAnalyzerMember
{
    uint32_t memberID = 0;
    uint8_t highlight = 0;
    uint64_t loot = 0;
    uint64_t supply = 0;
    uint64_t damage = 0;
    uint64_t healing = 0;
};

struct PartyAnalyzerMemberName
{
    uint32_t memberID = 0;
    std::string memberName;
};

// One party analyzer message: its three leading values, the members and the
// names (empty when the message carries none).
struct PartyAnalyzerUpdate
{
    uint32_t firstValue = 0;
    uint32_t secondValue = 0;
    uint8_t typeByte = 0;
    std::vector<PartyAnalyzerMember> members;
    std::vector<PartyAnalyzerMemberName> names;
};
