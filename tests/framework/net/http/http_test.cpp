// The HTTP client manager on an instance of the test's own: operation ids,
// what an operation takes to the I/O thread, the setters' refusals and a
// prompt stop with operations in flight.

#include <framework/events/eventdispatcher.h>
#include <framework/net/http/http.h>
#include <framework/net/http/httprequest.h>
#include <framework/net/httpdefaults.h>

#include <support/logcapture.h>
#include <support/loopbackhttpserver.h>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The requests the I/O thread was handed, as it saw them.
class SeenRequests
{
public:
    // The returned function runs on the I/O thread and keeps a pointer to this object, so the
    // object must outlive the client's use of it. The request is copied under the lock and can be
    // read after the operation has ended.
    Http::RequestObserver observer()
    {
        return [this](const HttpRequest& request) {
            std::lock_guard lock(m_mutex);
            m_requests.push_back(request);
            m_changed.notify_all();
        };
    }

    // Returns a copy of what has arrived, which after five seconds may be fewer than asked for.
    // Callers therefore check the size before they index.
    std::vector<HttpRequest> waitFor(size_t count)
    {
        std::unique_lock lock(m_mutex);
        // The condition is tested before the first wait, so requests that came in earlier are not
        // missed.
        m_changed.wait_for(lock, 5s, [&] { return m_requests.size() >= count; });
        return m_requests;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<HttpRequest> m_requests;
};

class HttpTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The dispatcher is global to the process while SetUp runs for each test, so it is
        // initialised by the first test only.
        static std::once_flag dispatcherReady;
        std::call_once(dispatcherReady, [] { g_dispatcher.init(); });
        // Set before init, so the observer is in place before the first request can be handed
        // over.
        m_http.setRequestObserver(m_seen.observer());
        m_http.init();
    }
    void TearDown() override
    {
        m_http.terminate();
        // What the I/O thread logged is written on the logic thread.
        g_dispatcher.poll();
    }

    std::string url(std::string_view path = "/x") const { return fmt::format("http://127.0.0.1:{}{}", m_server.port(), path); }

    // The order matters at destruction: the client goes first, while the server and the recorder
    // its observer points to still exist.
    LoopbackHttpServer m_server;
    SeenRequests m_seen;
    Http m_http;
};

TEST_F(HttpTest, IdsFromOneSharedByEveryKind)
{
    const LogCapture log;
    EXPECT_EQ(m_http.get(url(), 5), 1);
    // A refused post returns -1 and uses up no id, so the next accepted operation gets 2.
    EXPECT_EQ(m_http.post(url(), "", 5, false, true), -1);
    EXPECT_EQ(m_http.post(url(), "a=1", 5, false, true), 2);
    EXPECT_EQ(m_http.download(url(), "/f", 5), 3);
    EXPECT_TRUE(log.saw("Invalid post request for " + url() + ", empty data, use get instead"));
    // Three calls were accepted; the refused post must not show up on the I/O thread.
    EXPECT_EQ(m_seen.waitFor(3).size(), 3u);
}

TEST_F(HttpTest, AnOperationTakesTheSettingsInForceAtItsCall)
{
    m_http.setUserAgent("First/1");
    m_http.addCustomHeader("X-Key: ", "old");
    m_http.addCustomHeader("X-Key: ", "new");
    // The agent is changed right after this call, perhaps before the I/O thread takes the request
    // up, so First/1 can only be seen if the settings were copied here.
    m_http.get(url(), 0);
    m_http.setUserAgent("Second/2");
    m_http.setEnableTimeOutOnReadWrite(true);
    m_http.post(url(), "{}", 7, true, false);
    m_http.download(url(), "d", 3);

    const std::vector<HttpRequest> seen = m_seen.waitFor(3);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].userAgent, "First/1");
    // The second value given for the same header name replaced the first.
    EXPECT_EQ(seen[0].customHeaders, (std::map<std::string, std::string>{{"X-Key: ", "new"}}));
    EXPECT_FALSE(seen[0].timeoutOnReadWrite);
    // A time-out of 0 stands for two seconds.
    EXPECT_EQ(seen[0].timeout, 2s);
    EXPECT_FALSE(seen[0].json);
    EXPECT_TRUE(seen[0].lengthRequired);

    EXPECT_EQ(seen[1].userAgent, "Second/2");
    EXPECT_TRUE(seen[1].timeoutOnReadWrite);
    EXPECT_EQ(seen[1].timeout, 7s);
    EXPECT_EQ(seen[1].postData, "{}");
    // The post's last two arguments, true and false, arrive as json and lengthRequired; the get
    // and the download take no such arguments and show false and true.
    EXPECT_TRUE(seen[1].json);
    EXPECT_FALSE(seen[1].lengthRequired);

    EXPECT_EQ(seen[2].timeout, 3s);
    EXPECT_FALSE(seen[2].json);
    EXPECT_TRUE(seen[2].lengthRequired);

    ASSERT_TRUE(m_server.waitForRequests(3));
    const std::vector<std::string> requests = m_server.requests();
    // Counts instead of indexing, because three connections may reach the server in any order. The
    // line breaks on both sides make it match a whole header line.
    EXPECT_EQ(std::count_if(requests.begin(), requests.end(),
                  [](const std::string& r) { return r.find("\r\nUser-Agent: First/1\r\n") != std::string::npos; }),
        1);
}

TEST_F(HttpTest, SettersRefuseLineBreaks)
{
    const LogCapture log;
    m_http.setUserAgent("Agent\r\nX-Injected: 1");
    m_http.addCustomHeader("X-A", "v\nX-Injected: 1");
    // The explicit length of 4 keeps the NUL and the B after it; built from the bare literal, the
    // string would end at "X-".
    m_http.addCustomHeader(std::string("X-\0B", 4), "v");
    m_http.get(url(), 5);
    const std::vector<HttpRequest> seen = m_seen.waitFor(1);
    ASSERT_EQ(seen.size(), 1u);
    // A refused agent leaves the one in force untouched, here the default.
    EXPECT_EQ(seen[0].userAgent, HttpDefaults::kUserAgent);
    EXPECT_TRUE(seen[0].customHeaders.empty());
    EXPECT_TRUE(log.saw("Refusing a user agent with a line break or NUL in it"));
    const std::vector<std::string> lines = log.lines();
    // One refusal for the line feed in the value and one for the NUL in the name; both share this
    // message.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                  [](const std::string& line) { return line.find("Refusing a custom header with a line break") != std::string::npos; }),
        2);
}

TEST_F(HttpTest, TerminateWithOperationsInFlightReturnsPromptly)
{
    HttpReply stalled;
    // Promises ten bytes and sends four, so each operation stays in the middle of its body.
    stalled.pieces = {{HttpReply::head(200, {"Content-Length: 10"}) + "part"}};
    stalled.ending = HttpReply::Ending::Stall;
    m_server.setReply(stalled);
    for (int i = 0; i < 3; ++i)
        m_http.get(url(), 30);
    // Without this wait, terminate could come before any connection exists and the time limit
    // would prove little.
    ASSERT_TRUE(m_server.waitForRequests(3));

    const auto start = std::chrono::steady_clock::now();
    m_http.terminate();
    // Far below the 30 seconds the operations were given, so terminate cannot have waited for
    // their time-outs.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    // The stalled connections were closed.
    EXPECT_TRUE(m_server.waitForStallClosed());
    // Once more does nothing.
    m_http.terminate();
}

} // namespace
