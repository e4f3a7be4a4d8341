#pragma once

// The party analyzer's records in Lua, every number whole (the totals are
// exact up to 2^53):
//   PartyAnalyzerMember: "memberID", "highlight", "loot", "supply",
//       "damage", "healing";
//   PartyAnalyzerMemberName: "memberID", "memberName".

struct PartyAnalyzerMember;
struct PartyAnalyzerMemberName;

int luavalue_push(const PartyAnalyzerMember& member);
int luavalue_push(const PartyAnalyzerMemberName& name);
