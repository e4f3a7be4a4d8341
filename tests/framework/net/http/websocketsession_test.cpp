// One WebSocket session against the loopback WebSocket server, plain or TLS
// with the test authority trusted: the upgrade bytes, frames both ways,
// pings, closes from either side, sends made before the open, the
// handshake's refusals, the time-out and the bounds, each ending in exactly
// one close report, the last. Time-outs run at tens of milliseconds.

#include <framework/net/http/websocketsession.h>

#include <support/loopbackwebsocketserver.h>
#include <support/testcertificates.h>

#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Type = WebsocketCallbackType;
using Script = LoopbackWebsocketServer::Script;

// One call of the session's callback, kept as a value so that whole runs can be compared as
// vectors.
struct Reported
{
    Type type;
    std::string text;

    bool operator==(const Reported&) const = default;
};

// GoogleTest uses this operator to print a report in a failed comparison, as the number of its
// type and its text.
std::ostream& operator<<(std::ostream& out, const Reported& reported)
{
    return out << static_cast<int>(reported.type) << " " << reported.text;
}

// The settings of one run. Callbacks left empty are skipped, and without closeAfter the session
// has to end by itself, by a reaction or by the server.
struct SessionRun
{
    bool timeoutOnReadWrite = false;
    std::chrono::milliseconds timeout = 2s;
    // Only the grace for closing is shortened here; the other limits keep their defaults unless a
    // test sets them.
    WebsocketSessionLimits limits{.closeGrace = 100ms};
    // Sent before the session starts.
    std::vector<std::string> early;
    // What the test does at each report.
    std::function<void(WebsocketSession& session, const Reported& reported)> react;
    // When the test closes the session itself.
    std::optional<std::chrono::milliseconds> closeAfter;
    // What the test does every `tickEvery` until the close report.
    std::function<void(WebsocketSession& session)> tick;
    std::chrono::milliseconds tickEvery{50};
};

// Runs each session on an io_context of its own inside the test's thread, so the reports need no
// lock. The authority and the server identity are made once for the suite and shared by its tests.
class WebsocketSessionTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The authority comes first because it issues the identity, which is valid for the
        // loopback address that url() puts into each target.
        s_authority = std::make_unique<TestCertificateAuthority>();
        s_identity = std::make_unique<TlsIdentity>(s_authority->issue({"127.0.0.1"}));
    }
    static void TearDownTestSuite()
    {
        // Released in the reverse order of creation, the identity before its issuer.
        s_identity.reset();
        s_authority.reset();
    }

    // Runs the session until nothing of it is left; the reports in order.
    static std::vector<Reported> run(const std::string& url, const SessionRun& how = {})
    {
        // Declared before the timers, which refer to it and must be destroyed first.
        asio::io_context context;
        std::vector<Reported> reports;
        // The callback reaches the session through a weak pointer, so it neither keeps the session
        // alive nor relies on the local shared pointer, which is empty by the time the context
        // runs.
        std::weak_ptr<WebsocketSession> weak;
        auto session = std::make_shared<WebsocketSession>(
            context, url, how.timeoutOnReadWrite, how.timeout, std::make_shared<HttpResult>(),
            [&](Type type, const std::string& text) {
                // The report is stored before the reaction runs, so a reaction that closes or
                // sends finds its own cause already in the list.
                reports.push_back({type, text});
                if (how.react)
                    if (const auto self = weak.lock())
                        how.react(*self, reports.back());
            },
            how.limits);
        // Set before the early sends and the start, so that a reaction can reach the session from
        // the first report on.
        weak = session;
        for (const std::string& text : how.early)
            session->send(text);
        // The early texts are queued by now, which is what makes them sends before the open.
        session->start();
        asio::steady_timer closer(context);
        if (how.closeAfter) {
            closer.expires_after(*how.closeAfter);
            // The handler owns the session until the delay has passed, so close() can also reach a
            // session that has already failed. The close report must still come only once.
            closer.async_wait([session](const std::error_code& error) {
                if (!error)
                    session->close();
            });
        }
        // The ticks hold the session, as its manager would: a session that
        // waits for its receiver has nothing else pending.
        asio::steady_timer ticker(context);
        // Owned by the ticks alone and dropped at the close report; if it stayed set, the session
        // would outlive its work.
        std::shared_ptr<WebsocketSession> held;
        // The function re-arms itself through a reference to this local, which is valid because
        // the context runs only inside this method.
        std::function<void()> armTick = [&] {
            ticker.expires_after(how.tickEvery);
            ticker.async_wait([&](const std::error_code& error) {
                // The stored reports tell whether the session is over, so no tick touches it after
                // the close report.
                const bool closed = std::any_of(reports.begin(), reports.end(), [](const Reported& r) { return r.type == Type::Close; });
                if (error || closed) {
                    held.reset();
                    return;
                }
                // The next wait starts only after the test's tick has returned, so ticks never
                // overlap.
                how.tick(*held);
                armTick();
            });
        };
        if (how.tick) {
            held = session;
            armTick();
        }
        // From here the session lives only through its pending work, the closing timer and the
        // ticks. A session that forgot to finish would show as work left over.
        session.reset();
        // run_for returns early once no work is left, and only then is the context stopped.
        // Reaching the ten seconds leaves it unstopped, which the check below reports in place of
        // a hanging test.
        context.run_for(10s);
        EXPECT_TRUE(context.stopped()) << "work was left after the close report";
        return reports;
    }

    // Exactly one close report, the last.
    static void expectOneCloseLast(const std::vector<Reported>& reports)
    {
        // back() below needs at least one report, so an empty list ends the helper here.
        ASSERT_FALSE(reports.empty());
        // The count rules out a second close report, and the comparison after it rules out any
        // report behind the close.
        EXPECT_EQ(std::count_if(reports.begin(), reports.end(), [](const Reported& r) { return r.type == Type::Close; }), 1);
        EXPECT_EQ(reports.back(), (Reported{Type::Close, "code::websocket_close"}));
    }

    // The port is the one the loopback server listens on, so it differs from the scheme's default
    // and has to be taken from the URL.
    static std::string url(uint16_t port, const char* scheme = "ws", std::string_view path = "/echo")
    {
        return fmt::format("{}://127.0.0.1:{}{}", scheme, port, path);
    }

    // Closes at the first message.
    static void closeOnMessage(WebsocketSession& session, const Reported& reported)
    {
        // The open report must not close the session, or no message would ever arrive.
        if (reported.type == Type::Message)
            session.close();
    }

    static std::unique_ptr<TestCertificateAuthority> s_authority;
    static std::unique_ptr<TlsIdentity> s_identity;
};

// Static members need a definition outside the class; both stay empty until SetUpTestSuite fills
// them.
std::unique_ptr<TestCertificateAuthority> WebsocketSessionTest::s_authority;
std::unique_ptr<TlsIdentity> WebsocketSessionTest::s_identity;

// The report that comes first whenever the handshake succeeds; its absence shows that a session
// never opened.
const Reported kOpen{Type::Open, "code::websocket_open"};

// Keeps the messages in their order, for tests that check the open and close reports separately.
std::vector<Reported> messages(const std::vector<Reported>& reports)
{
    std::vector<Reported> found;
    std::copy_if(reports.begin(), reports.end(), std::back_inserter(found), [](const Reported& r) { return r.type == Type::Message; });
    return found;
}

// Follows one text through the whole path: sent at the open, echoed by the server, reported as a
// message, and answered by closing.
TEST_F(WebsocketSessionTest, EchoesOverTheUpgradedConnection)
{
    LoopbackWebsocketServer server;
    SessionRun how;
    how.react = [](WebsocketSession& session, const Reported& reported) {
        if (reported.type == Type::Open)
            session.send("hi");
        closeOnMessage(session, reported);
    };
    // The query has to arrive in the request line unchanged, which the check of the server's
    // request confirms.
    const std::vector<Reported> reports = run(url(server.port(), "ws", "/echo?room=1"), how);
    EXPECT_EQ(reports, (std::vector<Reported>{kOpen, {Type::Message, "hi"}, {Type::Close, "code::websocket_close"}}));
    EXPECT_TRUE(server.request().starts_with(fmt::format("GET /echo?room=1 HTTP/1.1\r\nHost: 127.0.0.1:{}\r\n", server.port())));
    EXPECT_EQ(server.problems(), std::vector<std::string>{});
    // Its close frame, then the end of the connection.
    ASSERT_TRUE(server.waitForClientEnd());
    // Read only after the client's end, when no more frames can come: the text frame and the empty
    // close frame, nothing else.
    const std::vector<PeerFrame> frames = server.frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].firstByte, 0x81);
    EXPECT_EQ(frames[1].firstByte, 0x88);
    EXPECT_EQ(frames[1].payload, "");
}

// Checks the same length boundaries as the frame test, but on bytes that went through the
// session's queue and a real socket.
TEST_F(WebsocketSessionTest, LengthFormsOnTheWire)
{
    // Without an echo no message ever comes back to trigger a close, so the timer set below ends
    // the run.
    LoopbackWebsocketServer server({.echo = false});
    SessionRun how;
    const std::vector<size_t> sizes = {125, 126, 65535, 65536};
    how.react = [&](WebsocketSession& session, const Reported& reported) {
        if (reported.type == Type::Open)
            for (const size_t size : sizes)
                session.send(std::string(size, 'x'));
    };
    how.closeAfter = 300ms;
    expectOneCloseLast(run(url(server.port()), how));
    // Ending the run does not prove that the server has read everything, so this waits for the
    // four frames before they are indexed.
    ASSERT_TRUE(server.waitForFrames(sizes.size()));
    const std::vector<PeerFrame> frames = server.frames();
    // Two of the literals contain zero bytes and need an explicit length, or the string would end
    // at the first of them.
    const std::string headers[] = {
        "\x81\xFD", std::string("\x81\xFE\x00\x7E", 4), "\x81\xFE\xFF\xFF", std::string("\x81\xFF\x00\x00\x00\x00\x00\x01\x00\x00", 10)};
    for (size_t i = 0; i < sizes.size(); ++i) {
        SCOPED_TRACE(sizes[i]);
        EXPECT_TRUE(frames[i].masked);
        EXPECT_EQ(frames[i].header.substr(0, headers[i].size()), headers[i]);
        // The four bytes beyond the length form are the masking key. Its value is not compared
        // here, only its room in the header.
        EXPECT_EQ(frames[i].header.size(), headers[i].size() + 4);
        EXPECT_EQ(frames[i].payload, std::string(sizes[i], 'x'));
    }
}

// Puts frame boundaries and write boundaries out of step, so the session has to keep bytes over
// from one read to the next.
TEST_F(WebsocketSessionTest, FramesInAnySplitAreDeliveredOnceInOrder)
{
    const std::string one = PeerFrameCodec::encode(0x81, "one");
    const std::string two = PeerFrameCodec::encode(0x81, "two", std::array<uint8_t, 4>{1, 2, 3, 4});
    const std::string joined = PeerFrameCodec::encode(0x01, "jo") + PeerFrameCodec::encode(0x80, "ined");
    Script script{.echo = false};
    // The first frame comes with the head; the next ones merged, then split.
    script.withHead = one;
    // Three bytes cannot hold a header of at least two bytes and the payload "jo", so the cut
    // falls inside the first fragment. The rest of it arrives in the next piece together with the
    // final fragment.
    script.pieces = {{two + joined.substr(0, 3), 20ms}, {joined.substr(3), 20ms}, {PeerFrameCodec::encode(0x81, "last"), 20ms}};
    LoopbackWebsocketServer server(script);
    SessionRun how;
    how.react = [](WebsocketSession& session, const Reported& reported) {
        // Closing only at the last text leaves the session open long enough for each earlier frame
        // to be delivered.
        if (reported.text == "last")
            session.close();
    };
    const std::vector<Reported> reports = run(url(server.port()), how);
    EXPECT_EQ(reports.front(), kOpen);
    EXPECT_EQ(messages(reports),
        (std::vector<Reported>{{Type::Message, "one"}, {Type::Message, "two"}, {Type::Message, "joined"}, {Type::Message, "last"}}));
    expectOneCloseLast(reports);
}

// Of the four frames only "end" may become a message. The ping has its effect on the wire, as a
// pong that repeats its payload.
TEST_F(WebsocketSessionTest, PingsAreAnsweredAndPongsAndEmptyFramesReportNothing)
{
    Script script{.echo = false};
    script.pieces = {{PeerFrameCodec::encode(0x89, "are you there") + PeerFrameCodec::encode(0x8A, "") + PeerFrameCodec::encode(0x81, "") +
        PeerFrameCodec::encode(0x81, "end")}};
    LoopbackWebsocketServer server(script);
    SessionRun how;
    how.react = closeOnMessage;
    const std::vector<Reported> reports = run(url(server.port()), how);
    EXPECT_EQ(reports, (std::vector<Reported>{kOpen, {Type::Message, "end"}, {Type::Close, "code::websocket_close"}}));
    // The close frame may follow later, so only the pong is awaited.
    ASSERT_TRUE(server.waitForFrames(1));
    EXPECT_EQ(server.frames()[0].firstByte, 0x8A);
    EXPECT_EQ(server.frames()[0].payload, "are you there");
}

// A peer may answer only the latest ping: a server that pings and reads
// nothing gets pongs for the pings answered before the sockets filled, then
// one for its latest, not one for each: the others never pile up.
TEST_F(WebsocketSessionTest, APingFloodIsAnsweredByItsLatestPing)
{
    // Some 16 MB of pings, about three times what the sockets hold on loopback.
    constexpr size_t kPings = 256;
    // 256 payloads of 64 KiB make 16 MiB.
    std::string payload(64 * 1024, 'p');
    std::string flood;
    for (size_t ping = 0; ping < kPings; ++ping) {
        // The first eight characters carry the number of the ping, so a pong can be traced to its
        // origin: ping 5 starts with "00000005".
        payload.replace(0, 8, fmt::format("{:08}", ping));
        flood += PeerFrameCodec::encode(0x89, payload);
    }
    Script script{.echo = false};
    // The text behind the last ping makes the session close only after it has read the whole
    // flood.
    script.pieces = {{flood + PeerFrameCodec::encode(0x81, "end")}};
    LoopbackWebsocketServer server(script);
    SessionRun how;
    how.react = closeOnMessage;
    expectOneCloseLast(run(url(server.port()), how));
    // The frame list is complete only once the client has ended the connection; counting pongs
    // earlier could miss the last one.
    ASSERT_TRUE(server.waitForClientEnd());

    const std::vector<PeerFrame> frames = server.frames();
    std::vector<size_t> answered;
    for (const PeerFrame& frame : frames) {
        // The closing frame has no number to parse, so only pongs are taken.
        if (frame.firstByte == 0x8A)
            answered.push_back(std::stoul(frame.payload.substr(0, 8)));
    }
    // Each pong answers a ping, later ones later ones, and some pings got none.
    ASSERT_FALSE(answered.empty());
    // Fewer pongs than pings shows that waiting ones were replaced and not queued.
    EXPECT_LT(answered.size(), kPings);
    // Finds a neighbouring pair whose left number is not smaller than its right one. Having none
    // means strictly rising numbers: 3, 7, 255 passes, while 3, 3 or 7, 3 would not.
    EXPECT_TRUE(std::adjacent_find(answered.begin(), answered.end(), std::greater_equal<>()) == answered.end());
    // The newest ping, number 255, must never be the one left out.
    EXPECT_EQ(answered.back(), kPings - 1);
    // The close frame waits behind the last pong, so closing does not cut off an answer already
    // owed.
    EXPECT_EQ(frames.back().firstByte, 0x88);
}

// Sends that pile up unwritten past the limit fail the session once; those
// before them still go out.
TEST_F(WebsocketSessionTest, SendsPastTheQueueLimitFailTheSessionOnce)
{
    // The limit has to hold in both phases, while the texts wait for the handshake and while they
    // wait for the socket.
    struct Case
    {
        const char* name;
        bool beforeTheOpen;
    };
    for (const Case& row : {Case{"open", false}, Case{"before the open", true}}) {
        SCOPED_TRACE(row.name);
        LoopbackWebsocketServer server({.echo = false});
        SessionRun how;
        // Three texts of 300 bytes stay under 1000, and the fourth would bring the queue to 1200.
        how.limits.maxQueuedSendBytes = 1000;
        // Each text has its own letter, so the server's frames show which sends got through. The
        // seven sends from the fourth on must cause one error between them.
        const auto sendAll = [](WebsocketSession& session) {
            for (int message = 0; message < 10; ++message)
                session.send(std::string(300, static_cast<char>('a' + message)));
        };
        if (row.beforeTheOpen)
            how.early = std::vector<std::string>(4, std::string(300, 'e'));
        else
            how.react = [&](WebsocketSession& session, const Reported& reported) {
                if (reported.type == Type::Open)
                    sendAll(session);
            };
        const std::string target = url(server.port());
        const std::vector<Reported> reports = run(target, how);
        const Reported failure{Type::Error, "close_code::error WebsocketSession unable to on_write " + target + ": more than 1000 bytes wait to be sent"};
        // The failure comes before the upgrade is complete, so there is no open report and no
        // frame to look at.
        if (row.beforeTheOpen) {
            EXPECT_EQ(reports, (std::vector<Reported>{failure, {Type::Close, "code::websocket_close"}}));
            continue;
        }
        EXPECT_EQ(reports, (std::vector<Reported>{kOpen, failure, {Type::Close, "code::websocket_close"}}));
        ASSERT_TRUE(server.waitForClientEnd());
        const std::vector<PeerFrame> frames = server.frames();
        // Three texts that fitted and then the close frame.
        ASSERT_EQ(frames.size(), 4u);
        for (size_t message = 0; message < 3; ++message)
            EXPECT_EQ(frames[message].payload, std::string(300, static_cast<char>('a' + message)));
        EXPECT_EQ(frames[3].firstByte, 0x88);
    }
}

// While the receiver has not consumed what the limits allow, the session
// reads no more; it reads on as the receiver consumes, and nothing is lost,
// the server's close after the flood included.
TEST_F(WebsocketSessionTest, MessagesTheReceiverHasNotConsumedHoldTheReadingBack)
{
    // Each row lets a different bound take effect; the other one is set too high to matter, except
    // where one message alone exceeds the bytes.
    struct Case
    {
        const char* name;
        size_t maxMessages;
        size_t maxBytes;
        size_t messageBytes;
        // At most this many wait unconsumed, and this many do.
        size_t waiting;
    };
    // Reading stops once the waiting total has reached the bound, not before a message that would
    // pass it. Three texts of 300 bytes are 900, still under 1000, so a fourth is delivered. By
    // the same rule the text of 5000 bytes gets through a bound of 100, where it would otherwise
    // be stuck for good.
    const Case cases[] = {
        {"by count", 10, 1 << 20, 8, 10},
        {"by bytes", 1000, 1000, 300, 4},
        {"a message larger than the bytes", 1000, 100, 5000, 1},
    };
    constexpr size_t kMessages = 120;
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // The number in front tells the texts apart, so a lost or swapped one is noticed: message
        // 7 of 8 bytes is "00007mmm". Sizes below five would wrap the unsigned subtraction.
        const auto textOf = [&](size_t message) { return fmt::format("{:05}", message) + std::string(row.messageBytes - 5, 'm'); };
        std::string flood;
        for (size_t message = 0; message < kMessages; ++message)
            flood += PeerFrameCodec::encode(0x81, textOf(message));
        Script script{.echo = false};
        // The server's close frame is the only thing that ends this run, so it has to be reached
        // behind the held-back messages.
        script.pieces = {{flood + PeerFrameCodec::encode(0x88, "")}};
        LoopbackWebsocketServer server(script);
        SessionRun how;
        how.limits.maxWaitingMessages = row.maxMessages;
        how.limits.maxWaitingBytes = row.maxBytes;
        std::vector<std::string> received;
        size_t consumed = 0;
        size_t mostWaiting = 0;
        // Only records the text. Consuming it here would keep the backlog from ever building up.
        how.react = [&](WebsocketSession&, const Reported& reported) {
            if (reported.type == Type::Message)
                received.push_back(reported.text);
        };
        how.tickEvery = 5ms;
        // Measures the backlog before clearing it. Between two ticks the session can read until it
        // meets its bound, so the maximum shows where it stopped.
        how.tick = [&](WebsocketSession& session) {
            mostWaiting = std::max(mostWaiting, received.size() - consumed);
            // Reports each text by its size, one call per message, so both the count and the bytes
            // are given back.
            for (; consumed < received.size(); ++consumed)
                session.consumed(received[consumed].size());
        };
        expectOneCloseLast(run(url(server.port()), how));
        EXPECT_EQ(mostWaiting, row.waiting);
        // The loop below indexes by message number and needs the full list.
        ASSERT_EQ(received.size(), kMessages);
        for (size_t message = 0; message < kMessages; ++message)
            ASSERT_EQ(received[message], textOf(message)) << message;
    }
}

// Nothing in this run closes from the client's side; the server's close frame alone has to end it.
TEST_F(WebsocketSessionTest, ServerCloseDropsWhatFollows)
{
    Script script{.echo = false};
    // All three frames go out in one piece, so the last text may already be in the session's hands
    // when it handles the close.
    script.pieces = {{PeerFrameCodec::encode(0x81, "before") + PeerFrameCodec::encode(0x88, "") + PeerFrameCodec::encode(0x81, "after")}};
    LoopbackWebsocketServer server(script);
    const std::vector<Reported> reports = run(url(server.port()));
    EXPECT_EQ(reports, (std::vector<Reported>{kOpen, {Type::Message, "before"}, {Type::Close, "code::websocket_close"}}));
    // It answers with its own close frame.
    ASSERT_TRUE(server.waitForFrames(1));
    EXPECT_EQ(server.frames()[0].firstByte, 0x88);
}

// The server echoes in the order of arrival, so the order of the messages is the order in which
// the texts were written.
TEST_F(WebsocketSessionTest, SendsBeforeTheOpenGoFirstInOrder)
{
    LoopbackWebsocketServer server;
    SessionRun how;
    how.early = {"first", "second"};
    // The third text is sent from inside the open report, the earliest moment after the open, and
    // must still come behind the two queued ones.
    how.react = [](WebsocketSession& session, const Reported& reported) {
        if (reported.type == Type::Open)
            session.send("third");
        if (reported.text == "third")
            session.close();
    };
    const std::vector<Reported> reports = run(url(server.port()), how);
    EXPECT_EQ(messages(reports), (std::vector<Reported>{{Type::Message, "first"}, {Type::Message, "second"}, {Type::Message, "third"}}));
    expectOneCloseLast(reports);
}

// A refused answer gives one error that names the reason, then the close, and no open report.
TEST_F(WebsocketSessionTest, RefusedHandshakesNeverOpen)
{
    struct Case
    {
        const char* name;
        Script script;
        std::string reason;
    };
    // Each script spoils a single part of the answer, so the reason expected has only one possible
    // cause.
    const Case cases[] = {
        {"wrong accept", {.accept = LoopbackWebsocketServer::Accept::Wrong}, "a Sec-WebSocket-Accept that does not match the key"},
        {"no accept", {.accept = LoopbackWebsocketServer::Accept::Missing}, "no Sec-WebSocket-Accept"},
        {"status 200", {.status = 200}, "the status is 200, not 101"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        LoopbackWebsocketServer server(row.script);
        const std::string target = url(server.port());
        const std::vector<Reported> reports = run(target);
        EXPECT_EQ(reports,
            (std::vector<Reported>{{Type::Error, "close_code::error WebsocketSession error receiving header " + target + ": " + row.reason},
                {Type::Close, "code::websocket_close"}}));
    }
}

// Each row combines a quiet server with the time-out flag and states whether the session opens and
// whether it times out.
TEST_F(WebsocketSessionTest, TimeOuts)
{
    struct Case
    {
        const char* name;
        Script script;
        bool timeoutOnReadWrite;
        bool timesOut;
        bool opens;
    };
    // The first row never gets to send, since its text goes out at the open report. The other two
    // differ only in the flag, so the flag alone accounts for their different ends.
    const Case cases[] = {
        {"no answer to the upgrade", {.silent = true}, false, true, false},
        {"silent after a write, flag set", {.echo = false}, true, true, true},
        // Without the flag a written frame lifts the time-out; the test closes.
        {"silent after a write, flag clear", {.echo = false}, false, false, true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        LoopbackWebsocketServer server(row.script);
        SessionRun how;
        // A quarter of the 400 ms after which the test closes, so a due time-out comes well before
        // that close.
        how.timeout = 100ms;
        how.timeoutOnReadWrite = row.timeoutOnReadWrite;
        how.react = [](WebsocketSession& session, const Reported& reported) {
            if (reported.type == Type::Open)
                session.send("anyone?");
        };
        // In the rows that time out this close arrives at a session already failed, and the single
        // close report has to hold there too.
        how.closeAfter = 400ms;
        const std::vector<Reported> reports = run(url(server.port()), how);
        EXPECT_EQ(reports.front() == kOpen, row.opens);
        // Searched for anywhere in the list, because the error is the first report in one row and
        // follows the open in another.
        const bool timedOut =
            std::find(reports.begin(), reports.end(), Reported{Type::Error, "close_code::ontimeout Success"}) != reports.end();
        EXPECT_EQ(timedOut, row.timesOut);
        expectOneCloseLast(reports);
    }
}

// The upgrade succeeds and the first frame, 2000 bytes against a limit of 1000, fails the session.
// No part of the text is reported.
TEST_F(WebsocketSessionTest, AnOversizedFrameFailsTheSession)
{
    Script script{.echo = false};
    script.pieces = {{PeerFrameCodec::encode(0x81, std::string(2000, 'a'))}};
    LoopbackWebsocketServer server(script);
    SessionRun how;
    how.limits.maxMessageBytes = 1000;
    const std::string target = url(server.port());
    const std::vector<Reported> reports = run(target, how);
    EXPECT_EQ(reports,
        (std::vector<Reported>{kOpen,
            {Type::Error, "close_code::error WebsocketSession unable to on_read " + target + ": a message over the limit of 1000 bytes"},
            {Type::Close, "code::websocket_close"}}));
}

TEST_F(WebsocketSessionTest, WssOnAnyPortIsVerifiedTlsAndClosesWithCloseNotify)
{
    // Covers both blocks, so the second one fails although its issuer is trusted.
    const ScopedTrust trust(*s_authority);
    {
        // The listening port is not 443, so TLS has to follow from the scheme and not from the
        // port.
        LoopbackWebsocketServer server({}, s_identity.get());
        SessionRun how;
        how.react = [](WebsocketSession& session, const Reported& reported) {
            if (reported.type == Type::Open)
                session.send("secret");
            closeOnMessage(session, reported);
        };
        const std::vector<Reported> reports = run(url(server.port(), "wss"), how);
        EXPECT_EQ(reports, (std::vector<Reported>{kOpen, {Type::Message, "secret"}, {Type::Close, "code::websocket_close"}}));
        bool closeNotify = false;
        // Also learns whether the TLS layer was ended properly, which the end of the TCP
        // connection alone does not tell.
        ASSERT_TRUE(server.waitForClientEnd(&closeNotify));
        EXPECT_TRUE(closeNotify) << "the TCP connection ended before the TLS close_notify";
        ASSERT_EQ(server.frames().size(), 2u);
        EXPECT_EQ(server.frames()[1].firstByte, 0x88);
    }
    {
        // The certificate comes from the same authority but names another host, which leaves the
        // name as the only reason to refuse it.
        const TlsIdentity otherName = s_authority->issue({"other.test"});
        LoopbackWebsocketServer server({}, &otherName);
        const std::string target = url(server.port(), "wss");
        const std::vector<Reported> reports = run(target);
        // The next check reads the first report, so the size has to be right before it.
        ASSERT_EQ(reports.size(), 2u);
        // Only the start is compared; the detail after it is printed if the check fails.
        EXPECT_TRUE(
            reports[0].text.starts_with("close_code::error WebsocketSession unable to handshake " + target + ": certificate verify failed"))
            << reports[0].text;
        expectOneCloseLast(reports);
    }
}

// Neither URL gets as far as a connection, so no server is started.
TEST_F(WebsocketSessionTest, FailuresBeforeTheConnection)
{
    // Written into the request as it is, the line break would turn "X: y" into a header line of
    // its own. The URL is therefore refused before any connection is tried.
    const std::vector<Reported> injected = run("ws://127.0.0.1:1/a\r\nX: y");
    EXPECT_EQ(injected.front().text,
        "close_code::error WebsocketSession invalid request ws://127.0.0.1:1/a\r\nX: y: a line break or NUL in the URL");
    expectOneCloseLast(injected);

    // This address has neither a port nor a path. The failure is reported at the resolve step, and
    // only the start of its text is fixed.
    const std::vector<Reported> unsplittable = run("ws://127.0.0.1");
    EXPECT_TRUE(unsplittable.front().text.starts_with("close_code::error WebsocketSession unable to resolve ws://127.0.0.1: "));
    expectOneCloseLast(unsplittable);
}

} // namespace
