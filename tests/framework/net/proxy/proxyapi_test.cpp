// g_proxy as scripts see it, against the fake relay: the maps as tables
// keyed by "host:port", the measured ping and the debug line.

#include <framework/net/proxy/proxymanager.h>

#include <support/fakerelay.h>
#include <support/luafixture.h>

#include <thread>

namespace {

using namespace std::chrono_literals;

// Uses the global g_proxy with its default timings, since that is the object scripts reach, and
// ends it before the Lua state.
class ProxyApiTest : public LuaFixture
{
protected:
    ProxyApiTest() : LuaFixture(LuaApi::Framework) {}

    void SetUp() override
    {
        LuaFixture::SetUp();
        g_proxy.init();
    }
    void TearDown() override
    {
        g_proxy.terminate();
        LuaFixture::TearDown();
    }
};

TEST_F(ProxyApiTest, TablesOfTheListedRelays)
{
    EXPECT_EQ(text("type(g_proxy.getProxies())"), "table");
    EXPECT_EQ(text("next(g_proxy.getProxies())"), "nil");
    EXPECT_EQ(text("next(g_proxy.getProxiesDebugInfo())"), "nil");
    EXPECT_EQ(text("g_proxy.getPing()"), "0");

    FakeRelay relay;
    relay.setPongDelay(30ms);
    const std::string key = "127.0.0.1:" + std::to_string(relay.port());
    run("g_proxy.addProxy('127.0.0.1', " + std::to_string(relay.port()) + ", 10)");
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // The measuring needs no polling from this thread, so sleeping is enough. If no pong is
    // measured within five seconds, the loop ends with ping 0 and the checks below fail.
    while (text("g_proxy.getPing()") == "0" && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(2ms);
    const int ping = std::stoi(text("g_proxy.getProxies()['" + key + "']"));
    EXPECT_GE(ping, 30);
    EXPECT_LT(ping, 500);
    // With one relay listed, the smallest ping is that relay's.
    EXPECT_EQ(text("g_proxy.getPing()"), std::to_string(ping));
    const std::string line = text("g_proxy.getProxiesDebugInfo()['" + key + "']");
    // P is priority plus ping: a ping of 31 with priority 10 gives "P: 41 RP: 31". The counters in
    // the middle depend on traffic, so only both ends of the line are compared.
    EXPECT_TRUE(line.starts_with("P: " + std::to_string(10 + ping) + " RP: " + std::to_string(ping) + " In: ")) << line;
    EXPECT_TRUE(line.ends_with(" R: 127.0.0.1")) << line;

    run("g_proxy.removeProxy('127.0.0.1', " + std::to_string(relay.port()) + ")");
    EXPECT_EQ(text("next(g_proxy.getProxies())"), "nil");
}

} // namespace
