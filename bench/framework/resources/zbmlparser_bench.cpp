// ZBML parsing speed in MB/s, beside two baselines over the same text that
// only split it into lines: one reading lines from a stream as the parser's
// input does, one cutting views out of the text in memory.

#include <framework/core/logger.h>
#include <framework/resources/zbmldocument.h>
#include <support/warmheap.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <sstream>
#include <string>

namespace {

// A UI-like document of about 8 MB: windows of panels with properties,
// inline lists, blocks, comments and variables.
std::string makeDocument()
{
    std::string text = "&margin: 4\n&accent: \"#ffcc00\"\n";
    for (int window = 0; window < 160; ++window) {
        text += fmt::format("Window{} < MainWindow\n  id: window{}\n  size: 320 240\n  @onEnter: self:focus()\n", window, window);
        for (int panel = 0; panel < 100; ++panel) {
            text += fmt::format("  Panel\n"
                                "    id: panel{}_{}\n"
                                "    anchors.top: parent.top\n"
                                "    margin-top: $margin\n"
                                "    color: $accent\n"
                                "    // shown only when the option is on\n"
                                "    options: [alpha, beta, gamma]\n"
                                "    tooltip: |\n"
                                "      The first line of the help text.\n"
                                "      The second line of the help text.\n"
                                "    Label\n"
                                "      id: label{}\n"
                                "      text: \"Hello, world number {}\"\n"
                                "      text-auto-resize: true\n",
                window, panel, panel, panel);
        }
    }
    return text;
}

const std::string& document()
{
    keepHeapWarm();
    static const std::string text = makeDocument();
    return text;
}

void setBytes(benchmark::State& state)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(document().size()));
}

void BM_SplitLinesFromStream(benchmark::State& state)
{
    for (auto _ : state) {
        std::istringstream in(document());
        std::string line;
        size_t lines = 0;
        while (std::getline(in, line))
            lines += line.size() + 1;
        benchmark::DoNotOptimize(lines);
    }
    setBytes(state);
}

void BM_SplitLinesInMemory(benchmark::State& state)
{
    const std::string& text = document();
    for (auto _ : state) {
        size_t lines = 0;
        const char* position = text.data();
        const char* end = text.data() + text.size();
        while (position < end) {
            const void* found = std::memchr(position, '\n', static_cast<size_t>(end - position));
            const char* lineEnd = found ? static_cast<const char*>(found) : end;
            std::string_view line(position, static_cast<size_t>(lineEnd - position));
            benchmark::DoNotOptimize(line);
            ++lines;
            position = lineEnd + 1;
        }
        benchmark::DoNotOptimize(lines);
    }
    setBytes(state);
}

// Releasing a tree is not parsing (a tree of this size costs about as long
// as half a parse again to release).
template<typename Parse>
void measureParse(benchmark::State& state, Parse parse)
{
    measureKeepingLastRound(state, parse);
    setBytes(state);
}

void BM_ParseDocumentFromStream(benchmark::State& state)
{
    measureParse(state, [] {
        std::istringstream in(document());
        return ZBMLDocument::parse(in, "/bench.zbui", {});
    });
}

void BM_ParseDocumentFromText(benchmark::State& state)
{
    measureParse(state, [] { return ZBMLDocument::parseString(document(), "/bench.zbui", {}); });
}

void BM_EmitDocument(benchmark::State& state)
{
    const ZBMLDocumentPtr parsed = ZBMLDocument::parseString(document(), "/bench.zbui", {});
    for (auto _ : state) {
        std::string emitted = parsed->emit();
        benchmark::DoNotOptimize(emitted.data());
    }
    setBytes(state);
}

// Documents of one hostile shape, of about `bytes` bytes each; the time per
// byte must stay the same as they grow.
enum Shape {
    RepeatedInlineList, // "l: [a, b]" again and again under one key
    UniqueSiblings, // "k1: v", "k2: v", ... under one parent
    VariableChain, // forward references, then references into them
    NestedDefinitions, // a definition on every level of a deep nesting
};

std::string makeShape(Shape shape, size_t bytes)
{
    std::string text;
    for (int i = 0; text.size() < bytes; ++i) {
        switch (shape) {
        case RepeatedInlineList: text += "l: [a, b]\n"; break;
        case UniqueSiblings: text += fmt::format("k{}: v\n", i); break;
        case VariableChain: text += text.size() < bytes / 2 ? fmt::format("&v{}: $v{}\n", i, i + 1) : "x: $v0\n"; break;
        case NestedDefinitions:
            // Deep enough to matter, shallow enough that the indentation
            // does not dominate the text.
            text += std::string(static_cast<size_t>(i % 200) * 2, ' ') +
                fmt::format("n:\n{}&d{}: $d{}\n", std::string(static_cast<size_t>(i % 200 + 1) * 2, ' '), i, i / 2);
            if (i % 200 == 199)
                text += "r: 1\n";
            break;
        }
    }
    return text;
}

void BM_ParseShape(benchmark::State& state)
{
    const Fw::LogLevel level = g_logger.getLevel();
    g_logger.setLevel(Fw::LogFatal); // unresolved references are logged
    keepHeapWarm();
    const std::string text = makeShape(static_cast<Shape>(state.range(0)), static_cast<size_t>(state.range(1)));
    for (auto _ : state) {
        ZBMLDocumentPtr parsed = ZBMLDocument::parseString(text, "/shape.zbml", {});
        benchmark::DoNotOptimize(parsed.get());
    }
    g_logger.setLevel(level);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

}

BENCHMARK(BM_ParseShape)
    ->ArgsProduct({{RepeatedInlineList, UniqueSiblings, VariableChain, NestedDefinitions}, {25000, 100000, 400000}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitLinesFromStream)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitLinesInMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseDocumentFromStream)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseDocumentFromText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmitDocument)->Unit(benchmark::kMillisecond);
