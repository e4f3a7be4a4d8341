// The CSS parser over any bytes: it must return, in bounded stack, a sheet
// that keeps what it promises its users.

#include <framework/html/cssparser.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const css::StyleSheet sheet = css::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const css::Rule& rule : sheet.rules) {
        if (rule.selectors.empty() || rule.states.size() != rule.selectors.size())
            std::abort();
        for (const std::string& selector : rule.selectors) {
            if (selector.empty())
                std::abort();
        }
        for (const css::Declaration& declaration : rule.declarations) {
            if (declaration.property.empty())
                std::abort();
        }
    }
    return 0;
}
