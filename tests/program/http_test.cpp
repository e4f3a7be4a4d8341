// The HTTP client through the real program: its I/O thread runs from before
// "init.lua", and a request the entry script makes comes back as g_http's
// callback on the logic thread, in clear and over verified TLS.

#include <support/loopbackhttpserver.h>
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
        LoopbackHttpServer server(HttpReply::withBody("hello from the server"), tls ? &identity : nullptr);
        TemporaryDirectory work;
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
        EXPECT_NE(run.output.find("get 1\nonGet 1 [] hello from the server\n"), std::string::npos) << run.output;
        ASSERT_EQ(server.requests().size(), 1u);
        EXPECT_TRUE(server.requests()[0].starts_with("GET /hello HTTP/1.0\r\n"));
    }
}

} // namespace
