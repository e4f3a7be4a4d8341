// CSS style sheet parsing beside a plain pass over the same text that only
// copies out each brace-delimited block and each ";"-separated piece of it:
// the least work a reader that keeps the sheet's texts does. The goal is a
// parse within 3 times that pass.

#include <framework/html/css/cssparser.h>
#include <support/warmheap.h>

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace {

// 2,000 rules as module style sheets write them, about 120 KB: selector
// lists with classes, combinators and attribute tests, state and structural
// pseudo-classes, half of the rules twenty at a time in an at-rule block and
// the other half after a comment. Each rule sets five properties, one rule
// in four with an important one.
std::string makeSheet(int rules)
{
    std::string text;
    for (int rule = 0; rule < rules; ++rule) {
        if (rule % 20 == 0)
            text += rule % 40 == 0 ? "@media (min-width:800px){\n" : "/* panels */\n";
        const int n = rule % 10;
        switch (rule % 4) {
        case 0: text += fmt::format(".p{}>b,a:hover{{", n); break;
        case 1: text += fmt::format("li:nth-child(2n),.r{}:focus{{", n); break;
        case 2: text += fmt::format("a:not(:disabled),b{}{{", n); break;
        case 3: text += fmt::format("[k='{}']:first-child,p{{", n); break;
        }
        text += fmt::format("color:#{}{}{};top:0;left:{}%;--t:a;gap:0{}}}\n", n, n, n, n, rule % 4 == 0 ? "!important" : "");
        if (rule % 40 == 19)
            text += "}\n";
    }
    return text;
}

const std::string& sheet()
{
    keepHeapWarm();
    static const std::string text = makeSheet(2000);
    return text;
}

void setBytes(benchmark::State& state)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(sheet().size()));
    state.counters["KB"] = static_cast<double>(sheet().size()) / 1024;
}

double minimum(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

void BM_CssParseSheet(benchmark::State& state)
{
    measureKeepingLastRound(state, [] { return css::parse(sheet()); });
    setBytes(state);
}

// The blocks and the pieces, each copied out into a string of its own.
struct Copies
{
    std::vector<std::string> blocks;
    std::vector<std::string> pieces;
};

void BM_CssSplitBlocksOnly(benchmark::State& state)
{
    measureKeepingLastRound(state, [] {
        const std::string_view text = sheet();
        Copies copies;
        for (size_t position = 0;;) {
            const size_t open = text.find('{', position);
            const size_t close = open == std::string_view::npos ? open : text.find('}', open);
            if (close == std::string_view::npos)
                break;
            const std::string& block = copies.blocks.emplace_back(text.substr(open + 1, close - open - 1));
            for (size_t begin = 0; begin < block.size();) {
                const size_t end = std::min(block.find(';', begin), block.size());
                copies.pieces.emplace_back(block, begin, end - begin);
                begin = end + 1;
            }
            position = close + 1;
        }
        return copies;
    });
    setBytes(state);
}

}

BENCHMARK(BM_CssParseSheet)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", minimum);
BENCHMARK(BM_CssSplitBlocksOnly)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", minimum);
