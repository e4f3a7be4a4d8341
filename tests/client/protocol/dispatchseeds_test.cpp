// Writes the seeds of the fuzz target fuzz_game_dispatch with the server
// message writer: run it alone (--gtest_also_run_disabled_tests
// --gtest_filter='GameDispatchSeeds.*') after the writer or the target's
// input changed.

#include "fuzzseedfile.h"

#include <support/gameprofiles.h>
#include <support/luafixture.h>
#include <support/servermessagewriter.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// The target's switches: bit 0 feature 35, 1: 24, 2: 121, 3: 95, 4: 97.
constexpr uint8_t kPendingLogin = 0x01;
constexpr uint8_t kDroppedForms = 0x04 | 0x08 | 0x10;

// The versions are set on the Lua state, which announces them.
using GameDispatchSeeds = LuaFixture;

TEST_F(GameDispatchSeeds, DISABLED_writeTheFuzzSeeds)
{
    const auto write = [&](const std::string& name, uint8_t index, uint8_t switches, const std::string& buffer) {
        seedFile("game_dispatch", name) << static_cast<char>(index) << static_cast<char>(switches) << buffer;
    };
    const std::span<const GameProfile> profiles = GameProfiles::all();
    for (uint8_t index = 0; index < profiles.size(); ++index) {
        const GameProfile& profile = profiles[index];
        const ScopedGameProfile speaking(profile);
        ServerMessageWriter server(profile);
        const std::string name(profile.name);

        server.u8(0x14).string("Wrong password.").u8(0x16).string("Wait.").u8(5).u8(0x1A).u8(1).u8(0x1D).u8(0x1E);
        server.u8(0x32).u8(7).string("{}").u8(0x43).u16(2).u8(129).u8(1).u8(200).u8(1).u8(0xED).u8(4).string("Try later.");
        write(name + "-login-phase", index, 0, server.take());
        write(name + "-pending", index, kPendingLogin, server.u8(0x0A).u8(0x0F).take());

        server.loginAnswer({}).u8(0x0B).raw(std::string(32, '\1')).u8(0x40).u32(7).u8(0xB7).raw(std::string(7, '\2')).enterGame();
        write(name + "-game-entry", index, 0, server.take());

        server.u8(0x19).u16(1).u8(0x2D).u8(1).u8(0x63).u32(2).u16(3).u8(0x98).u32(4).u8(5).u8(0x9D).u32(6).u8(0x9E).u8(1).u8(7).u8(8);
        server.u8(0xBA).u16(1).u16(9).u8(1).u8(1).raw(std::string(10, '\3')).u8(0xBB).u8(1).u8(5).raw(std::string(8, '\4')).u32(1);
        server.u8(0xC3).u32(1).u8(1).u8(2).u8(3).u8(0xC6).u32(1).raw(std::string(7, '\5')).u32(2).u16(1).u32(3);
        server.u8(0xC7)
            .u16(2)
            .u32(1)
            .u8(2)
            .u8(0)
            .string("a")
            .u8(1)
            .u8(3)
            .u32(4)
            .u64(5)
            .u64(6)
            .u32(7)
            .u8(8)
            .u8(4)
            .string("b")
            .u32(9)
            .u8(0)
            .u32(1);
        server.u8(0xCD).u16(2).u16(101).u64(1).u16(102).u64(2).u8(0xD9).u16(3).u8(0xE1).u32(4).u8(5);
        write(name + "-dropped", index, 0, server.take());
        // The price list last: from 860 to 1199 it takes the rest.
        write(name + "-dropped-forms", index, kDroppedForms, server.u8(0x85).u8(2).u16(1).u8(0xE6).u32(1).u8(0x53).u16(9).take());

        // Cut short: it ends in the handler.
        write(name + "-short", index, 0, server.u8(0x1A).u8(1).u8(0x16).string("wait").take());
    }
}

} // namespace
