// Speech bubbles fed what a server may send: the first byte picks the mode,
// the bytes up to the first zero are the speaker's name, the rest are
// messages split at byte 10 and added one after the other; the colour
// markup is also scanned alone.

#include <client/things/statictext.h>
#include <client/things/textmarkup.h>
#include <framework/core/logger.h>
#include <framework/events/eventdispatcher.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        g_logger.setLevel(Fw::LogFatal);
        g_dispatcher.init();
        return true;
    }();
    (void)ready;
    if (size == 0)
        return 0;
    const auto mode = static_cast<uint8_t>(data[0]);
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    (void)parseColorMarkup(rest, Color::white);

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
    // The expiry events hold the text: dropping them lets it go.
    g_dispatcher.shutdown();
    g_dispatcher.init();
    return 0;
}
