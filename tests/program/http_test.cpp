// The HTTP client through the real program: its I/O thread runs from before
// "init.lua", and a request or a WebSocket connection the entry script
// makes comes back as g_http's callbacks on the logic thread, in clear and
// over verified TLS.

#include <support/loopbackhttpserver.h>
#include <support/loopbackwebsocketserver.h>
#include <support/program.h>
#include <support/temporarydirectory.h>
#include <support/testcertificates.h>

#include <gtest/gtest.h>

#include <fmt/format.h>

namespace {

TEST(ProgramHttp, theEntryScriptsRequestComesBackAsItsCallback)
{
    const TestCertificateAuthority authority;
    // The program inherits the trust.
    const ScopedTrust trust(authority);
    const TlsIdentity identity = authority.issue({"127.0.0.1"});
    const std::string program = zembraExecutable().string();

    for (const bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "TLS" : "plain");
        // A new server for each round, so that the request count below covers this round only.
        LoopbackHttpServer server(HttpReply::withBody("hello from the server"), tls ? &identity : nullptr);
        TemporaryDirectory work;
        // fmt fills the two {} with the scheme and the port; a Lua table added to this script
        // would need doubled braces. If no callback comes, the event after 10000 ms ends the run,
        // and the output check fails instead of the test hanging.
        work.writeFile("init.lua",
            fmt::format(R"(
            local function say(text) io.stdout:write(text, '\n') io.stdout:flush() end
            function g_http.onGet(id, url, err, body)
              say('onGet ' .. id .. ' [' .. err .. '] ' .. body)
              g_app.exit()
            end
            say('get ' .. g_http.get('{}://127.0.0.1:{}/hello', 5))
            g_dispatcher.scheduleEvent(function() say('no answer') g_app.exit() end, 10000)
        )",
                tls ? "https" : "http", server.port()));
        const ProgramRun run = runProgram(program, {program}, work.path());
        EXPECT_EQ(run.exitStatus, 0) << run.errors;
        // The order matters: "get 1" is printed once g_http.get has returned, so a callback made
        // inside that call would come out first and break the match. The empty brackets are an
        // empty error text.
        EXPECT_NE(withoutVulkanProbeLines(run.output).find("get 1\nonGet 1 [] hello from the server\n"), std::string::npos) << run.output;
        ASSERT_EQ(server.requests().size(), 1u);
        EXPECT_TRUE(server.requests()[0].starts_with("GET /hello HTTP/1.0\r\n"));
    }
}

TEST(ProgramHttp, aWebsocketOfTheEntryScriptEchoesAndClosesOnce)
{
    LoopbackWebsocketServer server;
    TemporaryDirectory work;
    // Each callback starts the next step: open sends, the echoed message closes, and the close
    // ends the program. That exit waits 100 ms so that a second close report would still be
    // printed.
    work.writeFile("init.lua", fmt::format(R"(
        local function say(text) io.stdout:write(text, '\n') io.stdout:flush() end
        function g_http.onWsOpen(id, text) say('open ' .. id .. ' ' .. text) g_http.wsSend(id, 'hi') end
        function g_http.onWsMessage(id, text) say('message ' .. id .. ' ' .. text) g_http.wsClose(id) end
        function g_http.onWsError(id, text) say('error ' .. id .. ' ' .. text) end
        function g_http.onWsClose(id, text)
          say('close ' .. id .. ' ' .. text)
          g_dispatcher.scheduleEvent(function() g_app.exit() end, 100)
        end
        g_http.ws('ws://127.0.0.1:{}/echo', 5)
        g_dispatcher.scheduleEvent(function() say('no answer') g_app.exit() end, 10000)
    )",
                               server.port()));
    const std::string program = zembraExecutable().string();
    const ProgramRun run = runProgram(program, {program}, work.path());
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    // The three lines are matched as one string, so an error line between them fails the test too.
    EXPECT_NE(withoutVulkanProbeLines(run.output).find("open 1 code::websocket_open\nmessage 1 hi\nclose 1 code::websocket_close\n"),
        std::string::npos)
        << run.output;
    // Searches again from one character past the first match. Without a first match, npos + 1
    // wraps to 0 and this check passes; the one above catches that case.
    EXPECT_EQ(run.output.find("close 1", run.output.find("close 1") + 1), std::string::npos) << "a second close report";
}

} // namespace
