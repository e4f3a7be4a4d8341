/*
 * Checks CSS parsing by writing each parsed sheet out as text, one line a rule, and comparing it
 * with a single expected string. The table test sends every row through css::parse and dump, so a
 * wrong selector, state, declaration or rule order shows up as a text difference. The ownership
 * test reads copies through the same dump after their source is destroyed. The block test works
 * one level lower, on the splitter that cuts a sheet into raw blocks and leaves their insides
 * unread.
 */
#include <framework/html/css/cssparser.h>

#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace {

std::string repeated(std::string_view text, int times)
{
    std::string result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

// One line a rule: its selectors with their states ("+hover", "-hover" when
// negated), then its declarations, each list separated by " | ".
std::string dump(const css::StyleSheet& sheet)
{
    std::string text;
    for (const css::Rule& rule : sheet.rules) {
        // Even a rule without declarations writes its braces, so the text is empty only before the
        // first rule and no line break leads or trails.
        if (!text.empty())
            text += '\n';
        // The loop below indexes states by selector position, so unequal lengths have to stop
        // here. The message matches no expected text and so fails the row with its reason.
        if (rule.states.size() != rule.selectors.size())
            return "states not parallel to selectors";
        for (size_t i = 0; i < rule.selectors.size(); ++i) {
            // The parentheses make the choice between separator and empty text happen before the
            // selector is appended; without them + would bind first.
            text += (i ? " | " : "") + rule.selectors[i];
            // Each selector prints its own states right behind it, so a state filed under the
            // wrong selector changes the text: "a | b +hover" is not "a +hover | b".
            for (const css::StatePseudo& state : rule.states[i])
                text += (state.negated ? " -" : " +") + state.name;
        }
        text += " {";
        for (size_t i = 0; i < rule.declarations.size(); ++i) {
            const css::Declaration& declaration = rule.declarations[i];
            text += (i ? " | " : " ") + declaration.property + ": " + declaration.value + (declaration.important ? " !important" : "");
        }
        text += " }";
    }
    return text;
}

TEST(CssParse, turnsSheetsIntoRulesOfBaseSelectorsStatesAndDeclarations)
{
    // The rows fix some rules that are easy to break. Negation does not toggle: a state anywhere
    // inside :not() counts as negated, so b:not(:not(:focus)) gives -focus, and 32 nested
    // negations, an even number, still give -hover. Nesting is read to a depth of 32. Beyond it an
    // at-rule is skipped with its whole block while the rule after it still applies, but a
    // negation is only dropped from its selector, which then stays as a plain "a".
    const struct
    {
        const char* name;
        std::string css;
        // The expected dump; empty when the sheet yields no rule at all.
        std::string rules;
    } rows[] = {
        {"each selector keeps its own states", "a, b:hover { color: red !important; }", "a | b +hover { color: red !important }"},
        {"important in any case", "p { color: red !IMPORTANT }", "p { color: red !important }"},
        {"important without blanks", "p { color:red!important }", "p { color: red !important }"},
        {"a broken important is value", "p { content: x! important }", "p { content: x! important }"},
        {"custom property loses its dashes", "p { --image-source: url(a.png); }", "p { image-source: url(a.png) }"},
        {"names lower-cased, selector and value not", "P { COLOR: Red }", "P { color: Red }"},
        {"block at-rule applies in place", "@media screen { p { color: red } } q { }", "p { color: red }\nq { }"},
        {"statement at-rule dropped", "@import url(x.css); p { }", "p { }"},
        {"font-face holds no rule", "@font-face { font-family: x }", ""},
        {"no selector", "{ color: red }", ""},
        {"only empty selectors", " , { color: red }", ""},
        {"declarations without a name or colon dropped", "p { a; b: c; : d; e: f }", "p { b: c | e: f }"},
        {"brace in quotes", "p { content: '}'; color: red } q { }", "p { content: '}' | color: red }\nq { }"},
        {"semicolon in quotes", "p { font-family: 'a;b'; margin: 0 }", "p { font-family: 'a;b' | margin: 0 }"},
        {"stray closer in a value", "p { a: x); b: c }", "p { a: x) | b: c }"},
        {"bare double dash names nothing", "p { --: x; y: z }", "p { y: z }"},
        {"semicolon in brackets", "p { background: url(a;b) [c;d] {e;f}; margin: 0 }",
            "p { background: url(a;b) [c;d] {e;f} | margin: 0 }"},
        {"negated state", "a:not(:hover) { }", "a -hover { }"},
        {"logical form of structure kept", "a:not(.x) { }", "a:not(.x) { }"},
        {"nth form kept with its argument", "li:nth-child(2n+1):hover { }", "li:nth-child(2n+1) +hover { }"},
        {"nothing left is universal", ":hover { }", "* +hover { }"},
        {"state names in any case", "a:HOVER { }", "a +hover { }"},
        {"non-structural pseudo-class dropped", "a:link, b:FIRST-CHILD { }", "a | b:first-child { }"},
        {"states through is, where and nested negation",
            "a:is(:hover, :focus), b:not(:not(:focus)), c:where(:active), d:not(:is(:checked)) { }",
            "a +hover +focus | b -focus | c +active | d -checked { }"},
        {"logical argument reduced", "div:is(:hover, .a) { }", "div:is(.a) +hover { }"},
        {"logical argument reduced away", "div:has(:focus) { }", "div +focus { }"},
        {"commas inside nested arguments", "p:is(:not(.a, .b), .c:hover) { }", "p:is(:not(.a,.b),.c) +hover { }"},
        {"comma in an attribute test", "[title='a,b'] { }", "[title='a,b'] { }"},
        {"comments and an unterminated one", "/* x */ p { } /* y", "p { }"},
        {"unterminated block", "p { color: red", "p { color: red }"},
        {"text without a block ends the sheet", "p { } @charset x", "p { }"},
        {"stray brace joins the next selector", "p { x: y } } q { }", "p { x: y }\n} q { }"},
        // A comment marker in a string is text, no widget stands for a pseudo-element, and nesting is bounded.
        {"comment marker in a string", "p { content: \"/*\"; color: red } q { }", "p { content: \"/*\" | color: red }\nq { }"},
        {"pseudo-element selector dropped", "p::before, q { }", "q { }"},
        {"rule of pseudo-elements dropped", "p::after { color: red } q { }", "q { }"},
        {"double colon in a string is no pseudo-element", "[title='a::b'] { }", "[title='a::b'] { }"},
        {"32 nested at-rules apply", repeated("@media a { ", 32) + "p { }" + repeated("}", 32) + " q { }", "p { }\nq { }"},
        {"33 nested at-rules are skipped", repeated("@media a { ", 33) + "p { }" + repeated("}", 33) + " q { }", "q { }"},
        {"40 nested at-rules are skipped", repeated("@media a { ", 40) + "p { }" + repeated("}", 40) + " q { }", "q { }"},
        {"32 nested negations are read", "a" + repeated(":not(", 32) + ".x:hover" + repeated(")", 32) + " { }",
            "a" + repeated(":not(", 32) + ".x" + repeated(")", 32) + " -hover { }"},
        {"deeper negations are dropped", "a" + repeated(":not(", 33) + ".x:hover" + repeated(")", 33) + " { }", "a { }"},
        {"10,000 nested negations", "a" + repeated(":not(", 10000) + ":hover" + repeated(")", 10000) + ", b { color: red }",
            "a | b { color: red }"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The 10,000-fold negation also runs here, so handling of nested input must not use stack
        // for each level without a bound.
        EXPECT_EQ(dump(css::parse(row.css)), row.rules);
    }
}

// Rules view lists that a sheet shares with its copies, so that a copy or a
// moved sheet reads its rules after the sheet it came from is gone.
TEST(CssParse, copiedAndMovedSheetsOutliveTheirSource)
{
    const std::string text = "ul.menu > li.entry:hover, b { background-image: url(very/long/path.png) } p { top: 0 }";
    const std::string expected = "ul.menu > li.entry +hover | b { background-image: url(very/long/path.png) }\np { top: 0 }";
    // Held by pointer so that the source can be destroyed in the middle of the test while its copy
    // and the moved sheet live on.
    auto source = std::make_unique<css::StyleSheet>(css::parse(text));
    const css::StyleSheet copy = *source;
    // Moved from only after the copy is taken, since the source's content is not to be relied on
    // afterwards.
    css::StyleSheet moved = std::move(*source);
    // From here on the rules can be read only if the two remaining sheets keep the shared lists
    // alive themselves.
    source.reset();
    EXPECT_EQ(dump(copy), expected);
    EXPECT_EQ(dump(moved), expected);
    // Assigning over one sheet lets go of its share of the lists, which must not take them from
    // the copy.
    moved = css::parse("q { }");
    EXPECT_EQ(dump(copy), expected);
}

TEST(CssSplitBlocks, keepsSelectorTextAndAtRuleText)
{
    using css::detail::RawBlock;
    // The first text is filled for an ordinary rule and the last for an at-rule, with the flag
    // telling them apart. The at-rule's inside stays one raw string, so p{} is no entry of its
    // own.
    const std::vector<RawBlock> expected = {
        {"", " p{} ", true, "@media screen"},
        {"a:hover  ", " x: y ", false, ""},
    };
    // Blanks before a block's text are dropped. Those between the text and its brace go for the
    // at-rule but stay for the selector, so "a:hover  " keeps two.
    EXPECT_EQ(css::detail::splitBlocks("  @media screen  { p{} }  a:hover  { x: y }"), expected);
}

}
