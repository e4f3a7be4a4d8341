/*
 * Feeds short texts to the parser and compares what comes out (trees, values, source names, log
 * lines or exception messages) with what is expected. Much of it is table driven: a loop runs the
 * rows under SCOPED_TRACE, and describeTree flattens a tree into strings that can be compared as a
 * list. One table serves both the plain parse and a round trip through the emitter, and a helper
 * runs one text in both substitution modes so that the outcomes can be matched field by field.
 * Other tests let the document go and keep using nodes taken from it, which checks who holds the
 * parsed memory. Tests that change the level of the shared logger save it first and put it back at
 * the end.
 */
#include "zbmltestutil.h"

#include <support/logcapture.h>

#include <framework/core/logger.h>
#include <framework/resources/zbmlexception.h>
#include <framework/resources/zbmlparser.h>

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <sstream>
#include <thread>

using zbmltest::describeTree;
using zbmltest::parse;
using zbmltest::Values;
using Lines = std::vector<std::string>;

namespace {

// A text and the tree it must give, one string per node, indented by two spaces per level. A colon
// after the tag marks a unique node, = starts a value, ~ stands for null and - for a list item. So
// "c:" is unique without a value, "b" is a plain tag, and "  -: =k: v" is an item that took the
// whole text "k: v" as its value.
struct TreeCase
{
    // Only labels a failing row; it takes no part in the comparison.
    const char* name;
    const char* text;
    Lines tree; // raw values; see describeTree
};

// Shared by the parse table and the round trip through the emitter.
const TreeCase kTreeCases[] = {
    {"tags, values and unique flags", "a: 1\nb\nc:\nd e: f g", {"a: =1", "b", "c:", "d e: =f g"}},
    {"only the first colon separates", "tag: a: b", {"tag: =a: b"}},
    {"values and tags are trimmed", "a  :    x  \t", {"a: =x"}},
    {"nesting by two spaces", "a\n  b: 1\n  c\n    d: 2\n  e\nf: 3", {"a", "  b: =1", "  c", "    d: =2", "  e", "f: =3"}},
    {"a shallower line climbs several levels", "a\n  b\n    c\n      d\ne", {"a", "  b", "    c", "      d", "e"}},
    {"deep levels", "a\n  b\n    c\n      d\n        e: 1\n          f\n            g: 2\n                 \n              h: 3\n        i",
        {"a", "  b", "    c", "      d", "        e: =1", "          f", "            g: =2", "              h: =3", "        i"}},
    {"children after an inline list", "l: [a, b]\n  c: 1\n  c: 2\n  - d", {"l:", "  - =a", "  - =b", "  c: =2", "  - =d"}},
    {"a replaced child is replaced again", "c\nx\nc\nc: 2\nc\ny\nc: 3", {"c: =3", "x", "y"}},
    {"list items", "l\n  - x\n  -y\n  -\n  - k: v\n  -a:b", {"l", "  - =x", "  - =y", "  -", "  -: =k: v", "  -: =a:b"}},
    {"comments and blank lines", "// top\n# hash\na\n\n\t\n     \n  // inner\n  b\n", {"a", "  b"}},
    {"a comment keeps the previous node", "a\n// between\n  b", {"a", "  b"}},
    {"text after a value is no comment", "a: 1 // two", {"a: =1 // two"}},
    {"carriage returns are trimmed", "a: 1\r\nb\r\n  c: 2\r\n", {"a: =1", "b", "  c: =2"}},
    {"a later unique line replaces an earlier one", "a: 1\nb: 2\na: 3", {"a: =3", "b: =2"}},
    {"plain repeated tags are kept", "x\nx", {"x", "x"}},
    // The replacement happens before the new node has children of its own.
    {"a later unique subtree replaces an earlier one", "w:\n  a: 1\n  b: 2\nw:\n  b: 3\n  c: 4", {"w:", "  b: =3", "  c: =4"}},
    {"repeated inline lists fold", "l: [1, 2]\nl: [3]", {"l:", "  - =1", "  - =2", "  - =3"}},
    {"repeated inline lists fold under later siblings", "l: [1]\nm: x\nl: [2]\nl: [3]", {"l:", "  - =1", "  - =2", "  - =3", "m: =x"}},
    {"a unique line replaces plain ones at the first one's place", "c\na: 1\nc\nc: 2\nb", {"c: =2", "a: =1", "b"}},
    {"null values", "a: 1\na: ~\nb: ~", {"a: ~", "b: ~"}},
    {"inline lists", "l: [a, b ,c]\ne: []\nblank: [ ]\ngap: [a,,b]\nempty: [a, , b]",
        {"l:", "  - =a", "  - =b", "  - =c", "e:", "blank:", "  -", "gap:", "  - =a", "  - =b", "empty:", "  - =a", "  -", "  - =b"}},
    {"brackets not at both ends stay text", "a: [x\nb: x]", {"a: =[x", "b: =x]"}},
    {"quotes and escapes are stored as written", "q: \"a\\\"b\"\ns: 'x'", {"q: =\"a\\\"b\"", "s: ='x'"}},
    {"web address ending with a colon", "http://example.org/a:", {"http://example.org/a:"}},
    {"web address with a value", "https://example.org/x: text: more", {"https://example.org/x: =text: more"}},
    {"web address with a tab separator", "http://h:8080/p:\tv", {"http://h:8080/p: =v"}},
    {"web address with a port and no value", "http://h:8080/p", {"http://h:8080/p"}},
    {"block keeps one final line feed", "t: |\n  a\n\n  b\n\nn: 1", {"t: =a\\n\\nb\\n", "n: =1"}},
    {"block strips final line feeds", "t: |-\n  a\n\n  b\n\nn: 1", {"t: =a\\n\\nb", "n: =1"}},
    {"block keeps every line feed", "t: |+\n  a\n\n  b\n\nn: 1", {"t: =a\\n\\nb\\n\\n", "n: =1"}},
    {"block keeps deeper indentation and tabs", "p\n  t: |\n       x\n    \ty\n   \n    z\nq", {"p", "  t: =   x\\n\\ty\\n\\nz\\n", "q"}},
    {"block with nothing in it", "t: |\nn", {"t: =\\n", "n"}},
    {"block ends with the text", "t: |-\n  a\n  b", {"t: =a\\nb"}},
    // NOTE: the line feed that ends the text starts no further line, so a
    // "|+" block at the end of a saved document keeps its length.
    {"keep block at the end of the text", "t: |+\n  a\n\n", {"t: =a\\n\\n"}},
    {"block collecting a null", "t: |-\n  ~\nu: 1", {"t: ~", "u: =1"}},
    {"block collecting a list", "t: |-\n  [x, y]", {"t:", "  - =x", "  - =y"}},
    {"a child of a block node", "t: |\n  a\nt2\n  c", {"t: =a\\n", "t2", "  c"}},
    {"variables are substituted", "&v: 5\na: $v\nb: $&v\nc: x $v", {"&v: =5", "a: =5", "b: =5", "c: =x $v"}},
};

// The rows also fix what happens to repeated tags. A unique line replaces the earlier nodes of its
// tag and takes the place of the first, while plain ones pile up: in "c, a: 1, c, c: 2, b" the two
// plain c nodes stand side by side until "c: 2" replaces both, leaving c: =2, a: =1, b. Repeated
// inline lists differ, as they append their items to the first list.
TEST(ZBMLParser, ParsesTextsIntoTrees)
{
    for (const TreeCase& row : kTreeCases) {
        SCOPED_TRACE(row.name);
        // Line feeds inside a value appear as \n in the description, so the three block endings
        // can be told apart. The same lines a, blank, b, blank give a\n\nb\n after |, a\n\nb after
        // |- and a\n\nb\n\n after |+.
        EXPECT_EQ(describeTree(*parse(row.text)), row.tree);
    }
}

// Variables are already substituted when the tree reaches the emitter: for "&v: 5" and "a: $v" it
// gets a node a that holds 5, and the second parse must find 5 there again.
TEST(ZBMLParser, EmittedTextParsesToTheSameTree)
{
    for (const TreeCase& row : kTreeCases) {
        SCOPED_TRACE(row.name);
        ZBMLDocumentPtr original = parse(row.text);
        const std::string emitted = original->emit();
        // Adds the emitted text to the trace, because a failure here can't be understood from the
        // original text alone.
        SCOPED_TRACE("emitted:\n" + emitted);
        // Both sides are described with Values::Text and not with the raw values used in the
        // table, so what has to survive is the text a value stands for, not the way it was
        // written.
        EXPECT_EQ(describeTree(*parse(emitted), Values::Text), describeTree(*original, Values::Text));
    }
}

TEST(ZBMLParser, NodesCarryTheirSourceLine)
{
    ZBMLDocumentPtr document = ZBMLDocument::parseString("a\n\n  b: |\n    x\n    y\nc", "/ui/w.zbui", {});
    // The document itself has the bare name; only its nodes add a line number.
    EXPECT_EQ(document->source(), "/ui/w.zbui");
    EXPECT_EQ(document->at("a")->source(), "/ui/w.zbui:1");
    EXPECT_EQ(document->at("a")->at("b")->source(), "/ui/w.zbui:3");
    EXPECT_EQ(document->at("c")->source(), "/ui/w.zbui:6");
}

TEST(ZBMLParser, NodesOutliveTheirDocument)
{
    ZBMLNodePtr style;
    {
        ZBMLDocumentPtr document = parse("Button\n  size: 10 20\n  icon: [a, b]\nLabel\n  text: hi");
        // From here on this pointer is the only thing held from the parse, since the document
        // pointer ends with the block.
        style = document->at("Button");
    }
    EXPECT_EQ(style->at("size")->value(), "10 20");
    EXPECT_EQ(style->at("icon")->children().size(), 2u);
    ZBMLNodePtr copy = style->clone();
    // Drops the original before the copy is read, so the clone has to stand without the node it
    // was made from.
    style = nullptr;
    EXPECT_EQ(copy->at("size")->source(), "doc.zbml:2");

    // The last node may go on another thread than the one that parsed it.
    std::thread([node = std::move(copy)]() mutable { node = nullptr; }).join();
}

// A parsed node views its texts in the memory of its document; whatever is
// done to it after the parse (new texts, a list that grows, children handed
// to a node made elsewhere, copies) lasts after the document is gone.
TEST(ZBMLParser, ParsedNodesChangedAfterTheParseLastWithoutTheirDocument)
{
    ZBMLNodePtr panel;
    ZBMLNodePtr copy;
    // Made on its own and not by a parse, so it has no tie to the document's memory until it
    // merges a node from there.
    const ZBMLNodePtr taker = ZBMLNode::create("taker");
    {
        const ZBMLDocumentPtr document = parse("Panel\n  id: p1\n  text: |\n    two\n    lines\nOther\n  a: 1\n  b: 2");
        panel = document->at("Panel");
        // The new tag is cut from the old one: "Panel" without its first character gives "anel".
        panel->setTag(panel->tag().substr(1));
        panel->at("id")->setValue(std::string(panel->at("id")->value()) + "-renamed");
        // Twenty more children on top of the parsed id and text make the 22 counted below, so the
        // child list has to grow well past its parsed size.
        for (int i = 0; i < 20; ++i)
            panel->addValueChild(fmt::format("extra{}", i), "x");
        copy = panel->clone();
        taker->merge(document->at("Other"));
    }
    EXPECT_EQ(panel->tag(), "anel");
    EXPECT_EQ(panel->at("id")->value(), "p1-renamed");
    EXPECT_EQ(panel->at("text")->value(), "two\nlines\n");
    EXPECT_EQ(panel->childList().size(), 22u);
    // Only the clone is left after this, so the checks on it can't be met by memory that the first
    // node kept alive.
    panel = nullptr;
    // describeTree lists the children and not the node it is given, so the first string is the id,
    // without indentation.
    EXPECT_EQ(describeTree(*copy).front(), "id: =p1-renamed");
    EXPECT_EQ(copy->at("text")->source(), "doc.zbml:3");
    EXPECT_EQ(taker->tag(), "Other");
    EXPECT_EQ(taker->source(), "doc.zbml:6");
    EXPECT_EQ(describeTree(*taker), (Lines{"a: =1", "b: =2"}));
}

// Values substituted while the text was read, and the definitions they came
// from, live in the document's memory too: they outlive it, as its nodes do.
TEST(ZBMLParser, SubstitutedValuesAndDefinitionsLastWithoutTheirDocument)
{
    ZBMLNodePtr definition;
    ZBMLNodePtr panel;
    {
        // The quotes belong to the definition as written: its own value stays 'red' with quotes,
        // while the places that refer to it receive red without them.
        const ZBMLDocumentPtr document = parse("&c: 'red'\nPanel\n  colour: $c\n  list: [$c, b]");
        definition = document->at("&c");
        panel = document->at("Panel");
    }
    EXPECT_TRUE(definition->isUnique());
    EXPECT_EQ(definition->value(), "'red'");
    EXPECT_EQ(describeTree(*panel), (Lines{"colour: =red", "list:", "  - =red", "  - =b"}));
    // Changing one substituted value must leave the other alone: colour turns blue, but the list
    // item that came from the same definition stays red.
    panel->at("colour")->setValue("blue");
    definition = nullptr;
    EXPECT_EQ(describeTree(*panel->clone()), (Lines{"colour: =blue", "list:", "  - =red", "  - =b"}));
}

// A parsed node reads the document's name from the memory it lives in,
// which lasts as long as the last node made there; a node that takes the
// name over holds a share of its own.
TEST(ZBMLParser, SourceNamesLastAsLongAsTheirNodes)
{
    ZBMLNodePtr kept;
    // Outlives both the document and the other kept node, so its source name is read when nothing
    // else from the parse is held.
    const ZBMLNodePtr merged = ZBMLNode::create();
    {
        std::string text;
        for (int i = 0; i < 3000; ++i)
            text += fmt::format("n{}: {}\n", i, i);
        const ZBMLDocumentPtr document = ZBMLDocument::parseString(text, "/big.zbml", {});
        kept = document->at("n2500");
        merged->merge(document->at("n7"));
    }
    EXPECT_EQ(kept->source(), "/big.zbml:2501");
    kept = nullptr;
    EXPECT_EQ(merged->source(), "/big.zbml:8");
}

TEST(ZBMLParser, EmptyTextGivesEmptyDocument)
{
    std::istringstream in("");
    // An empty stream is valid input and no error: the result is a document without children that
    // still carries its name.
    ZBMLDocumentPtr document = ZBMLDocument::parse(in, "empty.zbml", {});
    EXPECT_TRUE(document->childList().empty());
    EXPECT_EQ(document->source(), "empty.zbml");
}

TEST(ZBMLParser, StreamThatCannotBeReadFails)
{
    std::istringstream in("a: 1");
    // The stream holds text, but with eofbit set beforehand a read from it fails. The parser has
    // to report that and not take it for an empty document.
    in.setstate(std::ios::eofbit);
    try {
        ZBMLDocument::parse(in, "/f.zbml", {});
        FAIL() << "no exception";
    } catch (const ZBMLException& e) {
        // The failure concerns the stream as a whole, so the message names the source but no line.
        EXPECT_STREQ(e.what(), "ZBML error in '/f.zbml': cannot read from input stream");
    }
}

// A malformed text and the full message it must raise. The message includes the line number, so
// each row also checks that lines are counted correctly.
struct ErrorCase
{
    const char* name;
    const char* text;
    const char* message;
};

TEST(ZBMLParser, MalformedTextsFailAtTheirLine)
{
    const ErrorCase cases[] = {
        {"tab indentation", "a\n\tb", "ZBML error in 'doc.zbml' at line 2: indentation with tabs are not allowed"},
        {"tab after spaces", "a\n  \tb", "ZBML error in 'doc.zbml' at line 2: indentation with tabs are not allowed"},
        {"odd indentation", "a\n  b\n   c", "ZBML error in 'doc.zbml' at line 3: must indent every 2 spaces"},
        {"comments are checked too", "a\n // c", "ZBML error in 'doc.zbml' at line 2: must indent every 2 spaces"},
        {"a jump of two levels", "a\n\n    b",
            "ZBML error in 'doc.zbml' at line 3: invalid indentation depth, are you indenting correctly?"},
        {"an indented first node", "// head\n  top: 1",
            "ZBML error in 'doc.zbml' at line 2: orphaned node detected (indentation error?): 'top'"},
        {"an indented first list item", "  - x", "ZBML error in 'doc.zbml' at line 1: orphaned node detected (indentation error?): ''"},
        {"an orphan with a block names its own line", "  t: |\n    a\nb",
            "ZBML error in 'doc.zbml' at line 1: orphaned node detected (indentation error?): 't'"},
        {"a block line between the levels", "p\n  t: |\n    x\n   y", "ZBML error in 'doc.zbml' at line 4: must indent every 2 spaces"},
        {"a tab at the block's own level", "t: |\n  x\n\ty", "ZBML error in 'doc.zbml' at line 3: indentation with tabs are not allowed"},
        {"a truncated indentation", "w:\n  a: 1\n  b:\n     c", "ZBML error in 'doc.zbml' at line 4: must indent every 2 spaces"},
        {"a deep odd indentation", "a\n  b\n    c\n      d\n         element: 1", "ZBML error in 'doc.zbml' at line 5: must indent every 2 spaces"},
        {"a deep tab", "a\n  b\n    c\n      d\n          \telement", "ZBML error in 'doc.zbml' at line 5: indentation with tabs are not allowed"},
    };
    for (const ErrorCase& row : cases) {
        SCOPED_TRACE(row.name);
        try {
            parse(row.text);
            // ADD_FAILURE records the failure without leaving the test, so the remaining rows
            // still run.
            ADD_FAILURE() << "parsed without error";
        } catch (const ZBMLException& e) {
            EXPECT_STREQ(e.what(), row.message);
        }
    }
}

TEST(ZBMLParser, UnclosedValuesAreText)
{
    // A quote or bracket that is never closed is kept as part of the value and raises no error.
    // The last line opens a block at the very end of the text, which gives a value of a single
    // line feed.
    EXPECT_EQ(describeTree(*parse("a: \"open\nb: [x, y\nc: |")), (Lines{"a: =\"open", "b: =[x, y", "c: =\\n"}));
}

// Adds the expected log to a text and its tree, because a reference that can't be resolved is
// logged and left as it stands; it does not throw.
struct VariableCase
{
    const char* name;
    const char* text;
    Lines tree;
    // The complete log in order, with the level in front of the message; an empty list means that
    // nothing may be logged.
    Lines log;
};

TEST(ZBMLParser, VariablesResolveInScope)
{
    // Definitions are resolved in order as they come. In the cycle row, "&x: $y" finds no y yet
    // and logs it; "&y: $x" follows x to $y, still unknown, and logs y again; by "v: $x" both
    // exist, so the walk x, y, x is reported as circular. In the row out of order, $b is unknown
    // to &a at first, yet "x: $a" later goes from a to $b to 5.
    const VariableCase cases[] = {
        {"a chain defined out of order", "&a: $b\n&b: 5\nx: $a", {"&a: =$b", "&b: =5", "x: =5"}, {"ERROR: Undefined ZBML variable: b"}},
        {"a cycle keeps the reference", "&x: $y\n&y: $x\nv: $x", {"&x: =$y", "&y: =$x", "v: =$x"},
            {"ERROR: Undefined ZBML variable: y", "ERROR: Undefined ZBML variable: y", "ERROR: Circular ZBML variable reference: x"}},
        {"a self reference", "&s: $s\nv: $s", {"&s: =$s", "v: =$s"},
            {"ERROR: Undefined ZBML variable: s", "ERROR: Circular ZBML variable reference: s"}},
        {"an undefined reference keeps its text", "v: $nope", {"v: =$nope"}, {"ERROR: Undefined ZBML variable: nope"}},
        {"a nested definition shadows for its subtree only", "&c: outer\nn\n  &c: inner\n  v: $c\n  d\n    v: $c\nm\n  v: $c",
            {"&c: =outer", "n", "  &c: =inner", "  v: =inner", "  d", "    v: =inner", "m", "  v: =outer"}, {}},
        {"a definition counts for the siblings before it", "v: $late\n&late: 1", {"v: =1", "&late: =1"}, {}},
        {"a redefinition at the top warns and wins", "&a: 1\n& a: 2\nx: $a", {"&a: =1", "& a: =2", "x: =2"},
            {"WARNING: Overriding global ZBML variable: a"}},
        {"quotes of definitions and substitutions are removed", "&q: 'hi'\n&d: \"$q\"\nx: $q\ny: 'hi'\nz: $d",
            {"&q: ='hi'", "&d: =\"$q\"", "x: =hi", "y: ='hi'", "z: =hi"}, {}},
        {"a definition without a name", "&: 1", {"&: =1"}, {"ERROR: Malformed ZBML variable: &"}},
        {"an empty reference is plain text", "v: $\nw: $&", {"v: =$", "w: =$&"}, {}},
        {"list items and definitions in lists", "&i: 9\nl\n  - $i\n  - $&i", {"&i: =9", "l", "  - =9", "  - =9"}, {}},
        {"null nodes are skipped", "&n: ~\nv: $n", {"&n: ~", "v: =$n"}, {"ERROR: Undefined ZBML variable: n"}},
        {"a definition in a list item's subtree stays in it", "&k: top\nl\n  -\n    &k: item\n    v: $k\n  - $k",
            {"&k: =top", "l", "  -", "    &k: =item", "    v: =item", "  - =top"}, {}},
    };
    for (const VariableCase& row : cases) {
        SCOPED_TRACE(row.name);
        // One capture per row, started before the parse, so that a row sees its own messages and
        // none from the row before.
        LogCapture log;
        ZBMLDocumentPtr document = parse(row.text);
        EXPECT_EQ(describeTree(*document), row.tree);
        EXPECT_EQ(log.lines(), row.log);
    }
}

// What one parse made of a text: the tree, the document's variables, the
// log, or the error it threw.
struct ParseOutcome
{
    Lines tree;
    std::map<std::string, std::string> variables;
    Lines log;
    // Stays empty when the parse succeeds; when it throws, the tree and the variables stay empty
    // instead.
    std::string error;
};

// Runs one parse in the given mode and records everything that can be observed, so that two modes
// can be compared without either one ending the test by an exception.
ParseOutcome parseWith(std::string_view text, ZBMLParser::Substitution substitution)
{
    // Covers a global that refers to another: $link leads to $g and from there to 7.
    const ZBMLVariables globals = {{"g", "7"}, {"link", "$g"}};
    ParseOutcome outcome;
    LogCapture log;
    try {
        // Sets up the document by hand because the substitution mode is handed to the ZBMLParser
        // constructor. The source is set before the parse so that error messages can name it.
        const ZBMLDocumentPtr document = ZBMLDocument::create();
        document->setSource("doc.zbml");
        ZBMLParser(document, text, globals, substitution).parse();
        outcome.tree = describeTree(*document);
        outcome.variables.insert(document->globalVariables().begin(), document->globalVariables().end());
    } catch (const ZBMLException& error) {
        outcome.error = error.what();
    }
    // Taken after the try block, so messages logged before an exception are recorded as well.
    outcome.log = log.lines();
    return outcome;
}

// Variables are substituted while the text is read, betting that no
// definition comes after a reference it changes; where the bet could lose,
// the text is read again and substituted after. Either way the tree is the
// one the substitution after reading gives.
TEST(ZBMLParser, SubstitutionWhileReadingGivesTheTreeOfTheSubstitutionAfter)
{
    // No expected trees are written down here; the mode that substitutes after reading serves as
    // the reference. The texts place definitions before, between and after the references they
    // affect: in "x: $a, &a: 1, y: $a" the first line is read before a is known, yet x must end up
    // the same as in the other mode.
    const struct
    {
        const char* name;
        const char* text;
    } cases[] = {
        {"definitions first", "&a: 1\n&b: $a\n&c: 2\nx: $b\ny: $c\nn\n  &a: 3\n  &d: $a\n  v: $d\nw: $a"},
        {"a definition after a reference at its level", "x: $a\n&a: 1\ny: $a"},
        {"a definition after a reference deeper down", "n\n  m\n    v: $c\n&c: 2"},
        {"a deeper definition after a deeper reference", "&d: top\nn\n  v: $d\n  &d: deep"},
        {"a definition after a definition that used an outer one", "&o: 1\nn\n  &a: $o\n  &o: 2\n  v: $a"},
        {"a redefinition at the same level", "&a: 1\nx: $a\n&a: 2"},
        {"a redefinition with nothing between", "n\n  &a: 1\n  &a: 2\n  v: $a"},
        {"a later definition of an unused name", "&a: 1\nx: $a\n&b: 2"},
        {"a global shadowed after its use", "v: $g\n&g: 8\nw: $link"},
        {"a chain through the globals", "&x: $link\nv: $x"},
        {"undefined names", "n\n  v: $missing\n  &m: 1"},
        {"a cycle", "&x: $y\n&y: $x\nv: $x"},
        {"a definition without a name", "&: 1\nv: $g"},
        {"a null node's subtree is left alone", "&a: 1\nn: ~\n  v: $a\n  &b: 2\n  w: $b\nm\n  v: $a"},
        {"a null definition replaces one", "&a: 1\nn\n  &a: 2\n  &a: ~\n  v: $a"},
        {"tag-only definitions of one name", "&a\n&a\nx: $a\n&a: 3"},
        {"one name twice at the top", "&a: 1\n& a: 2\nx: $a"},
        {"a block that is a reference", "&a: 1\nb: |\n  $a\nc: |-\n  x $a"},
        {"a definition that is a list", "&l: [x, $g]\nv: $l"},
        {"a definition under a list after its items", "&a: x\nl: [$a, b]\n  &a: y\n  v: $a"},
        {"a list replacing a node with children", "n:\n  &a: 1\n  v: $a\nn: [$a, b]"},
        {"lists replacing lists", "l: [$g]\nm: $g\nl: [$link]"},
        {"quotes", "&q: 'hi'\n&d: \"$q\"\nx: $q\nz: $d"},
        {"list items with a subtree", "&k: top\nl\n  -\n    &k: item\n    v: $k\n  - $k"},
        {"an error after a late definition", "v: $late\n&late: 1\n   odd"},
        {"an error before any variable", "a\n   odd\n&x: 1"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const ParseOutcome whileReading = parseWith(row.text, ZBMLParser::Substitution::WhileReading);
        const ParseOutcome afterReading = parseWith(row.text, ZBMLParser::Substitution::AfterReading);
        EXPECT_EQ(whileReading.tree, afterReading.tree);
        EXPECT_EQ(whileReading.variables, afterReading.variables);
        // The log has to match line for line, so a text that is read twice must not report its
        // messages twice.
        EXPECT_EQ(whileReading.log, afterReading.log);
        EXPECT_EQ(whileReading.error, afterReading.error);
    }
}

// The text read again starts a document of its own: nothing of the first
// reading is left in it, and its nodes still know their lines.
TEST(ZBMLParser, TextReadAgainStartsFromAnEmptyDocument)
{
    const ZBMLDocumentPtr document = parse("a: $late\nn\n  b: 1\n&late: 2");
    EXPECT_EQ(describeTree(*document), (Lines{"a: =2", "n", "  b: =1", "&late: =2"}));
    EXPECT_EQ(document->at("n")->at("b")->source(), "doc.zbml:3");
    EXPECT_EQ(document->globalVariables(), (ZBMLVariables{{"late", "2"}}));
}

// Each reference walked its whole chain, looking each name up among those
// already visited: a document of long chains took cubic time. A chain is
// followed for a bounded number of links.
TEST(ZBMLParser, VariableChainsAreFollowedForABoundedLength)
{
    // Builds a chain of the given number of names, plus a node x that refers to its start. With 3
    // names that is &v0: $v1, &v1: $v2, &v2: end and x: $v0, so x has to pass through all three
    // names to reach "end".
    const auto chainOf = [](int names) {
        std::string text;
        for (int i = 0; i + 1 < names; ++i)
            text += fmt::format("&v{}: $v{}\n", i, i + 1);
        return text + fmt::format("&v{}: end\nx: $v0\n", names - 1);
    };
    const Fw::LogLevel level = g_logger.getLevel();
    // Errors must still get through, because the chain message looked for below is one.
    g_logger.setLevel(Fw::LogError);
    {
        LogCapture log;
        // Exactly at the limit the chain still resolves. Each definition but the last points to a
        // name defined after it, which logs undefined variables along the way, so the log is only
        // searched for the word "chain" and not expected to be empty.
        EXPECT_EQ(parse(chainOf(ZBMLParser::kMaxVariableChain))->at("x")->value(), "end");
        EXPECT_FALSE(log.saw("chain"));
    }
    {
        LogCapture log;
        // One name more and the reference keeps its own text. The expected message spells out 100,
        // so it has to change together with kMaxVariableChain.
        EXPECT_EQ(parse(chainOf(ZBMLParser::kMaxVariableChain + 1))->at("x")->value(), "$v0");
        EXPECT_TRUE(log.saw("ERROR: ZBML variable reference chain longer than 100 links: v0"));
    }
    g_logger.setLevel(level);
}

TEST(ZBMLParser, TopLevelDefinitionsBecomeGlobalVariables)
{
    const ZBMLVariables globals = {{"g", "7"}, {"link", "$g"}};
    // Holds one definition for each outcome: own is plain, ref is stored resolved as 7, bad refers
    // to an unknown name and is left out, and inner is left out because it sits below n. The
    // globals passed in are usable but are not returned as the document's own.
    ZBMLDocumentPtr document = parse("&own: 1\n&ref: $g\n&bad: $nope\nx: $g\ny: $link\nn\n  &inner: 2", globals);
    EXPECT_EQ(document->at("x")->value(), "7");
    EXPECT_EQ(document->at("y")->value(), "7");
    EXPECT_EQ(document->globalVariables(), (ZBMLVariables{{"own", "1"}, {"ref", "7"}}));
    EXPECT_EQ(globals.size(), 2u);

    // A later document sees them when the caller passes them on.
    EXPECT_EQ(parse("v: $ref", document->globalVariables())->at("v")->value(), "7");
    // Globals alone, referenced from the items of an inline list.
    const ZBMLDocumentPtr list = parse("l: [$g, x]", globals);
    EXPECT_EQ(describeTree(*list), (Lines{"l:", "  - =7", "  - =x"}));
}

TEST(ZBMLParser, VariablesCanBeProcessedOnBuiltTrees)
{
    ZBMLNodePtr root = ZBMLNode::create("root");
    ZBMLNodePtr definition = ZBMLNode::create("&colour");
    definition->setValue("red");
    root->addChild(definition);
    root->addValueChild("paint", "$colour");
    // The same substitution can be run on a tree that never was text. It changes the nodes in
    // place, so paint reads red right after the call.
    ZBMLParser::processVariables(root, {}, nullptr);
    EXPECT_EQ(root->at("paint")->value(), "red");
    EXPECT_TRUE(definition->isUnique());
}

// Cuts and corrupts valid texts at random. Whatever comes out, the parser
// either builds a tree or throws ZBMLException; nothing else escapes and
// nothing crashes (the sanitizers watch the memory side).
TEST(ZBMLParser, MangledTextsNeverCrash)
{
    const std::string seeds[] = {
        "a: 1\n  b\n    - x\n    - [p, q]\n  c: |\n    text\n\n    more\n&v: $w\n&w: $v\nd: $v\n",
        "http://h:1/x: y\n-\n- a:b\nt: |+\n  \t\n     deep\nu: ~\n  v: 1\n",
        "w:\n  a: 1\nw:\n  a: 2\n  b:\n    c: [1,,2, ]\n// c\n# c\n",
    };
    // Made up of characters with a meaning in the format, plus two letters, so that edits often
    // hit indentation, lists, blocks, variables or quotes.
    const char alphabet[] = " \t\n:-|+~[],$&/#\"'\\ab";
    // The fixed seed makes each run produce the same texts, so a failing one can be had again.
    std::mt19937 random(20241215);
    const Fw::LogLevel level = g_logger.getLevel();
    g_logger.setLevel(Fw::LogFatal); // the mangled variables log a lot
    int parsed = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text = seeds[round % std::size(seeds)];
        const int edits = 1 + static_cast<int>(random() % 6);
        // A truncation at position 0 or an erase can empty the text. The loop has to stop then,
        // since the next position is taken modulo the size.
        for (int e = 0; e < edits && !text.empty(); ++e) {
            const size_t at = random() % text.size();
            switch (random() % 4) {
            // The array ends with a terminating zero that is no part of the alphabet; the - 1
            // keeps it from being picked.
            case 0: text[at] = alphabet[random() % (sizeof alphabet - 1)]; break;
            case 1: text.insert(at, 1, alphabet[random() % (sizeof alphabet - 1)]); break;
            // Removes 1 to 4 characters; erase stops at the end of the text by itself if fewer are
            // left.
            case 2: text.erase(at, 1 + random() % 4); break;
            default: text.resize(at); break; // a truncated file
            }
        }
        ZBMLDocumentPtr document;
        try {
            document = parse(text);
        } catch (const ZBMLException&) {
            // A rejected text is a valid outcome, but it has no tree to emit and is not counted.
            continue;
        }
        ++parsed;
        // What the emitter writes always parses again.
        try {
            parse(document->emit());
        } catch (const ZBMLException& e) {
            ADD_FAILURE() << e.what() << " for the text:\n" << text;
        }
    }
    g_logger.setLevel(level);
    // If every text were rejected, the check on emitted text would never run and the test would
    // pass without having tested it.
    EXPECT_GT(parsed, 0);
}

}
