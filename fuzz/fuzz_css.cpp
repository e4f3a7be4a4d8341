// The CSS parser over any bytes: it must return, in bounded stack, a sheet
// that keeps what it promises its users. The same bytes read as an element's
// "style" attribute never give a style key that a widget would take for
// script.

#include <framework/html/css/cssparser.h>
#include <framework/html/style/htmlstylecascade.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const css::StyleSheet sheet = css::parse(text);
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
    html::TextProperties inlineStyles;
    html::HtmlStyleCascade::parseInlineStyle(text, inlineStyles);
    for (const auto& [property, value] : inlineStyles) {
        if (property.empty() || property.starts_with('@') || property.starts_with('&') || property.starts_with('!') ||
            property == "__class")
            std::abort();
    }
    return 0;
}
