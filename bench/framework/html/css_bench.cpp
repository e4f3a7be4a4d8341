// CSS style sheet parsing beside a plain pass over the same text that only
// copies out each brace-delimited block and each ";"-separated piece of it:
// the least work a reader that keeps the sheet's texts does. The goal is a
// parse within 3 times that pass.

#include <framework/html/cssparser.h>

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <malloc.h>
#include <string>
#include <string_view>
#include <vector>

namespace {

// About 100 KB of rules as module style sheets write them: selector lists
// with classes, ids, combinators and attribute tests, state and structural
// pseudo-classes, now and then a comment, and every tenth group of rules in
// an at-rule block. Each rule sets five properties.
std::string makeSheet(int rules)
{
    std::string text;
    for (int rule = 0; rule < rules; ++rule) {
        if (rule % 20 == 0)
            text += rule % 40 == 0 ? "@media (min-width:800px){\n" : "/* panels */\n";
        const int n = rule % 97;
        switch (rule % 4) {
        case 0: text += fmt::format(".p{}>b,#w{}:hover{{", n, n); break;
        case 1: text += fmt::format("li:nth-child(2n):focus,.r{}{{", n); break;
        case 2: text += fmt::format("a:not(:disabled),.b{} i{{", n); break;
        case 3: text += fmt::format("[k='{}']:first-child,p{{", n); break;
        }
        text += fmt::format("color:#{:03x};margin:{}px;width:{}%;--tone:a;gap:1px!important}}\n", n * 7, n % 9, n);
        if (rule % 40 == 19)
            text += "}\n";
    }
    return text;
}

// NOTE: the heap keeps what a round frees, as the heap of a client that has
// run for a while does; handed back to the system each round, the larger
// buffers of both passes would cost more in fresh pages than in work.
void keepHeapWarm()
{
    static const bool warmHeap = mallopt(M_TRIM_THRESHOLD, 512 << 20) && mallopt(M_MMAP_THRESHOLD, 64 << 20);
    benchmark::DoNotOptimize(warmHeap);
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

void BM_CssParseSheet(benchmark::State& state)
{
    for (auto _ : state) {
        css::StyleSheet parsed = css::parse(sheet());
        benchmark::DoNotOptimize(parsed.rules.data());
    }
    setBytes(state);
}

void BM_CssSplitBlocksOnly(benchmark::State& state)
{
    const std::string_view text = sheet();
    for (auto _ : state) {
        std::vector<std::string> pieces;
        size_t position = 0;
        while (true) {
            const size_t open = text.find('{', position);
            const size_t close = open == std::string_view::npos ? open : text.find('}', open);
            if (close == std::string_view::npos)
                break;
            const std::string block(text.substr(open + 1, close - open - 1));
            for (size_t begin = 0; begin < block.size();) {
                const size_t end = std::min(block.find(';', begin), block.size());
                pieces.emplace_back(block, begin, end - begin);
                begin = end + 1;
            }
            benchmark::DoNotOptimize(block.data());
            position = close + 1;
        }
        benchmark::DoNotOptimize(pieces.data());
    }
    setBytes(state);
}

}

BENCHMARK(BM_CssParseSheet)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CssSplitBlocksOnly)->Unit(benchmark::kMicrosecond);
