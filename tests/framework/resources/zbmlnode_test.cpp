/*
 * Checks the tree node from several sides: how an added child replaces or folds into an earlier
 * one, how null children hide from lookups, how trees are cloned and merged, and how value texts
 * become typed values or fail with an exact message. Small helpers build the trees, and
 * describeTree turns a tree into lines, so that whole trees compare as text. Where two ways of
 * building must agree, random trees from a fixed seed are fed to both.
 */
#include "zbmltestutil.h"

#include <framework/core/color.h>
#include <framework/core/point.h>
#include <framework/core/rect.h>
#include <framework/core/size.h>
#include <framework/resources/zbmlchildadder.h>
#include <framework/resources/zbmlexception.h>
#include <framework/resources/zbmlparser.h>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <variant>

using zbmltest::describeTree;
using Lines = std::vector<std::string>;

namespace {

// Adds the children through addChild, so the replacement rule already applies here: two children
// of one tag collapse if either is unique. The given nodes go into the tree themselves, not as
// copies.
ZBMLNodePtr makeNode(const std::string& tag, bool unique, const std::string& value = {}, const std::vector<ZBMLNodePtr>& children = {})
{
    ZBMLNodePtr node = ZBMLNode::create(tag, unique);
    node->setValue(value);
    for (const ZBMLNodePtr& child : children)
        node->addChild(child);
    return node;
}

// A null node is unique as well, so adding it displaces an earlier child of the same tag.
ZBMLNodePtr makeNull(const std::string& tag)
{
    ZBMLNodePtr node = ZBMLNode::create(tag, true);
    node->setNull(true);
    return node;
}

// The additions are a function, so the nodes are made when the row runs. An expected line holds
// the tag, a colon if the node is unique, then "=" and the value or "~" for null, with two spaces
// of indent for each level.
struct AddChildCase
{
    const char* name;
    std::function<std::vector<ZBMLNodePtr>()> additions;
    Lines expected;
};

TEST(ZBMLNode, AddChildAppliesTheReplacementRule)
{
    // Replacement starts when either node of a shared tag is unique, and the new node takes the
    // place of the first match. Adding t=1, x, t=2 and then a unique t=3 leaves t: =3 before x,
    // with t=2 dropped. When both nodes have children that are not null they fold: x=1, y=1 and
    // then y=2, z=3 give x=1, y=2, z=3, under the old value and flags.
    const AddChildCase cases[] = {
        {"untagged nodes are all kept",
            [] {
                return std::vector{makeNode("", false, "a"), makeNode("", true, "b")};
            },
            {"- =a", "-: =b"}},
        {"two plain nodes of one tag are both kept",
            [] {
                return std::vector{makeNode("t", false, "1"), makeNode("t", false, "2")};
            },
            {"t =1", "t =2"}},
        {"a plain node replaces a unique one in place and becomes unique",
            [] {
                return std::vector{makeNode("t", true, "1"), makeNode("x", false), makeNode("t", false, "2")};
            },
            {"t: =2", "x"}},
        {"a unique node replaces the first plain one and drops the others",
            [] {
                return std::vector{makeNode("t", false, "1"), makeNode("x", false), makeNode("t", false, "2"), makeNode("t", true, "3")};
            },
            {"t: =3", "x"}},
        {"a null node replaces and stays in the list",
            [] {
                return std::vector{makeNode("t", true, "1"), makeNull("t")};
            },
            {"t: ~"}},
        {"subtrees fold: old value and flags, old children then new ones",
            [] {
                return std::vector{makeNode("t", false, "old", {makeNode("x", true, "1"), makeNode("y", true, "1")}),
                    makeNode("t", true, "new", {makeNode("y", true, "2"), makeNode("z", true, "3")})};
            },
            {"t =old", "  x: =1", "  y: =2", "  z: =3"}},
        {"a replacement without children does not fold",
            [] {
                return std::vector{makeNode("t", true, "old", {makeNode("x", true, "1")}), makeNode("t", true, "new")};
            },
            {"t: =new"}},
        {"null children do not count for folding",
            [] {
                return std::vector{makeNode("t", true, "old", {makeNull("x")}), makeNode("t", true, "new", {makeNode("y", true, "1")})};
            },
            {"t: =new", "  y: =1"}},
    };
    for (const AddChildCase& row : cases) {
        SCOPED_TRACE(row.name);
        // The parent's own tag is empty, and its line is not part of the description, so the
        // expected lines begin with the children.
        ZBMLNodePtr parent = ZBMLNode::create();
        for (const ZBMLNodePtr& child : row.additions())
            parent->addChild(child);
        EXPECT_EQ(describeTree(*parent), row.expected);
    }
}

TEST(ZBMLNode, FoldedReplacementTakesTheNewSource)
{
    // Both nodes have a child, so adding the second one folds them instead of just replacing the
    // first.
    ZBMLNodePtr parent = ZBMLNode::create();
    ZBMLNodePtr oldChild = makeNode("t", true, "", {makeNode("a", true, "1")});
    oldChild->setSource("old.zbml:1");
    ZBMLNodePtr newChild = makeNode("t", true, "", {makeNode("b", true, "2")});
    newChild->setSource("new.zbml:7");
    parent->addChild(oldChild);
    parent->addChild(newChild);
    ASSERT_EQ(parent->childList().size(), 1u);
    // Compares pointers: the fold happens inside the new node, which moves into the old one's
    // slot. A caller that holds the new node therefore holds the one in the tree.
    EXPECT_EQ(parent->childList()[0], newChild);
    EXPECT_EQ(newChild->source(), "new.zbml:7");
}

TEST(ZBMLNode, NullChildrenAreInvisibleToLookups)
{
    // The null "t" displaces the one with the value 1 but stays in childList(), which is why that
    // list has one entry while children() is empty and get() finds nothing.
    ZBMLNodePtr parent = ZBMLNode::create("root");
    parent->setSource("ui.zbui:3");
    parent->addChild(makeNode("t", true, "1"));
    parent->addChild(makeNull("t"));

    EXPECT_EQ(parent->get("t"), nullptr);
    EXPECT_FALSE(parent->hasChildren());
    EXPECT_TRUE(parent->children().empty());
    EXPECT_EQ(parent->childList().size(), 1u);
    // A null child counts as missing, so the fallback is returned, not the displaced 1.
    EXPECT_EQ(parent->valueAt<int>("t", 42), 42);
    // There is no child whose place could be named, so the message carries the source of the
    // parent.
    try {
        parent->at("t");
        FAIL() << "at() found a null child";
    } catch (const ZBMLException& e) {
        EXPECT_STREQ(e.what(), "ZBML error in 'ui.zbui:3': child node with tag 't' not found");
    }
}

TEST(ZBMLNode, GetComparesWholeTags)
{
    // "ab" stands before "a", so a lookup that compared just the first letters would return 1
    // here.
    ZBMLNodePtr parent = ZBMLNode::create();
    parent->addChild(makeNode("ab", true, "1"));
    parent->addChild(makeNode("a", true, "2"));
    EXPECT_EQ(parent->get("a")->value(), "2");
    EXPECT_EQ(parent->get("abc"), nullptr);
}

// A small node with few tags, so that the override rule meets often, and
// children of its own, so that replacements fold.
ZBMLNodePtr randomNode(std::mt19937& random, int depth)
{
    // Four tags, one of them empty, so repeats are frequent once a parent has more than a few
    // children.
    static const char* const tags[] = {"", "a", "b", "c"};
    ZBMLNodePtr node = ZBMLNode::create(tags[random() % 4], random() % 2 == 0);
    node->setValue(std::to_string(random() % 100));
    // About one node in eight is null, so replacing by null and folding past null children come up
    // as well.
    node->setNull(random() % 8 == 0);
    // Up to three children a level and none at depth 0, which ends the recursion.
    const int children = depth > 0 ? static_cast<int>(random() % 4) : 0;
    for (int i = 0; i < children; ++i)
        node->addChild(randomNode(random, depth - 1));
    return node;
}

// Two parents that were given equal children in the same order; the tests expect them to describe
// the same tree.
struct BuiltBothWays
{
    ZBMLNodePtr byAddChild;
    ZBMLNodePtr byAdder;
};

// The same random children added to two nodes, by addChild and by an
// adder: up to `maxPresent` of them (none when 0) before the adder starts,
// then 1 to `maxAdditions` through it.
BuiltBothWays buildBothWays(std::mt19937& random, int maxPresent, int maxAdditions, int depth)
{
    BuiltBothWays built{ZBMLNode::create("p"), ZBMLNode::create("p")};
    // The remainder makes this 0 to maxPresent - 1, so 24 gives 0 to 23. The test for 0 is needed
    // because a remainder by zero is undefined.
    const int present = maxPresent > 0 ? static_cast<int>(random() % static_cast<unsigned>(maxPresent)) : 0;
    for (int i = 0; i < present; ++i) {
        const ZBMLNodePtr node = randomNode(random, depth);
        // Each side gets a clone of its own. Adding a node can change its value, flags and
        // children through a fold, and a shared node would carry that change into the other tree.
        built.byAddChild->addChild(node->clone());
        built.byAdder->addChild(node->clone());
    }
    ZBMLChildAdder adder(*built.byAdder);
    const int additions = 1 + static_cast<int>(random() % static_cast<unsigned>(maxAdditions));
    for (int i = 0; i < additions; ++i) {
        const ZBMLNodePtr node = randomNode(random, depth);
        built.byAddChild->addChild(node->clone());
        adder.add(node->clone());
    }
    adder.finish();
    return built;
}

// The adder stands in for addChild wherever a tree is built that nothing
// else holds yet (the parser, clone); it must come to the same tree.
TEST(ZBMLNode, ChildAdderBuildsWhatAddChildBuilds)
{
    // A fixed seed, so a failing round can be run again; the trace gives its number.
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        // Starts with no children, so everything on this side passes through the adder: 1 to 40
        // nodes, each with up to two levels below it.
        const BuiltBothWays built = buildBothWays(random, 0, 40, 2);
        EXPECT_EQ(describeTree(*built.byAdder), describeTree(*built.byAddChild));
        // Checks the clone against its source as well.
        EXPECT_EQ(describeTree(*built.byAddChild->clone()), describeTree(*built.byAddChild));
    }
}

// An adder may start on a node that has children already (an inline list
// with children below it, a fold): it goes on from them under the rule.
TEST(ZBMLNode, ChildAdderGoesOnFromPresentChildren)
{
    std::mt19937 random(11);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        // Here 0 to 23 children are present before the adder starts, and 1 to 24 follow through
        // it.
        const BuiltBothWays built = buildBothWays(random, 24, 24, 1);
        EXPECT_EQ(describeTree(*built.byAdder), describeTree(*built.byAddChild));
    }
}

// A chain of nodes far deeper than the call stack could follow, built
// through the node interface.
ZBMLNodePtr makeChain(int depth, const std::string& bottomValue)
{
    // Built from the bottom up in a loop, so the building itself needs no deep call stack. The
    // depth counts nodes: 1 gives the bottom node alone. Each node is moved into its parent, which
    // leaves a single owner.
    ZBMLNodePtr node = ZBMLNode::create("n");
    node->setValue(bottomValue);
    for (int level = 1; level < depth; ++level) {
        ZBMLNodePtr parent = ZBMLNode::create("n");
        parent->addChild(std::move(node));
        node = std::move(parent);
    }
    return node;
}

// Follows the first child at each level, in a loop for the same reason. The result points into the
// tree and is valid as long as the tree is.
const ZBMLNode& bottomOf(const ZBMLNode& top)
{
    const ZBMLNode* node = &top;
    while (!node->childList().empty())
        node = node->childList().front().get();
    return *node;
}

// Found by fuzzing: cloning, the variables pass and the release of a tree
// each took a stack frame a level, and overflowed the stack on deep trees.
TEST(ZBMLNode, DeepTreesAreWalkedWithoutRecursion)
{
    constexpr int kDepth = 200000;
    ZBMLNodePtr chain = makeChain(kDepth, "$colour");
    // Defines the variable that the bottom node refers to as "$colour". It is added as the second
    // child of the top node, so that bottomOf, which takes the first child, still walks down the
    // chain.
    ZBMLNodePtr definition = ZBMLNode::create("&colour");
    definition->setValue("red");
    chain->addChild(definition);

    // The definition sits at the top and its use 199999 levels below, so the pass has to carry the
    // value down the whole chain.
    ZBMLParser::processVariables(chain, {}, nullptr);
    EXPECT_EQ(bottomOf(*chain).value(), "red");

    const ZBMLNodePtr copy = chain->clone();
    EXPECT_EQ(bottomOf(*copy).value(), "red");
    // Releases the whole original, which must not recurse either. The copy is read again
    // afterwards to show that it shares nothing with the released nodes.
    chain.reset();
    EXPECT_EQ(bottomOf(*copy).value(), "red");
}

TEST(ZBMLNode, CloneIsDeepAndMergeTakesTagAndSource)
{
    ZBMLNodePtr original = makeNode("t", true, "v", {makeNode("a", true, "1", {makeNode("b", false, "2")}), makeNull("n")});
    original->setSource("s:1");
    ZBMLNodePtr copy = original->clone();
    EXPECT_EQ(describeTree(*copy), describeTree(*original));
    EXPECT_EQ(copy->source(), "s:1");
    // Writes into the copy; the original's "a" must keep its 1, which shows that the children were
    // copied and not shared.
    copy->get("a")->setValue("changed");
    EXPECT_EQ(original->get("a")->value(), "1");

    // The children go through the replacement rule: "a" is replaced in its place and brings its
    // child "b", "c" stays, and the null "n" is added at the end. Tag and source come from the
    // other node, while value and unique flag stay those of the target.
    ZBMLNodePtr target = makeNode("target", false, "keep", {makeNode("a", true, "0"), makeNode("c", true, "3")});
    target->merge(original);
    EXPECT_EQ(target->tag(), "t");
    EXPECT_EQ(target->source(), "s:1");
    EXPECT_EQ(target->value(), "keep");
    EXPECT_FALSE(target->isUnique());
    EXPECT_EQ(describeTree(*target), (Lines{"a: =1", "  b =2", "c: =3", "n: ~"}));
}

TEST(ZBMLNode, MergeIntoItselfIsDefined)
{
    // The child is plain, so the rule keeps both it and its repeat. The result is exactly two,
    // although the node being read is also the one that grows.
    ZBMLNodePtr node = makeNode("t", false, "", {makeNode("a", false, "1")});
    node->merge(node);
    EXPECT_EQ(describeTree(*node), (Lines{"a =1", "a =1"}));
}

// A reader that keeps something derived from a node tells by its revision
// whether the node itself changed since: each change of its texts, source
// or flags counts, also those made by the override rule and by merge, while
// a change below it does not.
TEST(ZBMLNode, RevisionCountsEveryChangeOfTheNodeItself)
{
    // Each change is applied to a fresh node with the tag "t" and the value "v".
    struct Case
    {
        const char* name;
        std::function<void(const ZBMLNodePtr&)> change;
    };
    // Setting the same value again counts too, so the revision tells of writes, not of
    // differences. In the last row the node is added to a parent that has a unique "t"; the rule
    // makes the node unique, which changes its own flags.
    const Case cases[] = {
        {"tag", [](const ZBMLNodePtr& node) { node->setTag("other"); }},
        {"same value again", [](const ZBMLNodePtr& node) { node->setValue("v"); }},
        {"empty value", [](const ZBMLNodePtr& node) { node->setValue(""); }},
        {"source", [](const ZBMLNodePtr& node) { node->setSource("elsewhere:3"); }},
        {"unique", [](const ZBMLNodePtr& node) { node->setUnique(true); }},
        {"null", [](const ZBMLNodePtr& node) { node->setNull(true); }},
        {"merge", [](const ZBMLNodePtr& node) { node->merge(makeNode("merged", false)); }},
        {"replacing a child", [](const ZBMLNodePtr& node) { makeNode("parent", false, "", {makeNode("t", true)})->addChild(node); }},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const ZBMLNodePtr node = makeNode("t", false, "v");
        const uint32_t before = node->revision();
        row.change(node);
        // Asks for a different number, not for the next one, since one call may make several
        // changes.
        EXPECT_NE(node->revision(), before);
    }

    const ZBMLNodePtr parent = makeNode("p", false, "", {makeNode("a", true, "1")});
    const uint32_t before = parent->revision();
    // Adds one child and changes another; the parent's texts, source and flags stay the same, so
    // its revision must too.
    parent->addValueChild("b", "2");
    parent->get("a")->setValue("changed");
    EXPECT_EQ(parent->revision(), before);
}

// A memo travels with the copies that share the node's children, and with
// no other copy.
TEST(ZBMLNode, AMemoIsSharedByTheCopiesThatShareTheChildren)
{
    // An empty type is enough, as the test compares the pointer and not any content.
    struct Memo : ZBMLNodeMemo
    {};
    const ZBMLNodePtr style = makeNode("Style", false, "", {makeNode("color", true, "red")});
    EXPECT_EQ(style->memo(), nullptr);
    const auto memo = std::make_shared<const Memo>();
    style->setMemo(memo);

    const ZBMLNodePtr sharing = style->cloneSharingChildren();
    EXPECT_EQ(sharing->memo(), memo);
    // The same child object, not an equal one, which is what allows the memo to be carried over.
    EXPECT_EQ(sharing->childList().front(), style->childList().front());
    // A full clone has children of its own that can change separately, so it starts without a
    // memo.
    EXPECT_EQ(style->clone()->memo(), nullptr);

    // Clearing the memo on one node must not reach the copy made earlier.
    style->setMemo(nullptr);
    EXPECT_EQ(style->memo(), nullptr);
    EXPECT_EQ(sharing->memo(), memo);
}

using Expected = std::variant<std::string, int, bool, double, std::monostate>;

// The type names the conversion to run, and the expected value must be of that same type: std::get
// throws when the variant holds another one, so a double row needs 3.0 and not 3.
struct CastCase
{
    const char* value;
    Expected expected; // monostate: the conversion to `type` fails
    const char* type;
};

// Turns monostate into the expectation of an exception, so that good and bad texts can share one
// table.
template<typename T>
void expectCast(const ZBMLNode& node, const Expected& expected)
{
    if (std::holds_alternative<std::monostate>(expected)) {
        EXPECT_THROW(node.value<T>(), ZBMLException);
    } else {
        EXPECT_EQ(node.value<T>(), std::get<T>(expected));
    }
}

TEST(ZBMLNode, ValueConversions)
{
    // Quotes are taken off when both are there, and escapes count inside quotes alone. An empty
    // text gives 0 as a number. A double needs digits on both sides of the point, so "1." and ".5"
    // fail, and exponents, "inf" and "nan" are refused.
    const CastCase cases[] = {
        {"plain text", std::string("plain text"), "string"},
        {"\"quoted\"", std::string("quoted"), "string"},
        {"\"", std::string(), "string"},
        {"'single'", std::string("'single'"), "string"},
        {"\"unclosed", std::string("\"unclosed"), "string"},
        {R"("a\"b")", std::string("a\"b"), "string"},
        {R"("tab\there")", std::string("tab\there"), "string"},
        {R"("it\'s")", std::string("it's"), "string"},
        {R"("\\\\")", std::string("\\\\"), "string"},
        {R"("\\n")", std::string("\n"), "string"},
        {R"(not\nquoted)", std::string(R"(not\nquoted)"), "string"},
        {"-12", -12, "int"},
        {"", 0, "int"},
        {"007", 7, "int"},
        {"12-", std::monostate(), "int"},
        {"1.5", std::monostate(), "int"},
        {"-", std::monostate(), "int"},
        {" 1", std::monostate(), "int"},
        {"99999999999", std::monostate(), "int"},
        {"true", true, "bool"},
        {"false", false, "bool"},
        {"True", std::monostate(), "bool"},
        {"1", std::monostate(), "bool"},
        {"-0.25", -0.25, "double"},
        {"", 0.0, "double"},
        {"3", 3.0, "double"},
        {"1.", std::monostate(), "double"},
        {".5", std::monostate(), "double"},
        {"1.2.3", std::monostate(), "double"},
        {"1e5", std::monostate(), "double"},
        {"inf", std::monostate(), "double"},
        {"nan", std::monostate(), "double"},
        {"2-1", std::monostate(), "double"},
    };
    for (const CastCase& row : cases) {
        SCOPED_TRACE(std::string(row.type) + " from '" + row.value + "'");
        ZBMLNodePtr node = makeNode("t", true, row.value);
        // A view, so that == compares the letters; two const char pointers would be compared by
        // address.
        const std::string_view type = row.type;
        if (type == "string")
            expectCast<std::string>(*node, row.expected);
        else if (type == "int")
            expectCast<int>(*node, row.expected);
        else if (type == "bool")
            expectCast<bool>(*node, row.expected);
        else
            expectCast<double>(*node, row.expected);
    }
}

TEST(ZBMLNode, FloatConversionMatchesDouble)
{
    // -1.5 has an exact binary form, so rounding plays no part in this check.
    EXPECT_FLOAT_EQ(makeNode("t", true, "-1.5")->value<float>(), -1.5f);
    EXPECT_THROW(makeNode("t", true, "1.")->value<float>(), ZBMLException);
}

TEST(ZBMLNode, GeometryAndColourConversions)
{
    EXPECT_EQ(makeNode("t", true, "3 -4")->value<Point>(), Point(3, -4));
    EXPECT_EQ(makeNode("t", true, "0.5 2")->value<PointF>(), PointF(0.5f, 2.0f));
    EXPECT_EQ(makeNode("t", true, "10 20")->value<Size>(), Size(10, 20));
    // The four numbers are x, y, width and height, and the right and bottom edges are inclusive: 1
    // + 3 - 1 = 3 and 2 + 4 - 1 = 5.
    const Rect rect = makeNode("t", true, "1 2 3 4")->value<Rect>();
    EXPECT_EQ(rect.left(), 1);
    EXPECT_EQ(rect.right(), 3);
    EXPECT_EQ(rect.top(), 2);
    EXPECT_EQ(rect.bottom(), 5);
    // The last two digits are the alpha: hexadecimal 80 is 128. Without them, or with a name, the
    // colour is opaque.
    EXPECT_EQ(makeNode("t", true, "#ff000080")->value<Color>(), Color(255, 0, 0, 128));
    EXPECT_EQ(makeNode("t", true, "white")->value<Color>(), Color(255, 255, 255));

    // A point needs exactly two integers. The empty text fails here, although it reads as 0 for a
    // single int.
    for (const char* bad : {"1", "1 2 3", "1.5 2", "x y", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(makeNode("t", true, bad)->value<Point>(), ZBMLException);
    }
    EXPECT_THROW(makeNode("t", true, "1 2 3")->value<Rect>(), ZBMLException);
    EXPECT_THROW(makeNode("t", true, "1 2 3 4 5")->value<Rect>(), ZBMLException);
    EXPECT_THROW(makeNode("t", true, "#ff00zz")->value<Color>(), ZBMLException);
    EXPECT_THROW(makeNode("t", true, "nocolour")->value<Color>(), ZBMLException);
}

// Pairs of integers and one-word colours are read without a stream; the
// result must be the stream's for every text, the plain forms and the rest.
TEST(ZBMLNode, PairsAndColoursReadAsTheStreamReadsThem)
{
    struct Case
    {
        const char* text;
        // Empty when the text has to be refused.
        std::optional<Size> size;
    };
    // Blanks before a number are skipped but not after the last one, so "1 2 " fails. A sign may
    // start the second number without a blank, which makes "3-4" read as 3 and -4, but it must
    // touch its digits, so "- 1 2" fails. Both ends of the int range are still accepted.
    const Case cases[] = {
        {"10 20", Size(10, 20)},
        {"  -3\t4", Size(-3, 4)},
        {"+3 4", Size(3, 4)},
        {"3-4", Size(3, -4)},
        {"007 8", Size(7, 8)},
        {"2147483647 -2147483648", Size(std::numeric_limits<int>::max(), std::numeric_limits<int>::min())},
        {"1 2 ", std::nullopt},
        {"1", std::nullopt},
        {"- 1 2", std::nullopt},
        {"99999999999 1", std::nullopt},
        {"1 2x", std::nullopt},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.text);
        if (row.size) {
            EXPECT_EQ(makeNode("t", true, row.text)->value<Size>(), *row.size);
            // The same text is read as a point too, as both types are pairs of integers.
            EXPECT_EQ(makeNode("t", true, row.text)->value<Point>(), Point(row.size->width, row.size->height));
        } else {
            EXPECT_THROW(makeNode("t", true, row.text)->value<Size>(), ZBMLException);
        }
    }
    // Names match in any letter case, yet a trailing blank makes the text invalid.
    EXPECT_EQ(makeNode("t", true, "RED")->value<Color>(), Color(255, 0, 0));
    EXPECT_THROW(makeNode("t", true, "#")->value<Color>(), ZBMLException);
    EXPECT_THROW(makeNode("t", true, "red ")->value<Color>(), ZBMLException);
    EXPECT_EQ(Color::tryFromText("blue"), Color(0, 0, 255));
    EXPECT_EQ(Color::tryFromText("rgb(1, 2, 3)"), Color(1, 2, 3));
    // An unknown name comes back as an empty optional here, where value<Color>() throws.
    EXPECT_EQ(Color::tryFromText("nocolour"), std::nullopt);
}

TEST(ZBMLNode, FailedConversionNamesValueTypeAndPlace)
{
    ZBMLNodePtr parent = ZBMLNode::create();
    ZBMLNodePtr child = makeNode("size", true, "big");
    // The source is set on the child alone, so the message proves that the place named is that of
    // the value and not of its parent.
    child->setSource("/ui/a.zbui:4");
    parent->addChild(child);
    try {
        // The fallback stands in for a missing child, not for a bad value: "big" is present, so
        // this throws instead of returning 0.
        parent->valueAt<int>("size", 0);
        FAIL() << "no exception";
    } catch (const ZBMLException& e) {
        EXPECT_STREQ(e.what(), "ZBML error in '/ui/a.zbui:4': failed to cast node value 'big' to type 'int'");
    }
    EXPECT_EQ(parent->valueAt<std::string>("missing", "fallback"), "fallback");
}

TEST(ZBMLException, MessageNamesSourceAndLine)
{
    ZBMLDocumentPtr document = ZBMLDocument::create();
    // Without a source the line number is dropped as well, since a line means nothing without its
    // document. A null document is treated the same way.
    EXPECT_STREQ(ZBMLException(document.get(), "boom", 3).what(), "ZBML error: boom");
    EXPECT_STREQ(ZBMLException(nullptr, "boom", 3).what(), "ZBML error: boom");
    document->setSource("/a.zbml");
    EXPECT_STREQ(ZBMLException(document.get(), "boom", 3).what(), "ZBML error in '/a.zbml' at line 3: boom");
    EXPECT_STREQ(ZBMLException(document.get(), "boom", 0).what(), "ZBML error in '/a.zbml' at line 0: boom");
    EXPECT_STREQ(ZBMLException(document.get(), "boom").what(), "ZBML error in '/a.zbml': boom");
    EXPECT_STREQ(ZBMLException(*ZBMLNode::create(), "boom").what(), "ZBML error: boom");
}

}
