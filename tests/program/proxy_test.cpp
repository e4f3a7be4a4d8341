// The proxy layer through the real program: its thread runs before
// "init.lua", a protocol the entry script connects to the host "proxy"
// is connected at once and talks to the game server through the relay the
// script listed as soon as that relay answers, and clearing the relays ends
// it with end of stream; a program that ends with its session open ends
// cleanly.
//
// NOTE: the script does not wait for g_proxy.getPing(): a relay on the
// loopback answers within a millisecond, whose whole-millisecond ping reads
// 0, the value of a relay never measured.

#include <support/fakerelay.h>
#include <support/gamepeer.h>
#include <support/program.h>
#include <support/relayhub.h>
#include <support/temporarydirectory.h>

#include <gtest/gtest.h>

#include <fmt/format.h>

namespace {

TEST(ProgramProxy, aProtocolOfTheEntryScriptTalksThroughItsRelay)
{
    GamePeer peer(GameFraming{});
    const auto hub = std::make_shared<RelayHub>();
    FakeRelay relay;
    relay.relayTo(hub);
    peer.send(std::string("\x05\0hello", 7));

    TemporaryDirectory work;
    work.writeFile("init.lua",
        fmt::format(R"(
        local function say(text) io.stdout:write(text, '\n') io.stdout:flush() end
        g_proxy.addProxy('127.0.0.1', {}, 0)
        -- At once: the session holds what is sent until a relay is ready.
        protocol = Protocol.create()
        function protocol:onConnect()
          say('connected')
          local message = OutputMessage.create()
          message:addString('ping')
          self:send(message)
        end
        function protocol:onRecv(message)
          say('received ' .. message:getString())
          g_proxy.clear()
        end
        function protocol:onError(text, value)
          say('error ' .. value)
          g_app.exit()
        end
        protocol:connect('proxy', {})
        say('connecting')
        g_dispatcher.scheduleEvent(function()
          for address, line in pairs(g_proxy.getProxiesDebugInfo()) do say(address .. ' ' .. line) end
          say('no answer')
          g_app.exit()
        end, 10000)
    )",
            relay.port(), peer.port()));
    const std::string program = zembraExecutable().string();
    const ProgramRun run = runProgram(program, {program}, work.path());
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    EXPECT_NE(withoutVulkanProbeLines(run.output).find("connected\nconnecting\nreceived hello\nerror 2\n"), std::string::npos)
        << run.output;
    EXPECT_EQ(peer.takeMessages(), std::vector<std::string>{std::string("\x04\0ping", 6)});
}

TEST(ProgramProxy, endsCleanlyWithItsSessionOpen)
{
    GamePeer peer(GameFraming{});
    const auto hub = std::make_shared<RelayHub>();
    FakeRelay relay;
    relay.relayTo(hub);
    peer.send(std::string("\x05\0hello", 7));

    TemporaryDirectory work;
    work.writeFile("init.lua",
        fmt::format(R"(
        local function say(text) io.stdout:write(text, '\n') io.stdout:flush() end
        g_proxy.addProxy('127.0.0.1', {}, 0)
        protocol = Protocol.create()
        function protocol:onRecv(message)
          say('received ' .. message:getString())
          g_app.exit()
        end
        function protocol:onError(text, value) say('error ' .. value) end
        protocol:connect('proxy', {})
        g_dispatcher.scheduleEvent(function() say('no answer') g_app.exit() end, 10000)
    )",
            relay.port(), peer.port()));
    const std::string program = zembraExecutable().string();
    const ProgramRun run = runProgram(program, {program}, work.path());
    // The session ends after the scripts are gone: no script hears of it.
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    const std::string output = withoutVulkanProbeLines(run.output);
    EXPECT_NE(output.find("received hello\n"), std::string::npos) << run.output;
    EXPECT_EQ(output.find("\nerror "), std::string::npos) << run.output;
}

} // namespace
