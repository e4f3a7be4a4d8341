// The native sides of the global value functions that can be handed large
// work by a script: regexMatch over a chat line and over a long text, the
// list of a /16 subnet, and the text cast of a rectangle.

#include <framework/core/regexmatch.h>
#include <framework/lua/textcast.h>
#include <framework/net/ipv4address.h>

#include <benchmark/benchmark.h>

#include <string>

namespace {

void BM_RegexMatchChatLine(benchmark::State& state)
{
    const std::string line = "Player Name [123]: selling 100 gold coins for 2 crystal coins, pm me";
    for (auto _ : state)
        benchmark::DoNotOptimize(regexMatch(line, "(\\d+) (\\w+)"));
}
BENCHMARK(BM_RegexMatchChatLine);

// A match limit's worth of matches spread over a long text.
void BM_RegexMatchLongText(benchmark::State& state)
{
    std::string text;
    while (text.size() < 256 * 1024)
        text += "key=value; ";
    for (auto _ : state)
        benchmark::DoNotOptimize(regexMatch(text, "(\\w+)=(\\w+)"));
}
BENCHMARK(BM_RegexMatchLongText)->Unit(benchmark::kMillisecond);

// A pattern that backtracks catastrophically on a text without the final
// letter: the matcher must give up, not run on.
void BM_RegexMatchCatastrophic(benchmark::State& state)
{
    const std::string text(static_cast<size_t>(state.range(0)), 'a');
    for (auto _ : state)
        benchmark::DoNotOptimize(regexMatch(text, "(a|a)*b"));
}
BENCHMARK(BM_RegexMatchCatastrophic)->Arg(30)->Arg(255)->Unit(benchmark::kMillisecond);

void BM_ListSubnet16(benchmark::State& state)
{
    const uint32_t address = ipv4::stringtoip("10.20.30.40");
    for (auto _ : state)
        benchmark::DoNotOptimize(ipv4::listSubnetAddresses(address, 16));
}
BENCHMARK(BM_ListSubnet16);

void BM_TextToRect(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(stdext::castOrDefault(std::string_view("10 20 300 400"), Rect()));
}
BENCHMARK(BM_TextToRect);

}
