// One received buffer of 1000 small server messages (the server's pings,
// feature switches and the dropped kinds) through the game protocol's
// dispatcher, beside bare reads of the same fields from the same bytes: what
// the walk adds per message (the script hook's lookup, the opcode's parser,
// its timing zone) is the difference.

#include <client/game/game.h>
#include <client/protocol/messagedispatcher.h>
#include <client/protocol/protocolgame.h>
#include <client/version/gamefeature.h>
#include <framework/core/statsclock.h>
#include <framework/net/inputmessage.h>
#include <support/gamesession.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

namespace {

constexpr int kMessages = 1000;
constexpr uint16_t kVersion = 1098;

// Ping (0x1D with feature 24), one feature switch (0x43), and the dropped
// 0x19, 0x2D, 0x9D and 0xD9, in turn.
std::string smallMessages()
{
    std::string bytes;
    const auto u8 = [&bytes](uint8_t value) { bytes += static_cast<char>(value); };
    const auto u16 = [&u8](uint16_t value) {
        u8(static_cast<uint8_t>(value));
        u8(static_cast<uint8_t>(value >> 8));
    };
    for (int message = 0; message < kMessages; ++message) {
        switch (message % 6) {
        case 0: u8(0x1D); break;
        case 1:
            u8(0x43);
            u16(1);
            u8(Zmb::GameAnimatedTextDrift);
            u8(1);
            break;
        case 2:
            u8(0x19);
            u16(7);
            break;
        case 3:
            u8(0x2D);
            u8(1);
            break;
        case 4:
            u8(0x9D);
            u16(1);
            u16(2);
            break;
        default:
            u8(0xD9);
            u16(3);
            break;
        }
    }
    return bytes;
}

InputMessagePtr messageOf(const std::string& bytes)
{
    const auto message = std::make_shared<InputMessage>();
    message->setBuffer(bytes);
    message->setReadPos(message->getHeaderPos());
    return message;
}

class Session : public BenchGameSession
{
public:
    Session() : BenchGameSession(kVersion) { g_game.enableFeature(Zmb::GamePing); }
};

void BM_DispatchSmallMessages(benchmark::State& state)
{
    const Session session;
    const std::string bytes = smallMessages();
    const auto protocol = ProtocolGame::create();
    // Started, as it is once the game runs: the start is once a connection.
    protocol->setGameStarted(true);
    for (auto _ : state) {
        const InputMessagePtr message = messageOf(bytes);
        benchmark::DoNotOptimize(MessageDispatcher(*protocol).parseMessage(message));
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_DispatchSmallMessages);

// One message's fields in their widths, summed, with no parser behind them.
[[gnu::always_inline]] inline void readBare(InputMessage& message, uint32_t& sum)
{
    switch (message.getU8()) {
    case 0x43:
        for (uint16_t pair = message.getU16(); pair > 0; --pair) {
            sum += message.getU8();
            sum += message.getU8();
        }
        break;
    case 0x19:
    case 0xD9: sum += message.getU16(); break;
    case 0x2D: sum += message.getU8(); break;
    case 0x9D: sum += message.getU32(); break;
    default: break;
    }
}

void BM_BareReadSmallMessages(benchmark::State& state)
{
    const Session session;
    const std::string bytes = smallMessages();
    for (auto _ : state) {
        const InputMessagePtr message = messageOf(bytes);
        uint32_t sum = 0;
        while (!message->eof())
            readBare(*message, sum);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_BareReadSmallMessages);

// The bare reads, as above, with the least that one timing zone per message
// adds: a read of the zones' clock at each message's end, turned into
// microseconds. What the dispatcher takes beyond this is its own.
void BM_BareReadClockedSmallMessages(benchmark::State& state)
{
    const Session session;
    const std::string bytes = smallMessages();
    for (auto _ : state) {
        const InputMessagePtr message = messageOf(bytes);
        uint32_t sum = 0;
        int64_t micros = 0;
        StatsClock::Ticks mark = StatsClock::now();
        while (!message->eof()) {
            readBare(*message, sum);
            const StatsClock::Ticks now = StatsClock::now();
            micros += StatsClock::microsBetween(mark, now);
            mark = now;
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(micros);
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_BareReadClockedSmallMessages);

}
