// One request against the loopback HTTP server, plain or TLS with the test
// authority trusted: the bytes it writes, the body it delivers, its
// progress, and one final report, exactly one, for every way it can end.
// Time-outs run at tens of milliseconds.

#include <framework/net/http/httpsession.h>

#include <support/logcapture.h>
#include <support/loopbackhttpserver.h>
#include <support/testcertificates.h>
#include <support/unusedport.h>

#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The session reports through one shared result object, so each report has to be copied when it
// comes; kept pointers would all show the last state.
struct Report
{
    bool finished;
    int progress;
    int size;
    std::string error;
    std::string response;
    bool canceled;
    bool verifiedTls;
};

// The authority and the loopback certificate are made once and shared by the suite, while
// `m_limits` is new for each test, because GoogleTest builds a fresh fixture object every time. A
// test may therefore change its limits without affecting the next.
class HttpSessionTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_authority = std::make_unique<TestCertificateAuthority>();
        s_loopbackIdentity = std::make_unique<TlsIdentity>(s_authority->issue({"127.0.0.1", "localhost"}));
    }
    static void TearDownTestSuite()
    {
        s_loopbackIdentity.reset();
        s_authority.reset();
    }

    // The time-out is well below the 10 seconds that run() allows, so a request stuck before its
    // body can still report the time-out itself.
    static HttpRequest get(const std::string& url)
    {
        HttpRequest request;
        request.url = url;
        request.userAgent = "Agent/1";
        request.timeout = 2s;
        return request;
    }

    // Runs the request until nothing of it is left, closing it after
    // `closeAfter` when one is given; the reports in the order they came.
    std::vector<Report> run(const HttpRequest& request, std::optional<std::chrono::milliseconds> closeAfter = std::nullopt)
    {
        // Declared first and so destroyed last: the session and the timer below both refer to it.
        asio::io_context context;
        auto result = std::make_shared<HttpResult>();
        result->url = request.url;
        result->postData = request.postData;
        std::vector<Report> reports;
        auto session = std::make_shared<HttpSession>(
            context, request, result,
            [&reports](const HttpResultPtr& r) {
                reports.push_back({r->finished, r->progress, r->size, r->error, r->response, r->canceled, r->verifiedTls});
            },
            m_limits);
        // Linked before start(), so the result already knows its session when the first report can
        // come.
        result->session = session;
        session->start();
        asio::steady_timer closer(context);
        // Without `closeAfter` the timer is never armed and gives the context no work, so it
        // cannot delay the end of the run.
        if (closeAfter) {
            closer.expires_after(*closeAfter);
            // The handler holds its own reference, so the session is still there when the timer
            // fires. An error means the wait was aborted, and then nothing is closed.
            closer.async_wait([session](const std::error_code& error) {
                if (!error)
                    session->close();
            });
        }
        // Gives up the local reference before the loop starts, so this function does not keep the
        // session alive while its handlers run.
        session.reset();
        // Returns early once no work is left, and only then is the context stopped. If the 10
        // seconds run out first, stopped() is false and the check below fails, which exposes a
        // timer or a read left pending.
        context.run_for(10s);
        EXPECT_TRUE(context.stopped()) << "work was left after the final report";
        return reports;
    }

    // The one final report, after the progress reports.
    static Report finalOf(const std::vector<Report>& reports)
    {
        EXPECT_FALSE(reports.empty());
        // Counting the final reports and checking that the last one is final together prove that
        // everything before it was progress. A second final report would make the count 2.
        size_t finals = 0;
        for (const Report& report : reports)
            finals += report.finished;
        EXPECT_EQ(finals, 1u);
        EXPECT_TRUE(reports.back().finished) << "a report followed the final one";
        return reports.empty() ? Report{} : reports.back();
    }

    static std::unique_ptr<TestCertificateAuthority> s_authority;
    static std::unique_ptr<TlsIdentity> s_loopbackIdentity;
    // run() hands these to the session, so a test has to change them before it calls run().
    HttpSessionLimits m_limits{.closeGrace = 50ms};
};

std::unique_ptr<TestCertificateAuthority> HttpSessionTest::s_authority;
std::unique_ptr<TlsIdentity> HttpSessionTest::s_loopbackIdentity;

std::string loopbackUrl(const char* scheme, uint16_t port, std::string_view path = "/x")
{
    return fmt::format("{}://127.0.0.1:{}{}", scheme, port, path);
}

TEST_F(HttpSessionTest, WritesTheRequestAndDeliversTheBody)
{
    LoopbackHttpServer server(HttpReply::withBody("the body"));
    HttpRequest request = get(loopbackUrl("http", server.port(), "/path?q=1"));
    request.customHeaders = {{"X-Token: ", "abc"}};
    const Report final = finalOf(run(request));
    EXPECT_EQ(final.error, "");
    EXPECT_EQ(final.response, "the body");
    // "the body" is 8 bytes long; the size counts the body without the head.
    EXPECT_EQ(final.size, 8);
    EXPECT_FALSE(final.verifiedTls);
    ASSERT_EQ(server.requests().size(), 1u);
    // Host includes the port because the server's is not the default for http. The custom header
    // comes last, and its stored name supplies the ": ".
    EXPECT_EQ(server.requests()[0],
        fmt::format("GET /path?q=1 HTTP/1.0\r\nHost: 127.0.0.1:{}\r\nUser-Agent: Agent/1\r\n"
                    "Accept: */*\r\nAccept-Language: en-US,en;q=0.9\r\nAccept-Encoding: identity\r\n"
                    "Cache-Control: no-cache\r\nConnection: close\r\nX-Token: abc\r\n\r\n",
            server.port()));
}

TEST_F(HttpSessionTest, PostsItsBody)
{
    LoopbackHttpServer server(HttpReply::withBody("ok"));
    HttpRequest request = get(loopbackUrl("http", server.port(), "/p"));
    // These 7 bytes are the Content-Length expected below.
    request.postData = R"({"a":1})";
    request.json = true;
    EXPECT_EQ(finalOf(run(request)).response, "ok");
    ASSERT_EQ(server.requests().size(), 1u);
    // The start and the end are enough here: the fixed headers between them are compared in full
    // by the GET test above.
    EXPECT_TRUE(server.requests()[0].starts_with("POST /p HTTP/1.0\r\n"));
    EXPECT_TRUE(server.requests()[0].ends_with("Content-Type: application/json\r\nContent-Length: 7\r\n\r\n{\"a\":1}"));
}

TEST_F(HttpSessionTest, HttpsOnAnyPortSpeaksVerifiedTls)
{
    // Trust lasts as long as this object, so it has to outlive the request. Without it the
    // handshake would fail, as the "untrusted" case further down shows for an authority nobody
    // trusts.
    const ScopedTrust trust(*s_authority);
    // Passing an identity makes the server speak TLS. Its port is not 443, so the client can only
    // take TLS from the https scheme.
    LoopbackHttpServer server(HttpReply::withBody("secret"), s_loopbackIdentity.get());
    const Report final = finalOf(run(get(loopbackUrl("https", server.port()))));
    EXPECT_EQ(final.error, "");
    EXPECT_EQ(final.response, "secret");
    EXPECT_TRUE(final.verifiedTls);
}

TEST_F(HttpSessionTest, ProgressEndsAtOneHundred)
{
    const ScopedTrust trust(*s_authority);
    const std::string body(4000, 'b');
    // The second half is held back for 150 ms, so it arrives in a later read than the head and the
    // first half.
    HttpReply reply;
    // The first half comes with the head and counts too.
    reply.pieces = {{HttpReply::head(200, {"Content-Length: 4000"}) + body.substr(0, 2000)}, {body.substr(2000), 150ms}};
    for (const bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "TLS" : "plain");
        LoopbackHttpServer server(reply, tls ? s_loopbackIdentity.get() : nullptr);
        const std::vector<Report> reports = run(get(loopbackUrl(tls ? "https" : "http", server.port())));
        EXPECT_EQ(finalOf(reports).response, body);
        // Has to stop the test: with a single report, the index size() - 2 below would wrap around
        // to a huge number.
        ASSERT_GE(reports.size(), 2u);
        // The report just before the final one must stand at 100 with all 4000 bytes. If the 2000
        // bytes that came with the head were left out, it would stop at 50.
        const Report& lastProgress = reports[reports.size() - 2];
        EXPECT_FALSE(lastProgress.finished);
        EXPECT_EQ(lastProgress.progress, 100);
        EXPECT_EQ(lastProgress.size, 4000);
    }
}

TEST_F(HttpSessionTest, DecodesChunkedBodies)
{
    const ScopedTrust trust(*s_authority);
    HttpReply reply;
    // The cuts fall inside both chunks' data, "Wi|ki" and "pe|dia", and the pauses let them arrive
    // in separate reads. The decoder therefore has to carry its place in a chunk from one read to
    // the next.
    reply.pieces = {
        {HttpReply::head(200, {"Transfer-Encoding: chunked"}) + "4\r\nWi"}, {"ki\r\n5\r\npe", 20ms}, {"dia\r\n0\r\n\r\n", 20ms}};
    for (const bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "TLS" : "plain");
        LoopbackHttpServer server(reply, tls ? s_loopbackIdentity.get() : nullptr);
        const Report final = finalOf(run(get(loopbackUrl(tls ? "https" : "http", server.port()))));
        EXPECT_EQ(final.error, "");
        EXPECT_EQ(final.response, "Wikipedia");
    }
}

TEST_F(HttpSessionTest, BodyWithoutLength)
{
    const ScopedTrust trust(*s_authority);
    HttpReply reply;
    // Neither a length nor chunks, so only the end of the stream ends this body.
    reply.pieces = {{HttpReply::head(200, {}) + "to the end"}};
    struct Case
    {
        const char* name;
        bool tls;
        bool lengthRequired;
        const char* error;
    };
    const Case cases[] = {
        {"plain, required", false, true, "HttpSession error receiving header {}: Content-Length not found"},
        {"plain, not required", false, false, ""},
        // Over TLS a length has never been required.
        {"TLS, required", true, true, ""},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        LoopbackHttpServer server(reply, row.tls ? s_loopbackIdentity.get() : nullptr);
        HttpRequest request = get(loopbackUrl(row.tls ? "https" : "http", server.port()));
        request.lengthRequired = row.lengthRequired;
        const Report final = finalOf(run(request));
        // The pattern comes from the table, so fmt has to check it at run time. An empty pattern
        // ignores the URL and gives "", the text of a success.
        EXPECT_EQ(final.error, fmt::format(fmt::runtime(row.error), request.url));
        // The first character of an empty error is the terminating NUL, so a success expects the
        // body and a failure expects none.
        EXPECT_EQ(final.response, *row.error ? "" : "to the end");
    }
}

TEST_F(HttpSessionTest, TimeOutCoversTheBodyOnlyWithTheReadWriteFlag)
{
    HttpReply reply;
    // "cd" comes 300 ms after the rest, three times the time-out set below, so the time-out can
    // only expire while the body is being read.
    reply.pieces = {{HttpReply::head(200, {"Content-Length: 4"}) + "ab"}, {"cd", 300ms}};
    for (const bool flag : {false, true}) {
        SCOPED_TRACE(flag ? "flag set" : "flag clear");
        LoopbackHttpServer server(reply);
        HttpRequest request = get(loopbackUrl("http", server.port()));
        request.timeout = 100ms;
        request.timeoutOnReadWrite = flag;
        const Report final = finalOf(run(request));
        // With the flag clear, the time-out no longer counts once the head is in, and the late
        // bytes complete "abcd". With it set, the request fails after 0.1 seconds and the "ab"
        // already read is not delivered.
        EXPECT_EQ(final.error, flag ? "HttpSession timeout after 0.1 seconds" : "");
        EXPECT_EQ(final.response, flag ? "" : "abcd");
    }
}

// Every way to fail ends in one report with its text, and leaves nothing
// running: run() checks that the I/O context ran dry.
TEST_F(HttpSessionTest, EveryFailureEndsInOneReport)
{
    const ScopedTrust trust(*s_authority);
    // Each certificate is wrong in one way only: `untrusted` has the right name but this
    // authority, which ScopedTrust leaves out; `otherName` and `expired` come from the trusted
    // one. A failure thus points to a single check.
    const TestCertificateAuthority stranger;
    const TlsIdentity otherName = s_authority->issue({"other.test"});
    const TlsIdentity expired = s_authority->issue({"127.0.0.1"}, TestCertificateAuthority::Validity::Expired);
    const TlsIdentity untrusted = stranger.issue({"127.0.0.1"});

    auto replyOf = [](std::vector<HttpReply::Piece> pieces, HttpReply::Ending ending = HttpReply::Ending::Close) {
        HttpReply reply;
        reply.pieces = std::move(pieces);
        reply.ending = ending;
        return reply;
    };
    // An identity makes the case run over https, a null one over http. The table holds plain
    // pointers, so the identities above have to outlive it. `response` is empty for most failures;
    // a bad status still delivers its body.
    struct Case
    {
        const char* name;
        HttpReply reply;
        const TlsIdentity* identity;
        // {} stands for the URL.
        std::string error;
        std::string response = "";
    };
    // In "reset", the empty piece 50 ms later keeps the reset apart from "hello", so it meets a
    // read in the middle of the body. "body outgrows the limit" runs over TLS, where a missing
    // length is accepted, so the limit is what stops it.
    const Case cases[] = {
        {"wrong host", HttpReply::withBody("x"), &otherName, "HttpSession unable to handshake {}: certificate verify failed"},
        {"expired", HttpReply::withBody("x"), &expired, "HttpSession unable to handshake {}: certificate verify failed"},
        {"untrusted", HttpReply::withBody("x"), &untrusted, "HttpSession unable to handshake {}: certificate verify failed"},
        {"stall", replyOf({{HttpReply::head(200, {"Content-Length: 9"})}}, HttpReply::Ending::Stall), nullptr,
            "HttpSession timeout after 0.2 seconds"},
        {"short body", replyOf({{HttpReply::head(200, {"Content-Length: 10"}) + "hello"}}), nullptr,
            "HttpSession unable to on_read {}: the body ended after 5 of 10 bytes"},
        {"reset", replyOf({{HttpReply::head(200, {"Content-Length: 10"}) + "hello", 0ms}, {"", 50ms}}, HttpReply::Ending::Reset), nullptr,
            "HttpSession unable to on_read {}: Connection reset by peer"},
        {"bad status", HttpReply::withBody("missing", 404), nullptr, "HttpSession bad status 404 {}", "missing"},
        {"oversized length", HttpReply::withBody(std::string(101, 'x')), nullptr,
            "HttpSession error receiving header {}: Content-Length 101 is over the limit of 100 bytes"},
        {"body outgrows the limit", replyOf({{HttpReply::head(200, {}) + std::string(101, 'x')}}), &*s_loopbackIdentity,
            "HttpSession unable to on_read {}: the body is over the limit of 100 bytes"},
        {"not HTTP", replyOf({{"SSH-2.0-OpenSSH_9.2\r\n\r\n"}}), nullptr, "HttpSession error receiving header {}: malformed status line"},
        {"no response", replyOf({}), nullptr, "HttpSession error receiving header {}: the stream ended inside the response head"},
    };
    // Bodies of 101 bytes are one over. An announced length fails while the head is read; without
    // one, the same size fails in the body, with a different text.
    m_limits.response.maxBodyBytes = 100;
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        LoopbackHttpServer server(row.reply, row.identity);
        HttpRequest request = get(loopbackUrl(row.identity ? "https" : "http", server.port()));
        request.timeout = 200ms;
        // Needed by "stall", which sends its head and then nothing: without the flag the time-out
        // would not cover the body. The 200 ms are the "0.2 seconds" in its text.
        request.timeoutOnReadWrite = true;
        const Report final = finalOf(run(request));
        // Fills in the URL where the text has a {}; the time-out text has none, and fmt ignores
        // the spare argument.
        const std::string expected = fmt::format(fmt::runtime(row.error), request.url);
        // Only the beginning is compared, so further detail after the expected text is allowed.
        EXPECT_TRUE(final.error.starts_with(expected)) << final.error;
        EXPECT_EQ(final.response, row.response);
        // A stalling server keeps its side open, so the connection can only end from the client's.
        // This checks that a time-out closes the socket and does not just report.
        if (row.reply.ending == HttpReply::Ending::Stall) {
            EXPECT_TRUE(server.waitForStallClosed()) << "the time-out left the connection open";
        }
    }
}

// A TLS session logs why its head failed before it reports; a plain one
// only reports.
TEST_F(HttpSessionTest, HeadCutOffByTheServerIsLoggedOverTlsOnly)
{
    const ScopedTrust trust(*s_authority);
    HttpReply nothing;
    // With no pieces, the server ends the connection without sending a byte of the response.
    nothing.pieces = {};
    for (const bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "TLS" : "plain");
        LoopbackHttpServer server(nothing, tls ? s_loopbackIdentity.get() : nullptr);
        const HttpRequest request = get(loopbackUrl(tls ? "https" : "http", server.port()));
        // Made anew in each pass, so the plain pass and the TLS pass do not see each other's
        // lines.
        const LogCapture log;
        const Report final = finalOf(run(request));
        const std::string reason = "the stream ended inside the response head";
        EXPECT_EQ(final.error, "HttpSession error receiving header " + request.url + ": " + reason);
        const std::vector<std::string> lines = log.lines();
        // Both searches give positions in the same list, so comparing them below compares the
        // order in which the lines were logged.
        const auto logged = std::find_if(lines.begin(), lines.end(), [](const std::string& line) { return line.find("Failed to read HTTP headers") != std::string::npos; });
        const auto reported = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(final.error) != std::string::npos; });
        // The final error itself is logged in both modes; only the line with the reason is
        // particular to TLS.
        ASSERT_NE(reported, lines.end()) << log.text();
        if (tls) {
            // Has to stop the test, because `logged` is dereferenced below and the end position
            // must not be.
            ASSERT_NE(logged, lines.end()) << log.text();
            EXPECT_LT(logged, reported) << log.text();
            EXPECT_TRUE(logged->starts_with("ERROR: ") && logged->ends_with("Failed to read HTTP headers: " + reason)) << *logged;
        } else {
            EXPECT_EQ(logged, lines.end()) << log.text();
        }
    }
}

TEST_F(HttpSessionTest, FailsBeforeTheWire)
{
    // Nothing listens on this port, so the connection is refused at once and the 2 second time-out
    // does not come into play.
    HttpRequest refused = get(loopbackUrl("http", unusedLoopbackPort()));
    EXPECT_TRUE(finalOf(run(refused)).error.starts_with("HttpSession unable to connect " + refused.url + ": Connection refused"));

    // No path after the host: the URL does not split, and there is no host to resolve.
    EXPECT_TRUE(finalOf(run(get("http://127.0.0.1"))).error.starts_with("HttpSession unable to resolve http://127.0.0.1: "));

    LoopbackHttpServer server;
    HttpRequest injected = get(loopbackUrl("http", server.port()));
    injected.userAgent = "Agent\r\nX-Injected: 1";
    EXPECT_EQ(finalOf(run(injected)).error, "HttpSession invalid request " + injected.url + ": a line break or NUL in the user agent");
    // No connection at all shows that the request is checked before connecting, not merely before
    // writing.
    EXPECT_EQ(server.service().connectionCount(), 0);
}

TEST_F(HttpSessionTest, CloseEndsWithOneCanceledReport)
{
    HttpReply reply;
    // Promises 100 bytes, sends 4 and then stalls, so the close after 100 ms falls in the middle
    // of the body, long before the 2 second time-out.
    reply.pieces = {{HttpReply::head(200, {"Content-Length: 100"}) + "part"}};
    reply.ending = HttpReply::Ending::Stall;
    LoopbackHttpServer server(reply);
    HttpRequest request = get(loopbackUrl("http", server.port()));
    const std::vector<Report> reports = run(request, 100ms);
    // Closing also ends the read still pending; finalOf() makes sure that this does not add a
    // second final report.
    const Report final = finalOf(reports);
    EXPECT_EQ(final.error, "HttpSession canceled " + request.url);
    // The flag lets a caller tell its own close from a failure without comparing the error text.
    EXPECT_TRUE(final.canceled);
    // The server has to see the connection end: a canceled session must not leave its socket open.
    EXPECT_TRUE(server.waitForStallClosed());
}

} // namespace
