// 10 000 market offers of an item's browse (0xF9, kind 3, the latest
// version: each offer with a 64-bit price and its player's name) through
// the protocol's parser, beside a bare read of the same bytes with
// InputMessage's getters: what the parser adds per offer (the records, the
// browse id's rules, the callbacks' checks) is the difference. One message
// holds at most 64 KiB, so the offers come as five browses of 2 000 (1 000
// a list).
//
// Without handlers the callbacks cost one lookup each; with empty ones
// every offer reaches the scripts, and the run counts the Lua values the
// scripts received per offer: the ten arguments of onMarketReadOffer, and
// in onMarketBrowse the offer's array, its nine numbers and its name, 21.

#include <client/game/game.h>
#include <client/protocol/marketmessages.h>
#include <client/protocol/protocolgame.h>
#include <framework/lua/luainterface.h>
#include <framework/net/inputmessage.h>
#include <support/gamesession.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace marketbrowsebench {
namespace {

constexpr uint16_t kVersion = 1511;
constexpr int kBrowses = 5;
constexpr int kOffersPerList = 1000;
constexpr int kOffers = kBrowses * 2 * kOffersPerList;
constexpr uint8_t kItemBrowse = 3;
constexpr uint16_t kItemId = 3031;
constexpr double kValuesPerOffer = 10 + 1 + 9 + 1;

void put16(std::string& bytes, uint16_t value)
{
    bytes += static_cast<char>(value & 0xFF);
    bytes += static_cast<char>(value >> 8);
}

void put32(std::string& bytes, uint32_t value)
{
    put16(bytes, static_cast<uint16_t>(value & 0xFFFF));
    put16(bytes, static_cast<uint16_t>(value >> 16));
}

void put64(std::string& bytes, uint64_t value)
{
    put32(bytes, static_cast<uint32_t>(value & 0xFFFFFFFF));
    put32(bytes, static_cast<uint32_t>(value >> 32));
}

// The fields after the opcode.
std::string browseBytes(int browse)
{
    std::string bytes;
    bytes += static_cast<char>(kItemBrowse);
    put16(bytes, kItemId);
    for (int list = 0; list < 2; ++list) {
        put32(bytes, kOffersPerList);
        for (int offer = 0; offer < kOffersPerList; ++offer) {
            const int number = (browse * 2 + list) * kOffersPerList + offer;
            put32(bytes, static_cast<uint32_t>(1700000000 + number));
            put16(bytes, static_cast<uint16_t>(number));
            put16(bytes, static_cast<uint16_t>(1 + number % 100));
            put64(bytes, 1000 + static_cast<uint64_t>(number) * 7);
            const std::string name = "Player " + std::to_string(number);
            put16(bytes, static_cast<uint16_t>(name.size()));
            bytes += name;
        }
    }
    return bytes;
}

std::vector<std::string> browses()
{
    std::vector<std::string> all;
    for (int browse = 0; browse < kBrowses; ++browse)
        all.push_back(browseBytes(browse));
    return all;
}

InputMessage messageOf(const std::string& bytes)
{
    InputMessage message;
    message.setBuffer(bytes);
    message.setReadPos(message.getHeaderPos());
    return message;
}

void parseAll(ProtocolGame& protocol, const std::vector<std::string>& all)
{
    for (const std::string& bytes : all) {
        InputMessage message = messageOf(bytes);
        MarketMessages::parseMarketBrowse(protocol, message);
    }
}

void run(const std::string& code)
{
    g_lua.loadBuffer(code, "=bench");
    g_lua.call(0, 0);
}

// What the scripts received of all offers, per offer.
double valuesPerOfferReceived(ProtocolGame& protocol, const std::vector<std::string>& all)
{
    run("__received = 0 "
        "function g_game.onMarketReadOffer(...) __received = __received + select('#', ...) end "
        "function g_game.onMarketBrowse(offers, names) "
        "for _, offer in ipairs(offers) do __received = __received + 1 + #offer end "
        "__received = __received + #names end");
    parseAll(protocol, all);
    g_lua.getGlobal("__received");
    const double received = g_lua.toNumber();
    g_lua.pop();
    run("__received = nil g_game.onMarketReadOffer = nil g_game.onMarketBrowse = nil");
    return received / kOffers;
}

void BM_ParseMarketBrowse(benchmark::State& state)
{
    const BenchGameSession session(kVersion);
    const std::vector<std::string> all = browses();
    const auto protocol = ProtocolGame::create();
    for (auto _ : state)
        parseAll(*protocol, all);
    state.SetItemsProcessed(state.iterations() * kOffers);
}
BENCHMARK(BM_ParseMarketBrowse)->Unit(benchmark::kMillisecond);

void BM_ParseMarketBrowseToScripts(benchmark::State& state)
{
    const BenchGameSession session(kVersion);
    const std::vector<std::string> all = browses();
    const auto protocol = ProtocolGame::create();
    const double received = valuesPerOfferReceived(*protocol, all);
    run("function g_game.onMarketReadOffer() end function g_game.onMarketBrowse() end");
    for (auto _ : state)
        parseAll(*protocol, all);
    run("g_game.onMarketReadOffer = nil g_game.onMarketBrowse = nil");
    state.counters["luaValuesPerOffer"] = received;
    if (received != kValuesPerOffer)
        state.SkipWithError("the scripts did not receive every value of every offer");
    state.SetItemsProcessed(state.iterations() * kOffers);
}
BENCHMARK(BM_ParseMarketBrowseToScripts)->Unit(benchmark::kMillisecond);

void BM_BareMarketBrowse(benchmark::State& state)
{
    const BenchGameSession session(kVersion);
    const std::vector<std::string> all = browses();
    for (auto _ : state) {
        for (const std::string& bytes : all) {
            InputMessage message = messageOf(bytes);
            benchmark::DoNotOptimize(message.getU8());
            benchmark::DoNotOptimize(message.getU16());
            for (int list = 0; list < 2; ++list) {
                const uint32_t count = message.getU32();
                for (uint32_t offer = 0; offer < count; ++offer) {
                    benchmark::DoNotOptimize(message.getU32());
                    benchmark::DoNotOptimize(message.getU16());
                    benchmark::DoNotOptimize(message.getU16());
                    benchmark::DoNotOptimize(message.getU64());
                    benchmark::DoNotOptimize(message.getString());
                }
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kOffers);
}
BENCHMARK(BM_BareMarketBrowse)->Unit(benchmark::kMillisecond);

}
}
