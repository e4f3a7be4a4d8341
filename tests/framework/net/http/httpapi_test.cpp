// g_http as scripts drive it, against the loopback HTTP server: the
// callbacks with their exact arguments, progress before the final report,
// downloads under "/downloads", cancelling, argument casts, and the update
// of the client's files from downloads, which takes only verified TLS ones.

#include <framework/core/crc32.h>
#include <framework/events/eventdispatcher.h>
#include <framework/lua/luainterface.h>
#include <framework/net/http/http.h>
#include <framework/net/http/httprequest.h>
#include <framework/net/http/websocketsession.h>

#include <support/logcapture.h>
#include <support/loopbackhttpserver.h>
#include <support/loopbackwebsocketserver.h>
#include <support/luafixture.h>
#include <support/testcertificates.h>
#include <support/vfsfixture.h>

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Every callback notes itself as one line of its name and arguments.
constexpr std::string_view kScript = R"(
events = {}
local function note(...)
  local parts = {}
  for i = 1, select('#', ...) do parts[i] = tostring(select(i, ...)) end
  events[#events + 1] = table.concat(parts, ' ')
end
function shownEvents() return table.concat(events, '|') end
function g_http.onGet(id, url, err, body) note('onGet', id, url, '[' .. err .. ']', body) end
function g_http.onGetProgress(id, url, progress) note('onGetProgress', id, url, progress) end
function g_http.onPost(id, url, err, body) note('onPost', id, url, '[' .. err .. ']', body) end
function g_http.onPostProgress(id, url, progress) note('onPostProgress', id, url, progress) end
function g_http.onDownload(id, url, err, path, checksum) note('onDownload', id, url, '[' .. err .. ']', path, checksum) end
function g_http.onDownloadProgress(id, url, progress, speed) note('onDownloadProgress', id, url, progress, type(speed)) end
function g_http.onWsOpen(id, text) note('onWsOpen', id, text) end
function g_http.onWsMessage(id, text) note('onWsMessage', id, text) end
function g_http.onWsError(id, text) note('onWsError', id, text) end
function g_http.onWsClose(id, text) note('onWsClose', id, text) end
)";

// Runs the global g_http against a real Lua state and file system. Callbacks note events in a Lua
// table, and they run only while this thread polls the dispatcher, so a test that waits has to
// poll.
class HttpApiTest : public LuaFixture, public VfsFixture
{
protected:
    HttpApiTest() : LuaFixture(LuaApi::Framework) {}

    void SetUp() override
    {
        static std::once_flag dispatcherReady;
        std::call_once(dispatcherReady, [] { g_dispatcher.init(); });
        LuaFixture::SetUp();
        // The callbacks are defined before init, so no event can find them missing.
        run(std::string(kScript));
        g_http.init();
    }

    void TearDown() override
    {
        g_http.terminate();
        // g_http outlives the test, and an observer that refers to a test's local variables must
        // not be called by a later one.
        g_http.setRequestObserver({});
        // Runs what is still queued while the Lua state exists; after the fixture's own TearDown
        // the callbacks would have nowhere to run.
        g_dispatcher.poll();
        LuaFixture::TearDown();
    }

    // Asks the current server for its port, so a URL taken before serve() points to the server
    // that was replaced.
    std::string url(const char* scheme = "http", std::string_view path = "/x") const
    {
        return fmt::format("{}://127.0.0.1:{}{}", scheme, m_server->port(), path);
    }

    // Until the script noted `count` events that start with the prefix.
    static bool waitForNoted(std::string_view prefix, size_t count, std::chrono::milliseconds timeout = 5s)
    {
        // Looks before it polls, so events noted earlier count as well, from the whole test and
        // not just from this call on. Prefixes end in a space where "onGet " must not match
        // "onGetProgress".
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            const std::vector<std::string> noted = events();
            if (static_cast<size_t>(
                    std::count_if(noted.begin(), noted.end(), [&](const std::string& e) { return e.starts_with(prefix); })) >= count)
                return true;
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            g_dispatcher.poll();
            std::this_thread::sleep_for(1ms);
        }
    }

    // The latest noted event that starts with the prefix.
    static std::string lastNoted(std::string_view prefix)
    {
        // Searches from the back and returns an empty text when nothing matches.
        const std::vector<std::string> noted = events();
        const auto found = std::find_if(noted.rbegin(), noted.rend(), [&](const std::string& e) { return e.starts_with(prefix); });
        return found != noted.rend() ? *found : std::string();
    }

    // Until the script noted that event.
    static bool waitForEvent(const std::string& event, std::chrono::milliseconds timeout = 5s)
    {
        // Compares the whole line, arguments included, where waitForNoted looks at its start only.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            const std::vector<std::string> noted = events();
            if (std::find(noted.begin(), noted.end(), event) != noted.end())
                return true;
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            g_dispatcher.poll();
            std::this_thread::sleep_for(1ms);
        }
    }

    // The noted events, from the one at `from` (1-based) on.
    static std::vector<std::string> events(size_t from = 1)
    {
        // Reads the Lua table entry by entry. With `from` one past the count, as in events(before
        // + 1) when nothing new came, the result is empty.
        std::vector<std::string> noted;
        const size_t count = std::stoul(text("#events"));
        for (size_t i = from; i <= count; ++i)
            noted.push_back(text(fmt::format("events[{}]", i)));
        return noted;
    }

    void serve(HttpReply reply, const TlsIdentity* identity = nullptr)
    {
        // The new server is built before the old one is destroyed, so both hold a port for a
        // moment and the new port differs.
        m_server = std::make_unique<LoopbackHttpServer>(std::move(reply), identity);
    }

    std::unique_ptr<LoopbackHttpServer> m_server = std::make_unique<LoopbackHttpServer>();
};

// The body in two pieces, the second late enough for a progress report.
HttpReply twoPieces(std::string_view first, std::string_view second)
{
    // For "abc" and "def" the head promises 3 + 3 = 6 bytes and carries the first three; the rest
    // follows 150 ms later.
    HttpReply reply;
    reply.pieces = {{HttpReply::head(200, {fmt::format("Content-Length: {}", first.size() + second.size())}) + std::string(first)},
        {std::string(second), 150ms}};
    return reply;
}

TEST_F(HttpApiTest, CallbacksGetTheirArgumentsProgressFirst)
{
    // Has to precede the table of cases, whose calls contain the URL as text.
    serve(twoPieces("abc", "def"));
    struct Case
    {
        const char* name;
        std::string call;
        std::string progress;
        std::string final;
    };
    // The download callback gets a checksum in place of the body, computed here over both pieces
    // together.
    const std::string checksum = stdext::crc32Hex("abcdef");
    // The braces in the expected texts are filled later with the id, known only after the call,
    // and the URL. A download's speed varies, so the script notes its type, "number".
    const Case cases[] = {
        {"get", fmt::format("g_http.get('{}', 5)", url()), "onGetProgress {} {} 100", "onGet {} {} [] abcdef"},
        {"post", fmt::format("g_http.post('{}', 'a=1', 5, false, true)", url()), "onPostProgress {} {} 100", "onPost {} {} [] abcdef"},
        {"download", fmt::format("g_http.download('{}', '/file.bin', 5)", url()), "onDownloadProgress {} {} 100 number",
            "onDownload {} {} [] /file.bin " + checksum},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Earlier rows have left their events in the table; only those after this count belong to
        // the row.
        const size_t before = std::stoul(text("#events"));
        const std::string id = text(row.call);
        ASSERT_GT(std::stoi(id), 0);
        // Cuts the callback's name with its space out of the expected text, for example "onGet ".
        // Each kind occurs once in this test, so a count of 1 is enough.
        ASSERT_TRUE(waitForNoted(row.final.substr(0, row.final.find(' ') + 1), 1));
        // Settle: nothing may follow the final report.
        std::this_thread::sleep_for(50ms);
        g_dispatcher.poll();
        const std::vector<std::string> noted = events(before + 1);
        ASSERT_GE(noted.size(), 2u);
        EXPECT_EQ(noted.back(), fmt::format(fmt::runtime(row.final), id, url()));
        // The report of 100 percent has to come directly before the final one.
        EXPECT_EQ(noted[noted.size() - 2], fmt::format(fmt::runtime(row.progress), id, url()));
        // Everything but the last event must be progress of the same kind. Writing i + 1 < size
        // leaves the final report out without subtracting from an unsigned size.
        for (size_t i = 0; i + 1 < noted.size(); ++i)
            EXPECT_TRUE(noted[i].starts_with(row.progress.substr(0, row.progress.find(' ')))) << noted[i];
    }
}

TEST_F(HttpApiTest, IdsAdvanceAcrossKindsAndARejectedPostUsesNone)
{
    const LogCapture log;
    // The ids of the global client run on from test to test, so the following ones are checked
    // relative to this one.
    const int first = std::stoi(text(fmt::format("g_http.get('{}', 5)", url())));
    EXPECT_EQ(text(fmt::format("g_http.post('{}', '', 5, false, true)", url())), "-1");
    EXPECT_EQ(std::stoi(text(fmt::format("g_http.download('{}', 'd', 5)", url()))), first + 1);
    EXPECT_EQ(std::stoi(text(fmt::format("g_http.post('{}', 'x', 5, true, false)", url()))), first + 2);
    EXPECT_TRUE(log.saw("Invalid post request for " + url() + ", empty data, use get instead"));
    // Waits for all three accepted operations, so none is still running when the fixture
    // terminates the client.
    EXPECT_TRUE(waitForNoted("onGet ", 1) && waitForNoted("onPost ", 1) && waitForNoted("onDownload ", 1));
}

TEST_F(HttpApiTest, DownloadsLandUnderOneKeyAndFailuresAreNotKept)
{
    serve(HttpReply::withBody("first"));
    run(fmt::format("g_http.download('{}', '/a/b', 5)", url()));
    ASSERT_TRUE(waitForNoted("onDownload ", 1));
    EXPECT_EQ(text("g_resources.readFileContents('/downloads/a/b')"), "first");

    // The same key without its "/": the later download replaces it.
    serve(HttpReply::withBody("second"));
    run(fmt::format("g_http.download('{}', 'a/b', 5)", url()));
    ASSERT_TRUE(waitForNoted("onDownload ", 2));
    EXPECT_EQ(text("g_resources.readFileContents('/downloads/a/b')"), "second");

    serve(HttpReply::withBody("missing", 404));
    const std::string id = text(fmt::format("g_http.download('{}', '/c', 5)", url()));
    ASSERT_TRUE(waitForNoted("onDownload ", 3));
    // The URL appears twice, as an argument and within the error text. The path and the checksum
    // of the 404 body are reported although the file is not kept.
    EXPECT_EQ(lastNoted("onDownload "),
        fmt::format("onDownload {} {} [HttpSession bad status 404 {}] /c {}", id, url(), url(), stdext::crc32Hex("missing")));
    EXPECT_EQ(text("g_resources.fileExists('/downloads/c')"), "false");
    // The failed download also left the earlier file under its own key alone.
    EXPECT_EQ(text("g_resources.readFileContents('/downloads/a/b')"), "second");
}

TEST_F(HttpApiTest, CancelEndsWithOneReportAndNothingAfter)
{
    HttpReply stalled;
    stalled.pieces = {{HttpReply::head(200, {"Content-Length: 10"}) + "part"}};
    stalled.ending = HttpReply::Ending::Stall;
    serve(stalled);
    // Either function ends a plain get, although one is named for websockets.
    for (const char* cancel : {"cancel", "wsClose"}) {
        SCOPED_TRACE(cancel);
        const size_t before = std::stoul(text("#events"));
        const std::string id = text(fmt::format("g_http.get('{}', 30)", url()));
        ASSERT_TRUE(m_server->waitForRequests(m_server->requests().size() + 1));
        // The cancel meets a body in progress.
        std::this_thread::sleep_for(30ms);
        EXPECT_EQ(text(fmt::format("g_http.{}({})", cancel, id)), "true");
        // Ends in a space because the body is empty: the "part" already received is not passed on,
        // and the script joins the empty argument with a space before it.
        const std::string final = fmt::format("onGet {} {} [HttpSession canceled {}] ", id, url(), url());
        ASSERT_TRUE(waitForEvent(final));
        // An id that finished, and one never given, change nothing.
        run(fmt::format("g_http.cancel({}) g_http.cancel(9999)", id));
        // Gives a wrongly repeated report time to arrive before the events are counted.
        std::this_thread::sleep_for(50ms);
        g_dispatcher.poll();
        const std::vector<std::string> noted = events(before + 1);
        EXPECT_EQ(noted.back(), final);
        EXPECT_EQ(std::count_if(noted.begin(), noted.end(), [](const std::string& e) { return e.starts_with("onGet "); }), 1);
    }
}

TEST_F(HttpApiTest, TerminateWithOperationsInFlightRaisesNothing)
{
    HttpReply stalled;
    stalled.pieces = {{HttpReply::head(200, {"Content-Length: 10"})}};
    stalled.ending = HttpReply::Ending::Stall;
    serve(stalled);
    // One operation of each of two kinds, both left waiting for a body that never comes.
    run(fmt::format("g_http.get('{}', 30) g_http.download('{}', 'd', 30)", url(), url()));
    ASSERT_TRUE(m_server->waitForRequests(2));
    const auto start = std::chrono::steady_clock::now();
    g_http.terminate();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    // Had terminate left a report in the queue, it would reach the script in this poll.
    g_dispatcher.poll();
    EXPECT_EQ(text("#events"), "0");
    // The client starts again as the next run of the program would.
    g_http.init();
}

TEST_F(HttpApiTest, WebsocketsReportOpenMessagesAndOneClose)
{
    LoopbackWebsocketServer server;
    const std::string target = fmt::format("ws://127.0.0.1:{}/echo", server.port());
    for (const char* closer : {"wsClose", "cancel"}) {
        SCOPED_TRACE(closer);
        const size_t before = std::stoul(text("#events"));
        const std::string id = text(fmt::format("g_http.ws('{}', 5)", target));
        ASSERT_TRUE(waitForEvent("onWsOpen " + id + " code::websocket_open"));
        EXPECT_EQ(text(fmt::format("g_http.wsSend({}, 'hi')", id)), "true");
        ASSERT_TRUE(waitForEvent("onWsMessage " + id + " hi"));
        EXPECT_EQ(text(fmt::format("g_http.{}({})", closer, id)), "true");
        ASSERT_TRUE(waitForEvent("onWsClose " + id + " code::websocket_close"));
        // The id is gone: sending and closing again do nothing.
        run(fmt::format("g_http.wsSend({}, 'late') g_http.wsClose({})", id, id));
        std::this_thread::sleep_for(50ms);
        g_dispatcher.poll();
        // Compares the complete list, so an additional event or another order fails as well. The
        // late send and the second close must add nothing.
        EXPECT_EQ(events(before + 1),
            (std::vector<std::string>{
                "onWsOpen " + id + " code::websocket_open", "onWsMessage " + id + " hi", "onWsClose " + id + " code::websocket_close"}));
    }
    // Two frames in each of the two rounds, the message and the close.
    ASSERT_TRUE(server.waitForFrames(4));
    EXPECT_EQ(server.frames().size(), 4u) << "a frame was sent after the close";

    // An error comes before the close.
    const std::string refused = "ws://127.0.0.1:" + std::to_string(server.port()) + "/a\\r\\nX: 1";
    // The doubled backslashes leave the escapes for Lua to resolve, so the path it passes holds a
    // real line break. The call still returns an id, and the refusal arrives through the
    // callbacks.
    const std::string id = text("g_http.ws('" + refused + "', 5)");
    ASSERT_TRUE(waitForNoted("onWsClose " + id + " ", 1));
    EXPECT_TRUE(lastNoted("onWsError " + id + " ").starts_with("onWsError " + id + " close_code::error WebsocketSession invalid request"));
}

// A flood of messages reaches the logic thread a bounded number at a time:
// one poll finds no more than a session lets wait, and every message
// arrives all the same.
TEST_F(HttpApiTest, AWebsocketFloodWaitsForTheLogicThreadABoundedNumberAtATime)
{
    const size_t bound = WebsocketSessionLimits{}.maxWaitingMessages;
    // Five times the limit, so the messages cannot all be waiting at once.
    const size_t total = bound * 5;
    std::string flood;
    for (size_t message = 0; message < total; ++message)
        flood += PeerFrameCodec::encode(0x81, "m");
    // All frames go out as one piece and the server does not echo, so only the flood travels to
    // the client.
    LoopbackWebsocketServer server({.pieces = {{flood}}, .echo = false});
    // Replaces the noting callback with a counter; onWsOpen and onWsClose still note their events.
    run("received = 0 function g_http.onWsMessage() received = received + 1 end");
    const std::string id = text(fmt::format("g_http.ws('ws://127.0.0.1:{}/flood', 5)", server.port()));
    ASSERT_TRUE(waitForEvent("onWsOpen " + id + " code::websocket_open"));

    // Waiting for the open event polled the dispatcher, so some messages may have been counted by
    // now.
    const size_t before = std::stoul(text("received"));
    // Nothing polls during this sleep, so messages pile up to whatever the session lets wait.
    std::this_thread::sleep_for(300ms);
    g_dispatcher.poll();
    const size_t inOnePoll = std::stoul(text("received")) - before;
    // Without this lower bound, a poll that delivered nothing would also satisfy the limit below.
    EXPECT_GT(inOnePoll, 0u);
    EXPECT_LE(inOnePoll, bound);

    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // Each poll makes room for more messages. The deadline ends the loop if some never arrive, and
    // the check after it then reports the shortfall.
    while (std::stoul(text("received")) < total && std::chrono::steady_clock::now() < deadline) {
        g_dispatcher.poll();
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(std::stoul(text("received")), total);
    g_http.cancel(std::stoi(id));
    ASSERT_TRUE(waitForEvent("onWsClose " + id + " code::websocket_close"));
}

TEST_F(HttpApiTest, ArgumentsAreCastBeforeAnythingIsSent)
{
    // Atomic because the observer writes them on the I/O thread while the test reads them here.
    std::atomic<int> seen{0};
    std::atomic<int64_t> timeout{0};
    g_http.setRequestObserver([&](const HttpRequest& request) {
        // Stored before the count goes up, so whoever sees the new count also sees the time-out
        // that belongs to it.
        timeout = std::chrono::duration_cast<std::chrono::milliseconds>(request.timeout).count();
        ++seen;
    });
    // The bad time-out raises a Lua error. That this call sent nothing shows further down, where
    // the count of requests is 1 after the next call.
    EXPECT_NE(errorOf(fmt::format("g_http.get('{}', 'abc')", url())).find("attempt to cast a 'string' lua value"), std::string::npos);
    // No time-out given: 0, which stands for two seconds.
    run(fmt::format("g_http.get('{}')", url()));
    ASSERT_TRUE(waitForNoted("onGet ", 1));
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(timeout, 2000);
}

TEST_F(HttpApiTest, UpdatesTakeOnlyDownloadsThatCameOverVerifiedTls)
{
    const TestCertificateAuthority authority;
    // Makes the test's authority trusted while this object lives; the certificate issued next
    // names the address that url() uses as host.
    const ScopedTrust trust(authority);
    const TlsIdentity identity = authority.issue({"127.0.0.1"});

    serve(HttpReply::withBody("-- in clear"));
    run(fmt::format("g_http.download('{}', '/mod/new.lua', 5)", url()));
    ASSERT_TRUE(waitForNoted("onDownload ", 1));
    {
        const LogCapture log;
        // A refusal is logged and raises no Lua error, so the test has to look at the log and at
        // the disk.
        run("g_resources.updateFiles({'mod/new.lua'})");
        EXPECT_TRUE(log.saw("Refusing to install mod/new.lua: it did not come over verified TLS"));
        EXPECT_FALSE(existsReal("work/mod/new.lua"));
        // Given with a leading slash, while the message names the file without it: both spellings
        // lead to the same download.
        run("g_resources.updateExecutable('/mod/new.lua')");
        EXPECT_TRUE(log.saw("Refusing to install the executable mod/new.lua: it did not come over verified TLS"));
        // It stays readable where it is.
        EXPECT_EQ(text("g_resources.readFileContents('/downloads/mod/new.lua')"), "-- in clear");
    }

    serve(HttpReply::withBody("-- verified"), &identity);
    // Uses the same key as the download in clear, so the new file replaces the old one, and the
    // update below must go by how this one arrived.
    run(fmt::format("g_http.download('{}', '/mod/new.lua', 5)", url("https")));
    ASSERT_TRUE(waitForNoted("onDownload ", 2));
    // Empty brackets stand for no error, so the TLS connection was accepted and the body received.
    EXPECT_NE(lastNoted("onDownload ").find(" [] "), std::string::npos) << lastNoted("onDownload ");
    run("g_resources.updateFiles({'mod/new.lua'})");
    // The same call that was refused above now writes the file into the work directory.
    EXPECT_EQ(readReal("work/mod/new.lua"), "-- verified");
}

} // namespace
