// Writes the seeds of the fuzz target fuzz_game_login with the server
// message writer: run it alone (--gtest_also_run_disabled_tests
// --gtest_filter='ProtocolGameLoginSeeds.*') after the writer or the
// target's input changed.

#include "fuzzseedfile.h"

#include <support/gameframecodec.h>
#include <support/gameprofiles.h>
#include <support/luafixture.h>
#include <support/servermessagewriter.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// The target's input: the profile's index and switches, the first
// message's length, the first message, the second.
std::string loginSeed(uint8_t selector, std::string_view first, std::string_view second)
{
    std::string seed(1, static_cast<char>(selector));
    seed += static_cast<char>(first.size() & 0xFF);
    seed += static_cast<char>(first.size() >> 8);
    return seed.append(first).append(second);
}

// The versions are set on the Lua state, which announces them.
using ProtocolGameLoginSeeds = LuaFixture;

TEST_F(ProtocolGameLoginSeeds, DISABLED_writeTheFuzzSeeds)
{
    const auto write = [&](const std::string& name, const std::string& seed) { seedFile("game_login", name) << seed; };
    const std::span<const GameProfile> profiles = GameProfiles::all();
    for (uint8_t index = 0; index < profiles.size(); ++index) {
        const GameProfile& profile = profiles[index];
        const ScopedGameProfile speaking(profile);
        ServerMessageWriter server(profile);
        GameFrameCodec framing(profile.framing());
        const std::string other = server.u8(0x0C).u16(0x0201).take();
        const std::string challenge = server.challenge(0x5F3E2D1C, 0xA7).take();
        const std::string name(profile.name);
        if (profile.has(Zmb::GameChallengeOnLogin)) {
            write(name + "-challenge", loginSeed(index, framing.encodeAsHandedOn(server.raw(challenge).takeFirstMessage()), other));
            // The challenge alone, as it is without feature 3.
            write(name + "-unasked", loginSeed(index | 0x40, framing.encodeAsHandedOn(server.raw(other).takeFirstMessage()), challenge));
        } else {
            write(name + "-first", loginSeed(index, framing.encodeAsHandedOn(server.raw(other).takeFirstMessage()), challenge));
            write(name + "-challenge", loginSeed(index | 0x40, framing.encodeAsHandedOn(server.raw(challenge).takeFirstMessage()), other));
        }
        if (profile.has(Zmb::GameMessageSizeCheck) && profile.clientVersion < 1405)
            write(name + "-wrong-size", loginSeed(index, framing.encodeAsHandedOn(server.raw(other).takeFirstMessage(2)), other));
    }
}

} // namespace
