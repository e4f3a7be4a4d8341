// Web addresses and the number texts: the validating casts, the lenient
// length reader and the std::stoi look-alike.

#include <framework/core/cast.h>
#include <framework/core/exception.h>
#include <framework/core/url.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)parseUrl(text);

    int integer = 0;
    (void)stdext::stringToInt(text, integer);
    double number = 0;
    (void)stdext::stringToDouble(text, number);
    (void)stdext::stringToRoundedInt(text);
    try {
        (void)stdext::hexToDec(text);
    } catch (const stdext::exception&) {
        // Not hexadecimal: an answer, not a finding.
    }
    try {
        (void)stdext::stoi(text);
    } catch (const std::invalid_argument&) {
    } catch (const std::out_of_range&) {
        // Both are the answers std::stoi gives.
    }
    return 0;
}
