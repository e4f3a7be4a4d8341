// The white space of an HTML text: each "white-space" value's text and
// switches, with and without inline neighbours, and the wrap options it
// leaves to the element that holds the text.

#include "htmlboxlayoutfixture.h"

#include <framework/html/tree/htmltreenode.h>

namespace {

// What stands beside the text decides which of its end blanks survive. An inline neighbour keeps
// the blank on its side as a separator, while a block or no neighbour lets it go, so
// BlockThenInline expects the leading blank dropped and the trailing one kept.
enum class Neighbours { None, Inline, BlockThenInline };

}

class HtmlWhiteSpaceTest : public HtmlBoxLayoutTest
{
protected:
    // A text node between its neighbours in an element; its widget is the
    // child of the element's.
    UIWidgetPtr makeText(const std::string& whiteSpace, Neighbours neighbours, std::string_view overflowWrap = {})
    {
        m_element = html::HtmlTreeNode::createElement("p");
        // Inserting at the current child count appends, so the calls below must run in document
        // order: the neighbour before, the text, the neighbour after.
        const auto append = [&](const html::HtmlTreeNodePtr& node) { m_element->insertChild(node, m_element->getChildren().size()); };
        if (neighbours == Neighbours::Inline) {
            append(html::HtmlTreeNode::createText("before"));
        } else if (neighbours == Neighbours::BlockThenInline) {
            const html::HtmlTreeNodePtr block = html::HtmlTreeNode::createElement("div");
            block->setInlineStyle("display", "block");
            append(block);
        }
        // The node starts empty because the text under test comes later, through the widget's
        // setText, which is the step that the tests examine.
        const html::HtmlTreeNodePtr text = html::HtmlTreeNode::createText("");
        // An empty value leaves the property unset, which is a case of its own beside an explicit
        // "normal".
        if (!whiteSpace.empty())
            text->setInlineStyle("white-space", whiteSpace);
        if (!overflowWrap.empty())
            text->setInlineStyle("overflow-wrap", overflowWrap);
        append(text);
        if (neighbours != Neighbours::None) {
            // No display at all counts as inline.
            append(html::HtmlTreeNode::createElement("b"));
        }
        // The node tree is complete before the widgets are tied to it, so the text node already
        // has its neighbours when setText runs.
        const UIWidgetPtr parent = make("element", makeRoot());
        parent->setHtmlNode(m_element);
        const UIWidgetPtr widget = make("text", parent);
        widget->setHtmlNode(text);
        return widget;
    }

    html::HtmlTreeNodePtr m_element;
};

TEST_F(HtmlWhiteSpaceTest, eachValueCollapsesWrapsAndSizesAsItsRowSays)
{
    struct Case
    {
        const char* whiteSpace;
        Neighbours neighbours;
        std::string text;
        std::string expected;
        bool wraps;
        bool autoResizes;
    };
    // One input covers several rules: a carriage return, a line break at the start, a double
    // blank, and blanks around an inner line break. Under "pre" the carriage return and the first
    // line break go and the rest stays, giving " a  b \n c ". Only one leading break is dropped,
    // as "\n\nx" giving "\nx" shows.
    const std::string crlf = "\r\n a  b \n c ";
    const Case cases[] = {
        {"", Neighbours::None, crlf, "a b c", true, false},
        {"normal", Neighbours::Inline, crlf, " a b c ", true, false},
        {"nowrap", Neighbours::None, crlf, "a b c", false, true},
        {"nowrap", Neighbours::Inline, crlf, " a b c ", false, true},
        {"pre", Neighbours::None, crlf, " a  b \n c ", false, true},
        {"pre", Neighbours::Inline, crlf, " a  b \n c ", false, true},
        {"pre", Neighbours::None, "\n\nx", "\nx", false, true},
        {"pre-wrap", Neighbours::None, crlf, " a  b \n c ", true, false},
        {"pre-line", Neighbours::None, crlf, "a b \n c", true, false},
        {"pre-line", Neighbours::Inline, crlf, " a b \n c ", true, false},
        {"pre-line", Neighbours::None, "\n  a \n\n  b  ", "a \n\n b", true, false},
        {"inherit", Neighbours::None, crlf, "a b c", true, false},
        {"normal", Neighbours::BlockThenInline, " a ", "a ", true, false},
        {"normal", Neighbours::Inline, " \t\n ", " ", true, false},
        {"normal", Neighbours::None, " \t\n ", "", true, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(std::string(row.whiteSpace) + " on '" + row.text + "'");
        const UIWidgetPtr widget = makeText(row.whiteSpace, row.neighbours);
        // Both switches are first set to the opposite of what the row expects, so the checks pass
        // only if setText itself changes them.
        widget->setTextAutoResize(!row.autoResizes);
        widget->setTextWrap(!row.wraps);
        widget->setText(row.text);
        EXPECT_EQ(widget->getText(), row.expected);
        EXPECT_EQ(widget->isTextWrap(), row.wraps);
        EXPECT_EQ(widget->isTextHorizontalAutoResize(), row.autoResizes);
        EXPECT_EQ(widget->isTextVerticalAutoResize(), row.autoResizes);
        // The row's widgets go before the next row builds a new root, so that no row sees widgets
        // of an earlier one.
        widgets.destroyAll();
        drain();
    }
}

// A text wraps with its element's options; the element's own overflow-wrap
// and word-break are the node's, or normal when it gives none.
TEST_F(HtmlWhiteSpaceTest, theElementsWrapOptionsAreResetWhereTheNodeGivesNone)
{
    // Both options start away from Normal, so a Normal found later can only come from a reset.
    TextWrapOptions breaking;
    breaking.overflowWrap = OverflowWrap::BreakWord;
    breaking.wordBreak = WordBreak::BreakAll;
    for (const std::string_view overflowWrap : {std::string_view(), std::string_view("break-word")}) {
        SCOPED_TRACE(overflowWrap);
        const UIWidgetPtr widget = makeText("", Neighbours::None, overflowWrap);
        // The options must be set before setText, since that call is expected to replace them with
        // the node's.
        widget->getParent()->setTextWrapOptions(breaking);
        widget->setText("abc");
        const TextWrapOptions& options = widget->getParent()->getTextWrapOptions();
        // With "break-word" the expected value equals the one set above. The reset shows in the
        // pass without overflow-wrap, and in word-break in both passes.
        EXPECT_EQ(options.overflowWrap, overflowWrap.empty() ? OverflowWrap::Normal : OverflowWrap::BreakWord);
        EXPECT_EQ(options.wordBreak, WordBreak::Normal);
        widgets.destroyAll();
        drain();
    }
}
