/*
 * Compares the text written for hand-built node trees with exact expected texts: single values,
 * flags, lists, nested blocks and whole documents. The last test also parses its own output again,
 * to show that a value survives saving and loading.
 */
#include "zbmltestutil.h"

#include <framework/resources/zbmlemitter.h>

#include <gtest/gtest.h>

using zbmltest::describeTree;
using zbmltest::parse;
using zbmltest::Values;

namespace {

// The value is given as a document would hold it, so a quoted text comes with its quotes and
// escapes.
ZBMLNodePtr textNode(const std::string& tag, const std::string& value)
{
    ZBMLNodePtr node = ZBMLNode::create(tag);
    node->setValue(value);
    return node;
}

struct EmitCase
{
    const char* name;
    const char* value;
    const char* emitted;
};

TEST(ZBMLEmitter, WritesOneNodeAtDepthZero)
{
    // The mark after the bar records the line feeds at the end: "|-" for none, "|" for one and
    // "|+" for more. Every line of a block is indented, the empty ones too.
    const EmitCase cases[] = {
        {"a plain value", "a b", "t: a b"},
        {"a quoted value loses quotes and escapes", "\"x\\ty\\\"\"", "t: x\ty\""},
        {"lines without a final line feed", "a\nb", "t: |-\n  a\n  b"},
        {"one final line feed", "a\nb\n", "t: |\n  a\n  b"},
        {"two final line feeds", "a\n\n", "t: |+\n  a\n  "},
        {"an empty line inside", "a\n\nb", "t: |-\n  a\n  \n  b"},
        {"escaped line feeds become a block", "\"a\\nb\"", "t: |-\n  a\n  b"},
        {"nothing is quoted", "  ~", "t:   ~"},
    };
    for (const EmitCase& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(textNode("t", row.value)->emit(), row.emitted);
    }
}

TEST(ZBMLEmitter, WritesTagsFlagsAndChildren)
{
    ZBMLNodePtr root = ZBMLNode::create("root");
    root->addChild(ZBMLNode::create("plain"));
    root->addChild(ZBMLNode::create("unique", true));
    ZBMLNodePtr null = ZBMLNode::create("gone");
    null->setNull(true);
    root->addChild(null);
    // Children without a tag are written as list entries, "- x" with a value and a bare "-"
    // without.
    ZBMLNodePtr list = ZBMLNode::create("list", true);
    list->addValueChild("", "x");
    list->addChild(ZBMLNode::create());
    ZBMLNodePtr nested = textNode("deep", "a\nb");
    nested->addChild(textNode("leaf", "1"));
    list->addChild(nested);
    root->addChild(list);

    EXPECT_EQ(root->emit(),
        "root\n"
        "  plain\n"
        "  unique:\n"
        "  gone: ~\n"
        "  list:\n"
        "    - x\n"
        "    -\n"
        "    deep: |-\n"
        "      a\n"
        "      b\n"
        "      leaf: 1");
    // Depth -1 leaves out the root's own line and moves its children to the first column.
    EXPECT_EQ(emitNode(*root, -1), "plain\nunique:\ngone: ~\nlist:\n  - x\n  -\n  deep: |-\n    a\n    b\n    leaf: 1");
}

TEST(ZBMLEmitter, DocumentEndsWithALineFeed)
{
    EXPECT_EQ(ZBMLDocument::create()->emit(), "\n");
    EXPECT_EQ(parse("a: 1\nb\n  c: 2")->emit(), "a: 1\nb\n  c: 2\n");
}

// A value that ends in blank lines, saved as the last key of a document,
// keeps its length over repeated saves and loads.
TEST(ZBMLEmitter, KeepBlockSurvivesRepeatedRoundTrips)
{
    ZBMLDocumentPtr document = ZBMLDocument::create();
    document->addChild(textNode("notes", "\"first\\n\\n\\n\""));
    std::string text = document->emit();
    // Each round parses the text the round before wrote, so a gain or loss of one line feed shows.
    for (int i = 0; i < 3; ++i) {
        document = parse(text);
        EXPECT_EQ(document->at("notes")->value(), "first\n\n\n");
        text = document->emit();
    }
}

}
