#include "opcodetable.h"

#include "bestiarymessages.h"
#include "bosstiarymessages.h"
#include "containermessages.h"
#include "creaturemessages.h"
#include "cyclopediamessages.h"
#include "decorationmessages.h"
#include "dialogmessages.h"
#include "droppedmessages.h"
#include "effectmessages.h"
#include "flagandstatemessages.h"
#include "forgemessages.h"
#include "gamecallbacks.h"
#include "gameentrymessages.h"
#include "itemmessages.h"
#include "loginphasemessages.h"
#include "mapdescriptionmessages.h"
#include "mapupdatemessages.h"
#include "marketmessages.h"
#include "modesandvipmessages.h"
#include "noticemessages.h"
#include "outfitwindowmessages.h"
#include "playersheetmessages.h"
#include "playerstatemessages.h"
#include "preyandimbuingmessages.h"
#include "proficiencyandwheelmessages.h"
#include "protocolgame.h"
#include "questandtrackermessages.h"
#include "rewardmessages.h"
#include "storemessages.h"
#include "talkmessages.h"
#include "tradeandinspectionmessages.h"

#include <client/game/game.h>
#include <framework/core/exception.h>
#include <framework/net/inputmessage.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace {

// The values from 0x0A to 0xFE without a parser.
constexpr std::pair<uint8_t, uint8_t> kUnhandledRanges[] = {{0x0C, 0x0E}, {0x10, 0x10}, {0x12, 0x13}, {0x1B, 0x1C}, {0x20, 0x27},
    {0x2C, 0x2C}, {0x2E, 0x31}, {0x39, 0x3B}, {0x3E, 0x3F}, {0x41, 0x42}, {0x44, 0x4A}, {0x4C, 0x52}, {0x54, 0x59}, {0x60, 0x60},
    {0x74, 0x74}, {0x80, 0x81}, {0x99, 0x9A}, {0xBC, 0xBC}, {0xC2, 0xC2}, {0xC5, 0xC5}, {0xC9, 0xC9}, {0xCB, 0xCB}, {0xDB, 0xDB},
    {0xE3, 0xE3}, {0xF7, 0xF7}};
// The range list above covers only values between these two bounds; what lies outside them is
// unhandled without being listed.
constexpr uint8_t kFirstOpcode = 0x0A;
constexpr uint8_t kLastOpcode = 0xFE;

// Both ends of a range belong to it: 0x0C and 0x0E are unhandled, 0x0F is not.
bool isUnhandledValue(int opcode)
{
    if (opcode < kFirstOpcode || opcode > kLastOpcode)
        return true;
    return std::any_of(std::begin(kUnhandledRanges), std::end(kUnhandledRanges),
        [opcode](const auto& range) { return opcode >= range.first && opcode <= range.second; });
}

// Has two roles: it throws when a message reaches it, and its address marks a form as still
// missing, which unbuiltOpcodes looks for.
[[noreturn]] void parserNotBuilt(ProtocolGame&, InputMessage&)
{
    throw stdext::exception("parser not built");
}

bool featureOn(Zmb::GameFeature feature)
{
    return g_game.getFeature(feature);
}

// Asked anew for each message instead of when the table is built, so the one shared table follows
// the session's current version. The feature tests work the same way.
bool atLeastClientVersion(uint16_t version)
{
    return g_game.getClientVersion() >= version;
}

// Both ends count: 860 and 1199 are inside, 1200 is not.
bool inPriceListSkipVersions()
{
    return g_game.getClientVersion() >= 860 && g_game.getClientVersion() <= 1199;
}

// The tests of the two-form opcodes.
bool loginPending(const InputMessage&)
{
    return featureOn(Zmb::GameLoginPending);
}

bool plainPings(const InputMessage&)
{
    return featureOn(Zmb::GamePing);
}

// The proficiency reshape: at least 14 bytes ahead, the fifth of which (its
// entry count) is 3; else the paperdoll's detach.
// NOTE: the message carries nothing else to tell them by, so a detach by
// slot whose by-slot byte is 3, with seven bytes or more behind it in the
// buffer (another message), is read as a reshape.
bool proficiencyReshape(const InputMessage& message)
{
    constexpr int kReshapeMinimum = 14;
    constexpr uint8_t kReshapeMark = 3;
    // The size is checked before the peek, which needs eight bytes ahead.
    if (message.getUnreadSize() < kReshapeMinimum)
        return false;
    // In a little-endian value the fifth byte lies in bits 32 to 39. The bytes 01 02 03 04 03 05
    // 06 07 give 0x0706050304030201; shifted by 32 that is 0x07060503, and the cast keeps 0x03, a
    // match. Peeking leaves the bytes for the parser that is chosen.
    return static_cast<uint8_t>(message.peekU64() >> 32) == kReshapeMark;
}

bool skippedPriceList(const InputMessage&)
{
    // Both conditions must hold. With the feature on but a version outside the range, the opcode
    // goes to its other form.
    return featureOn(Zmb::GameSkippedPriceList) && inPriceListSkipVersions();
}

bool fromClientVersion1281(const InputMessage&)
{
    return atLeastClientVersion(1281);
}

bool fromClientVersion1320(const InputMessage&)
{
    return atLeastClientVersion(1320);
}

bool missileNotice(const InputMessage&)
{
    return featureOn(Zmb::GameMissileNotice);
}

// Older versions send a rule-violation lock under the same opcode, which
// carries nothing; highscores begin with a byte of 0 or 1.
bool highscores(const InputMessage& message)
{
    // From 1310 the bytes are not looked at. Below that, an empty rest means the lock, and the
    // size test must precede the peek. If another message follows the lock, the byte ahead is its
    // opcode, 0x0A or more for a handled one, so it is not mistaken for highscores.
    return atLeastClientVersion(1310) || (message.getUnreadSize() > 0 && message.peekU8() <= 1);
}

bool widePreyFields(const InputMessage&)
{
    return featureOn(Zmb::GameWidePreyFields);
}

// The dispatcher's own forms.
void skipRest(ProtocolGame&, InputMessage& message)
{
    // Drops everything left in the buffer, including messages that follow this one. The max guards
    // the cast: a size of -1 would otherwise become 65535.
    message.skipBytes(static_cast<uint16_t>(std::max(message.getUnreadSize(), 0)));
}

// Differs from a null parser: the opcode counts as handled, and reading goes on with the next
// message instead of skipping the rest.
void readNothing(ProtocolGame&, InputMessage&) {}

void ruleViolationLock(ProtocolGame&, InputMessage&)
{
    GameCallbacks::raise("onRuleViolationLock");
}

// Adapts a member function of the protocol to MessageParser, which is a plain function pointer.
void challenge(ProtocolGame& protocol, InputMessage& message)
{
    protocol.parseChallenge(message);
}

}

// The table is built on the first call and shared, read-only, from then on. If a family's
// registration throws, the exception leaves this function and the next call builds again.
const OpcodeTable& OpcodeTable::standard()
{
    static const OpcodeTable table = [] {
        OpcodeTable families;
        // Each family of messages registers its parsers here.
        LoginPhaseMessages::registerIn(families);
        GameEntryMessages::registerIn(families);
        DroppedMessages::registerIn(families);
        MapDescriptionMessages::registerIn(families);
        MapUpdateMessages::registerIn(families);
        ContainerMessages::registerIn(families);
        ItemMessages::registerIn(families);
        TalkMessages::registerIn(families);
        ModesAndVipMessages::registerIn(families);
        EffectMessages::registerIn(families);
        DecorationMessages::registerIn(families);
        ProficiencyAndWheelMessages::registerIn(families);
        PreyAndImbuingMessages::registerIn(families);
        CreatureMessages::registerIn(families);
        PlayerStateMessages::registerIn(families);
        PlayerSheetMessages::registerIn(families);
        NoticeMessages::registerIn(families);
        ForgeMessages::registerIn(families);
        BosstiaryMessages::registerIn(families);
        RewardMessages::registerIn(families);
        TradeAndInspectionMessages::registerIn(families);
        OutfitWindowMessages::registerIn(families);
        DialogMessages::registerIn(families);
        FlagAndStateMessages::registerIn(families);
        StoreMessages::registerIn(families);
        MarketMessages::registerIn(families);
        QuestAndTrackerMessages::registerIn(families);
        BestiaryMessages::registerIn(families);
        CyclopediaMessages::registerIn(families);
        return families;
    }();
    return table;
}

OpcodeTable::OpcodeTable()
{
    // The counter is an int because a uint8_t could not reach 256 and the loop would not end.
    for (int opcode = 0; opcode < static_cast<int>(m_entries.size()); ++opcode) {
        if (!isUnhandledValue(opcode))
            m_entries[opcode].parser = parserNotBuilt;
    }
    setChoice(0x0A, loginPending);
    setChoice(0x1D, plainPings);
    setChoice(0x1E, plainPings);
    setChoice(0x3D, proficiencyReshape);
    setChoice(0x53, skippedPriceList);
    setChoice(0x84, fromClientVersion1320);
    setChoice(0x85, missileNotice);
    setChoice(0x86, fromClientVersion1281);
    setChoice(0x87, fromClientVersion1281);
    setChoice(0x8A, fromClientVersion1281);
    setChoice(0xB1, highscores);
    setChoice(0xE6, widePreyFields);
    setChoice(0xF6, fromClientVersion1281);

    set(0x1F, challenge);
    set(0x53, Form::WhenTested, skipRest);
    set(0x8A, Form::Otherwise, readNothing);
    set(0xB1, Form::Otherwise, ruleViolationLock);
}

// Fills only the test and the second form. The first keeps what the constructor's loop put there,
// so the opcode must be a handled one.
void OpcodeTable::setChoice(uint8_t opcode, FormTest test)
{
    Entry& entry = m_entries[opcode];
    entry.test = test;
    entry.otherwise = parserNotBuilt;
}

void OpcodeTable::set(uint8_t opcode, MessageParser parser)
{
    Entry& entry = m_entries[opcode];
    // Refuses unhandled opcodes and those with two forms, where it would be unclear which form is
    // meant.
    if (!entry.parser || entry.test)
        throw std::logic_error(fmt::format("opcode 0x{:02X} has no single parser to set", opcode));
    entry.parser = parser;
}

void OpcodeTable::set(uint8_t opcode, Form form, MessageParser parser)
{
    Entry& entry = m_entries[opcode];
    if (!entry.test)
        throw std::logic_error(fmt::format("opcode 0x{:02X} has no two forms", opcode));
    (form == Form::WhenTested ? entry.parser : entry.otherwise) = parser;
}

// A uint8_t index cannot leave the 256 entries, so no bounds check is needed. For 0xE6 with the
// wide fields off, the test fails and `otherwise` is returned; an opcode without a test goes
// straight to `parser`.
MessageParser OpcodeTable::parserFor(uint8_t opcode, const InputMessage& message) const
{
    const Entry& entry = m_entries[opcode];
    if (entry.test && !entry.test(message))
        return entry.otherwise;
    return entry.parser;
}

bool OpcodeTable::isHandled(uint8_t opcode) const
{
    return m_entries[opcode].parser != nullptr;
}

bool OpcodeTable::hasTwoForms(uint8_t opcode) const
{
    return m_entries[opcode].test != nullptr;
}

std::vector<uint8_t> OpcodeTable::unbuiltOpcodes() const
{
    std::vector<uint8_t> unbuilt;
    for (size_t opcode = 0; opcode < m_entries.size(); ++opcode) {
        const Entry& entry = m_entries[opcode];
        // An opcode lacking both forms is listed once. Unhandled opcodes have a null parser and do
        // not match.
        if (entry.parser == parserNotBuilt || (entry.test && entry.otherwise == parserNotBuilt))
            unbuilt.push_back(static_cast<uint8_t>(opcode));
    }
    return unbuilt;
}
