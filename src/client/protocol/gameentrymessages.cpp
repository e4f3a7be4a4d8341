/*
 * Handles the server messages around entering the game, from the login answer to the unjustified
 * points. The parsers take their fields from the message first, then update g_game, and raise any
 * callback after that, so that handlers find the new state in place. Client version and features
 * decide which fields are there; a byte the client has no use for is still read, as later fields
 * would shift otherwise. The parsers keep nothing themselves: what lasts is held by g_game and the
 * local player.
 */
#include "gameentrymessages.h"

#include "gamecallbacks.h"
#include "opcodetable.h"

#include <client/game/game.h>
#include <client/game/sessionrecordpushes.h>
#include <client/things/localplayer.h>
#include <framework/net/inputmessage.h>

#include <array>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Holds the answer between reading and applying it. An empty optional means the message had no
// such part; parseLogin then leaves the speed coefficients alone or raises no onStoreInit.
struct LoginAnswer
{
    uint32_t playerId = 0;
    uint16_t serverBeat = 0;
    std::optional<std::array<double, 3>> speedCoefficients;
    bool canReportBugs = false;
    std::optional<std::pair<std::string, uint16_t>> store;
    bool canExivaOptions = false;
};

LoginAnswer readLoginAnswer(InputMessage& message)
{
    LoginAnswer answer;
    answer.playerId = message.getU32();
    answer.serverBeat = message.getU16();
    if (g_game.getFeature(Zmb::GameNewSpeedLaw)) {
        const double a = message.getDouble();
        const double b = message.getDouble();
        const double c = message.getDouble();
        answer.speedCoefficients = {a, b, c};
    }
    // The feature works in reverse: with it on there is no byte, and the flag stays false, which
    // parseLogin still applies.
    if (!g_game.getFeature(Zmb::GameNoBugReportFlag))
        answer.canReportBugs = message.getU8() != 0;
    const uint16_t clientVersion = g_game.getClientVersion();
    // The two dropped bytes start at different versions: 1054 reads one of them, 1058 both.
    if (clientVersion >= 1054)
        message.getU8();
    if (clientVersion >= 1058)
        message.getU8();
    if (g_game.getFeature(Zmb::GameIngameStore)) {
        // Text and number are read into locals first, because the order in which a call's
        // arguments are evaluated is not fixed.
        std::string text = message.getString();
        const uint16_t number = message.getU16();
        answer.store.emplace(std::move(text), number);
    }
    if (clientVersion >= 1281) {
        answer.canExivaOptions = message.getU8() != 0;
        if (g_game.getFeature(Zmb::GameExtraSessionFields))
            message.getU8();
    }
    return answer;
}

// How many action flags the message carries before client version 1200.
int gmActionCount(uint16_t clientVersion)
{
    // Tested from the newest version down: 860 gives 20, 845 gives 23 and 800 gives 32. With the
    // two tests swapped, 860 would stop at 23.
    if (clientVersion >= 850)
        return 20;
    if (clientVersion >= 840)
        return 23;
    return 32;
}

}

namespace GameEntryMessages {

void registerIn(OpcodeTable& table)
{
    table.set(0x0A, OpcodeTable::Form::Otherwise, parseLogin);
    table.set(0x0B, parseGMActions);
    table.set(0x0F, parseEnterGame);
    table.set(0x17, parseLogin);
    table.set(0x40, parsePingBack);
    table.set(0xB7, parseUnjustifiedPoints);
}

void parseLogin(ProtocolGame&, InputMessage& message)
{
    // Nothing is applied until the whole answer is read, so one that ends early throws and leaves
    // the session as it was.
    const LoginAnswer answer = readLoginAnswer(message);
    if (answer.speedCoefficients) {
        const auto& [a, b, c] = *answer.speedCoefficients;
        g_game.setSpeedCoefficients(a, b, c);
    }
    if (g_game.getClientVersion() >= 1281)
        g_game.setCanExivaOptions(answer.canExivaOptions);
    // Without a local player only the id is dropped; the rest is still applied and onLogin is
    // raised.
    if (const LocalPlayerPtr player = g_game.getLocalPlayer())
        player->setId(answer.playerId);
    g_game.setServerBeat(answer.serverBeat);
    g_game.setCanReportBugs(answer.canReportBugs);
    if (answer.store)
        GameCallbacks::raise("onStoreInit", answer.store->first, answer.store->second);
    GameCallbacks::raise("onLogin");
}

void parseEnterGame(ProtocolGame&, InputMessage&)
{
    g_game.processEnterGame();
}

void parseGMActions(ProtocolGame&, InputMessage& message)
{
    const uint16_t clientVersion = g_game.getClientVersion();
    if (clientVersion >= 1200) {
        message.getString();
        return;
    }
    std::vector<uint8_t> actions(gmActionCount(clientVersion));
    for (uint8_t& action : actions)
        action = message.getU8();
    g_game.setGMActions(actions);
    GameCallbacks::raise("onGMActions", actions);
}

void parsePingBack(ProtocolGame&, InputMessage& message)
{
    g_game.processNewPingBack(message.getU32());
}

void parseUnjustifiedPoints(ProtocolGame&, InputMessage& message)
{
    UnjustifiedPoints points;
    // The list of pointers fixes the wire order. All seven bytes are consumed before the checks
    // below, so an ignored record is still read to its end.
    for (uint8_t* field : {&points.killsDay, &points.killsDayRemaining, &points.killsWeek, &points.killsWeekRemaining, &points.killsMonth,
             &points.killsMonthRemaining, &points.skullTime})
        *field = message.getU8();
    if (!g_game.canPerformGameAction() || !g_game.getFeature(Zmb::GameUnjustifiedPoints))
        return;
    if (points == g_game.getUnjustifiedPoints())
        return;
    g_game.setUnjustifiedPoints(points);
    GameCallbacks::raise("onUnjustifiedPointsChange", points);
}

}
