// The bounded regular expression matcher, with the pattern and the text both
// taken from the input: the pattern is what comes before the first zero
// byte, the text what follows it.
//
// Each call may take a hundredth of the steps and a twentieth of the time a
// script's call may: a pattern that backtracks until a bound costs
// milliseconds instead of a second under the sanitizers, and the runs go to
// new inputs rather than to the same bound. Work that escapes both bounds
// still shows as a slow input. Patterns are cut at 512 bytes:
// compiling a long one costs with the square of its alternatives, and those
// few took two thirds of the runs' time.

#include <framework/core/logger.h>
#include <framework/core/regexmatch.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

constexpr size_t kMaxPatternSize = 512;

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Every malformed input logs an error line; writing them would be most
    // of the work.
    g_logger.setLevel(Fw::LogFatal);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t separator = input.find('\0');
    if (separator == std::string_view::npos)
        return 0;
    const std::string pattern(input.substr(0, std::min<size_t>(separator, kMaxPatternSize)));
    const std::string text(input.substr(separator + 1));
    (void)regexMatchWithin(text, pattern, {.steps = kRegexWorkLimit / 100, .time = kRegexTimeLimit / 20});
    return 0;
}
