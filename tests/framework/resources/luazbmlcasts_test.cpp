/*
 * Tests the conversion between ZBMLNode trees and Lua values in both directions. Going to Lua, a
 * tree is pushed as the global "pushed" and inspected by Lua expressions; coming back,
 * luavalue_cast reads a table into a tree, which describe turns into text for comparison. A node
 * pushed by reference and one pushed by pointer differ in what an empty result looks like. The
 * last test sends nodes through bound functions, where both directions meet. Several tests also
 * check that the Lua stack is left balanced.
 */
#include <framework/lua/binderfixture.h>

#include <framework/lua/luaexception.h>
#include <framework/resources/luazbmlcasts.h>
#include <framework/resources/zbmlnode.h>

#include <support/logcapture.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Builds a leaf. An empty tag together with unique = false gives an untagged list entry.
ZBMLNodePtr valueNode(const std::string& tag, const std::string& value, bool unique)
{
    ZBMLNodePtr node = ZBMLNode::create(tag, unique);
    node->setValue(value);
    return node;
}

// A tree as text: "tag:value" for a unique child, "tag=value" for another,
// children in braces. Tagged children are sorted by tag, since Lua hands
// out its hash keys in no fixed order; untagged ones keep their order.
std::string describe(const ZBMLNode& node)
{
    // A copy of the pointers is sorted, so the node's own child order stays as it was.
    std::vector<ZBMLNodePtr> children(node.childList().begin(), node.childList().end());
    // The sort must be stable: untagged children compare equal, and their order is part of what is
    // tested.
    std::stable_sort(children.begin(), children.end(), [](const ZBMLNodePtr& a, const ZBMLNodePtr& b) { return a->tag() < b->tag(); });
    std::string text(node.value());
    if (children.empty())
        return text;
    text += '{';
    for (const ZBMLNodePtr& child : children)
        text += std::string(child->tag()) + (child->isUnique() ? ":" : "=") + describe(*child) + ' ';
    // Each child adds a trailing blank, and the last one is overwritten by the closing brace:
    // "{a:1 b:2 " becomes "{a:1 b:2}". The early return for a node without children guarantees
    // that there is such a blank.
    text.back() = '}';
    return text;
}

class LuaZbmlCastsTest : public BinderTest
{
protected:
    // The tree read from a Lua expression, or "fails".
    static std::string castOf(const std::string& expression)
    {
        // Leaves the value on top of the stack, where the cast reads it at index -1.
        g_lua.evaluateExpression(expression, "=test");
        const int top = g_lua.stackSize();
        ZBMLNodePtr node;
        const bool converted = luavalue_cast(-1, node);
        // The cast must leave the stack at the same height whether it succeeds or fails, since the
        // pop below removes just the evaluated value.
        EXPECT_EQ(g_lua.stackSize(), top);
        g_lua.pop();
        if (!converted) {
            // Even a failed cast replaces the null pointer with an empty, unique node.
            EXPECT_TRUE(node && node->childList().empty() && node->isUnique());
            return "fails";
        }
        return describe(*node);
    }
};

TEST_F(LuaZbmlCastsTest, ValuesReachLuaAsWhatTheySpell)
{
    // Only plain spellings are converted: an optional minus with digits, or digits on both sides
    // of a point. Whole numbers beyond 32 bits are clamped to the nearest limit, leading zeros are
    // dropped and a lone minus counts as 0. Near misses such as "1.", "1e3" or a leading blank
    // stay strings.
    const struct
    {
        const char* value;
        const char* expected;
    } cases[] = {
        {"true", "boolean true"},
        {"false", "boolean false"},
        {"42", "number 42"},
        {"-7", "number -7"},
        {"007", "number 7"},
        {"-", "number 0"},
        {"-0", "number 0"},
        {"2147483647", "number 2147483647"},
        {"2147483648", "number 2147483647"},
        {"99999999999999999999999", "number 2147483647"},
        {"-2147483649", "number -2147483648"},
        {"3.5", "number 3.5"},
        {"-0.25", "number -0.25"},
        {"1-2", "string 1-2"},
        {"--5", "string --5"},
        {"1e3", "string 1e3"},
        {"TRUE", "string TRUE"},
        {"1.", "string 1."},
        {"#ff0000", "string #ff0000"},
        {" 12", "string  12"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.value);
        pushAsGlobal(*valueNode("v", row.value, true));
        EXPECT_EQ(text("type(pushed) .. ' ' .. tostring(pushed)"), row.expected);
    }
    EXPECT_EQ(g_lua.stackSize(), 0);
}

// An untagged child is indexed by its position among the children, tagged ones included: width
// takes position 1, so "a" lands at 2 and "b" at 3, and index 1 stays nil. A child marked null, or
// one with neither value nor children, leaves no entry.
TEST_F(LuaZbmlCastsTest, NodeWithoutValueBecomesTheTableOfItsChildren)
{
    const ZBMLNodePtr node = ZBMLNode::create("style");
    node->addChild(valueNode("width", "10", true));
    node->addChild(valueNode("", "a", false));
    node->addChild(valueNode("", "b", false));
    ZBMLNodePtr hidden = valueNode("hidden", "1", true);
    hidden->setNull(true);
    node->addChild(hidden);
    node->addChild(ZBMLNode::create("empty", true));

    const struct
    {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"pushed.width", "10"},
        {"pushed[1]", "nil"},
        {"pushed[2]", "a"},
        {"pushed[3]", "b"},
        {"pushed.hidden", "nil"},
        {"pushed.empty", "nil"},
    };
    pushAsGlobal(*node);
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string("node: ") + row.expression);
        EXPECT_EQ(text(row.expression), row.expected);
    }
    // The pointer form numbers its children the same way.
    pushAsGlobal(node);
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string("pointer: ") + row.expression);
        EXPECT_EQ(text(row.expression), row.expected);
    }
}

// A value takes precedence over children, so the node below arrives as 7 and its child is dropped.
// Without a value, the reference form gives nil if no child yields anything, whereas the pointer
// form gives a table, possibly an empty one. Only a null pointer becomes nil.
TEST_F(LuaZbmlCastsTest, NodeThatGivesNothingIsNilButItsPointerIsATable)
{
    const ZBMLNodePtr withValue = valueNode("v", "7", true);
    withValue->addChild(valueNode("child", "1", true));
    pushAsGlobal(*withValue);
    EXPECT_EQ(text("pushed"), "7");

    const ZBMLNodePtr hollow = ZBMLNode::create("hollow");
    hollow->addChild(ZBMLNode::create("", false));
    ZBMLNodePtr hidden = valueNode("hidden", "1", true);
    hidden->setNull(true);
    hollow->addChild(hidden);
    pushAsGlobal(*hollow);
    EXPECT_EQ(text("type(pushed)"), "nil");

    // In the pointer form a child that gives nothing still takes its index.
    hollow->addChild(valueNode("", "x", false));
    pushAsGlobal(hollow);
    // The untagged empty child holds position 1 and the hidden one position 2, so "x" is found at
    // 3.
    EXPECT_EQ(text("type(pushed) .. ' ' .. tostring(pushed[2]) .. ' ' .. pushed[3]"), "table nil x");
    pushAsGlobal(ZBMLNode::create());
    EXPECT_EQ(text("type(pushed) .. ' ' .. tostring(next(pushed))"), "table nil");
    pushAsGlobal(ZBMLNodePtr());
    EXPECT_EQ(text("type(pushed)"), "nil");
    EXPECT_EQ(g_lua.stackSize(), 0);
}

// String and number keys become the tags of unique children, so 10 at index 1 is written "1:10".
// Keys of other types, such as true or a table, give an untagged child that is not unique. A
// function has no text form and leaves its node without a value.
TEST_F(LuaZbmlCastsTest, TablesBecomeNodeTrees)
{
    const struct
    {
        const char* expression;
        // A std::string, because one expected text contains a zero byte that would end a C string
        // early.
        std::string expected;
    } cases[] = {
        {"{}", ""},
        {"{10, 20, name = 'x'}", "{1:10 2:20 name:x}"},
        {"{[true] = 5}", "{=5}"},
        {"{sub = {a = true}}", "{sub:{a:true}}"},
        {"{[{}] = {b = false}}", "{={b:false}}"},
        {"{f = print, n = 1.5, s = 'a\\0b'}", std::string("{f: n:1.5 s:a") + '\0' + "b}"},
        {"{[2.5] = 'half'}", "{2.5:half}"},
        {"42", "fails"},
        {"'text'", "fails"},
        {"nil", "fails"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.expression);
        EXPECT_EQ(castOf(row.expression), row.expected);
    }
}

// Meeting a table again in another branch is no cycle, so the check for self-containment must look
// only at the tables enclosing the current one, not at those already read.
TEST_F(LuaZbmlCastsTest, TableTwiceInOneTreeIsReadTwice)
{
    EXPECT_EQ(castOf("(function() local shared = {v = 1} return {a = shared, b = {c = shared}} end)()"), "{a:{v:1} b:{c:{v:1}}}");
}

// A table that contains itself used to be followed until the native stack
// overflowed; now it fails the conversion with a logged reason.
TEST_F(LuaZbmlCastsTest, TableThatContainsItselfFailsTheConversion)
{
    // One capture spans the whole table of cases; the messages are looked for after the loop.
    const LogCapture capture;
    // The last case has no cycle: each step wraps the previous table in a new one, about 1000
    // levels deep, and fails on the depth limit alone.
    const struct
    {
        const char* name;
        const char* expression;
        const char* logged;
    } cases[] = {
        {"direct", "(function() local t = {} t.self = t return t end)()", "from a Lua table that contains itself"},
        {"indirect", "(function() local t = {a = {b = {}}} t.a.b.back = t return t end)()", "from a Lua table that contains itself"},
        {"in the array part", "(function() local t = {1} t[2] = t return t end)()", "from a Lua table that contains itself"},
        {"too deep", "(function() local t = {} for i = 1, 1000 do t = {t} end return t end)()",
            "from Lua tables nested deeper than 200 levels"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(castOf(row.expression), "fails");
    }
    const std::string log = capture.text();
    for (const auto& row : cases)
        EXPECT_NE(log.find(std::string("ERROR: cannot read a markup node ") + row.logged), std::string::npos) << log;
}

TEST_F(LuaZbmlCastsTest, BoundFunctionsTakeAndReturnNodes)
{
    // The argument is converted before the body runs, so node is dereferenced without a check: a
    // value that cannot be converted raises the error tested below instead of reaching this code.
    g_lua.bindGlobalFunction("childCount", [](const ZBMLNodePtr& node) { return static_cast<int>(node->childList().size()); });
    g_lua.bindGlobalFunction("makeNode", [] {
        ZBMLNodePtr node = ZBMLNode::create();
        node->addChild(valueNode("size", "3", true));
        return node;
    });
    // Two array entries and the tagged x make three children; the empty table under x still counts
    // as a node.
    EXPECT_EQ(text("childCount({1, 2, x = {}})"), "3");
    EXPECT_EQ(text("makeNode().size"), "3");
    const struct
    {
        const char* call;
        // The Lua type that the error message has to name; for the table that contains itself it
        // is still "table".
        const char* luaType;
    } failures[] = {
        {"childCount(5)", "number"},
        {"childCount(nil)", "nil"},
        {"local t = {} t[1] = t childCount(t)", "table"},
    };
    for (const auto& row : failures) {
        SCOPED_TRACE(row.call);
        // Comparing the position with 0 requires the message to begin with this text. The spelling
        // of the C++ type is part of the expectation.
        EXPECT_EQ(errorOf(row.call).find(std::string("C++ call failed: LUA ERROR: attempt to cast a '") + row.luaType +
                      "' lua value to 'class std::shared_ptr<class ZBMLNode>'"),
            0u);
    }
}

}
