/*
 * Builds the Lua records of the party analyzer's members and names, one keyed field for each
 * struct member.
 */
#include "partyanalyzerrecordpushes.h"

#include "partyanalyzerdata.h"
#include "recordtable.h"

using recordtable::setField;

int luavalue_push(const PartyAnalyzerMember& member)
{
    // The argument equals the number of setField calls below, so a new field changes both.
    recordtable::pushRecord(6);
    setField("memberID", member.memberID);
    setField("highlight", member.highlight);
    setField("loot", member.loot);
    setField("supply", member.supply);
    setField("damage", member.damage);
    setField("healing", member.healing);
    return 1;
}

int luavalue_push(const PartyAnalyzerMemberName& name)
{
    recordtable::pushRecord(2);
    setField("memberID", name.memberID);
    setField("memberName", name.memberName);
    return 1;
}
