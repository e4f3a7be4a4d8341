// HTML parsing of a module page beside a plain pass over the same text that
// only copies out each tag name, attribute and text run: the least work a
// reader that keeps the document's texts does. The goal is a parse within 3
// times that pass. And three hostile texts of a megabyte or so (ampersands,
// nested start tags, "<" before letters in text), each within 2 times the
// page's time per byte.

#include <framework/html/parsing/htmlparser.h>
#include <support/warmheap.h>

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Panels as module pages write them, about 100 KB: a list whose items hold
// a nested list, a table of a header row and three rows left to be closed by
// the next, attributes quoted and not, the widget translation's "*for" and
// "(click)", references and bindings in text.
std::string makePage(size_t bytes)
{
    std::string text = "<!DOCTYPE html>\n<html><head><title>Inventory &amp; trade</title>"
                       "<style>.panel { color: red }</style></head><body>\n";
    for (int panel = 0; text.size() < bytes; ++panel) {
        text += fmt::format("<div class=\"panel p{}\" id=\"panel{}\" data-index={}>\n", panel % 7, panel, panel);
        text += fmt::format("  <h2 class=title>Panel {} &ndash; &lt;{}&gt; &#169;</h2>\n", panel, panel % 3);
        text += "  <ul class=\"list\">\n";
        for (int item = 0; item < 3; ++item) {
            text += fmt::format("    <li class=\"item\" *for=\"item in items{}\" (click)=\"select(item)\"><span>{{{{ item.name }}}}</span>"
                                " &amp; <b>{{{{ item.count }}}}</b>\n",
                item);
            text += "      <ul><li data-x='1'>Nested &quot;one&quot;</li><li>two&nbsp;more</li></ul></li>\n";
        }
        text += "  </ul>\n  <table class=\"grid\"><tr><th>Name</th><th>Value</th></tr>\n";
        for (int row = 0; row < 3; ++row)
            text += fmt::format("    <tr><td>{{{{ rows[{}].name }}}}<td class=v>&#x20AC; {}\n", row, row * 10);
        text += "  </table>\n";
        text += "  <p>Read <a href=\"/help?a=1&amp;b=2\">the help</a> or ask {{ owner }}.<br>Done.</p>\n</div>\n";
    }
    return text + "</body></html>\n";
}

const std::string& page()
{
    keepHeapWarm();
    static const std::string text = makePage(100 * 1024);
    return text;
}

constexpr size_t kHostileBytes = 1024 * 1024;

std::string repeatedUpTo(std::string_view piece, size_t bytes)
{
    std::string text;
    text.reserve(bytes + piece.size());
    while (text.size() < bytes)
        text += piece;
    return text;
}

const std::array<std::string, 3>& hostileTexts()
{
    keepHeapWarm();
    static const std::array<std::string, 3> texts = {
        std::string(kHostileBytes, '&'),
        repeatedUpTo("<div>", 5 * 100'000),
        repeatedUpTo("a <b", kHostileBytes),
    };
    return texts;
}

void setBytes(benchmark::State& state, const std::string& text)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["KB"] = static_cast<double>(text.size()) / 1024;
}

double minimum(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

void BM_HtmlParseDocument(benchmark::State& state)
{
    measureKeepingLastRound(state, [] { return html::parseHtml(page()); });
    setBytes(state, page());
}

// Each tag name, attribute name and value, and text run, copied out into a
// string of its own.
struct Copies
{
    std::vector<std::string> names;
    std::vector<std::string> attributes;
    std::vector<std::string> texts;
};

constexpr std::string_view kWhite = " \t\n\r\f";

void copyAttributes(std::string_view tag, Copies& copies)
{
    for (size_t at = tag.find_first_not_of(kWhite); at < tag.size(); at = tag.find_first_not_of(kWhite, at)) {
        const size_t nameEnd = std::min(tag.find_first_of(" \t\n\r\f=", at), tag.size());
        copies.attributes.emplace_back(tag.substr(at, nameEnd - at));
        at = nameEnd;
        if (at >= tag.size() || tag[at] != '=')
            continue;
        ++at;
        const bool quoted = at < tag.size() && (tag[at] == '"' || tag[at] == '\'');
        const size_t valueBegin = quoted ? at + 1 : at;
        const size_t valueEnd = std::min(quoted ? tag.find(tag[at], valueBegin) : tag.find_first_of(kWhite, valueBegin), tag.size());
        copies.attributes.emplace_back(tag.substr(valueBegin, valueEnd - valueBegin));
        at = quoted ? valueEnd + 1 : valueEnd;
    }
}

void BM_HtmlTokenizeOnly(benchmark::State& state)
{
    measureKeepingLastRound(state, [] {
        const std::string_view text = page();
        Copies copies;
        for (size_t position = 0; position < text.size();) {
            if (text[position] != '<') {
                const size_t end = std::min(text.find('<', position), text.size());
                copies.texts.emplace_back(text.substr(position, end - position));
                position = end;
                continue;
            }
            const size_t close = std::min(text.find('>', position), text.size());
            const std::string_view tag = text.substr(position + 1, close - position - 1);
            const size_t nameEnd = std::min(tag.find_first_of(" \t\n\r\f/"), tag.size());
            copies.names.emplace_back(tag.substr(0, nameEnd));
            copyAttributes(tag.substr(nameEnd), copies);
            position = close + 1;
        }
        return copies;
    });
    setBytes(state, page());
}

void BM_HtmlParseHostile(benchmark::State& state)
{
    const std::string& text = hostileTexts()[static_cast<size_t>(state.range(0))];
    measureKeepingLastRound(state, [&] { return html::parseHtml(text); });
    setBytes(state, text);
    state.SetLabel(std::array{"ampersands", "nested divs", "a <b"}[static_cast<size_t>(state.range(0))]);
}

}

BENCHMARK(BM_HtmlParseDocument)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", minimum);
BENCHMARK(BM_HtmlTokenizeOnly)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", minimum);
BENCHMARK(BM_HtmlParseHostile)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", minimum);
