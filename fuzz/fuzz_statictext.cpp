// Speech bubbles fed what a server may send: the first byte picks the mode,
// the bytes up to the first zero are the speaker's name, the rest are
// messages split at byte 10 and added one after the other; the colour
// markup is also scanned alone, and its scan may take no more than a linear
// scan's time (a seed of unclosed event tags held it to that).

#include <client/things/statictext.h>
#include <client/things/textmarkup.h>
#include <framework/core/clock.h>
#include <framework/core/logger.h>
#include <framework/events/eventdispatcher.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string_view>

namespace {

// Longer than the longest message shows (4096 bytes in a doubled mode).
constexpr int64_t kPastEveryMessageMicros = 10'000'000'000;

// Far above what a linear scan of the markup takes here, even instrumented;
// far below what a scan that rescans the text takes for a few tens of KB.
constexpr double kScanMillisBase = 50;
constexpr double kScanMillisPerKilobyte = 2;

// The thread's own processor time: other work of the machine does not count.
double threadMillis()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

void scanWithinLinearTime(std::string_view text)
{
    const double start = threadMillis();
    (void)parseColorMarkup(text, Color::white);
    if (threadMillis() - start > kScanMillisBase + kScanMillisPerKilobyte * static_cast<double>(text.size()) / 1024.0)
        std::abort();
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        g_logger.setLevel(Fw::LogFatal);
        g_dispatcher.init();
        g_foregroundMapDispatcher.init();
        return true;
    }();
    (void)ready;
    if (size == 0)
        return 0;
    const auto mode = static_cast<uint8_t>(data[0]);
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    scanWithinLinearTime(rest);

    const size_t nameEnd = rest.find('\0');
    const std::string_view name = rest.substr(0, nameEnd);
    rest = nameEnd == std::string_view::npos ? std::string_view() : rest.substr(nameEnd + 1);
    const auto text = std::make_shared<StaticText>();
    do {
        const size_t lineEnd = rest.find('\n');
        (void)text->addMessage(name, mode, rest.substr(0, lineEnd));
        rest = lineEnd == std::string_view::npos ? std::string_view() : rest.substr(lineEnd + 1);
    } while (!rest.empty());
    (void)text->getText();
    // Every message expires, one event after the other, and the emptied
    // text is taken off the map: nothing is left for the next input.
    for (size_t round = 0; round <= StaticText::kMaxMessages && text->hasMessages(); ++round) {
        g_clock.setCurrentMicros(g_clock.micros() + kPastEveryMessageMicros);
        g_dispatcher.poll();
    }
    g_foregroundMapDispatcher.poll();
    return 0;
}
