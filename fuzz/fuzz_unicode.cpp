// The UTF-8, UTF-16 and Latin-1 helpers over any bytes, and back.

#include <framework/core/unicode.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string latin1 = stdext::utf8_to_latin1(bytes);
    (void)stdext::latin1_to_utf8(latin1);
    (void)stdext::latin1_to_utf8(bytes);
    const std::u16string wide = stdext::utf8_to_utf16(bytes);
    (void)stdext::utf16_to_utf8(wide);
    // The bytes as 16-bit units, lone surrogates included.
    std::u16string units(size / 2, u'\0');
    std::memcpy(units.data(), data, units.size() * sizeof(char16_t));
    (void)stdext::utf16_to_utf8(units);
    return 0;
}
