// The names under which an element's attributes reach the scripts.

#include <framework/html/htmlwidgettranslator.h>

#include <gtest/gtest.h>

TEST(HtmlWidgetTranslator, attributeNamesAreTranslatedByTagAndStyle)
{
    struct Case
    {
        const char* tag;
        const char* name;
        const char* style;
        const char* handedOn;
    };
    // A leading "*" is kept while the name behind it is translated, so "*src" on an img becomes
    // "*image-source". The style matters as well as the tag: an input's "value" becomes "text" for
    // TextEdit and HtmlCheckBox but stays "value" for CheckBox. Names without a rule, such as
    // "title" on an img, come back unchanged.
    const Case cases[] = {
        {"div", "*style", "UIHTML", "*mergeStyle"},
        {"div", "*if", "UIHTML", "*condition-if"},
        {"input", "value", "TextEdit", "text"},
        {"input", "*value", "TextEdit", "*text"},
        {"input", "value", "CheckBox", "value"},
        {"select", "*value", "ComboBox", "*value"},
        {"input", "value", "HtmlCheckBox", "text"},
        {"img", "src", "UIHTML", "image-source"},
        {"img", "*src", "UIHTML", "*image-source"},
        {"img", "border-left", "UIHTML", "image-border-left"},
        {"img", "title", "UIHTML", "title"},
        {"div", "src", "UIHTML", "src"},
        {"div", "width", "UIHTML", "width"},
    };
    for (const Case& row : cases) {
        // The trace names the row, as a failed comparison alone would show only the two names.
        SCOPED_TRACE(std::string(row.tag) + " " + row.name + " " + row.style);
        EXPECT_EQ(html::HtmlWidgetTranslator::translateAttributeName(row.tag, row.name, row.style), row.handedOn);
    }
}
