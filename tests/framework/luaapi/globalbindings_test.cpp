// The global value functions: text casts, IPv4 addresses, ucwords and
// regexMatch, as scripts call them.

#include <framework/lua/luainterface.h>

#include <support/logcapture.h>
#include <support/luafixture.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr std::string_view kCastError = "CAST ERROR: failed to cast value of type '";

class GlobalBindingsTest : public LuaFixture
{
protected:
    GlobalBindingsTest() : LuaFixture(LuaApi::Framework) {}

    void SetUp() override
    {
        LuaFixture::SetUp();
        run("function fields(t, ...) local out = {} for i, k in ipairs({...}) do out[i] = tostring(t[k]) end return table.concat(out, ' ') "
            "end\n"
            "function rect(t) return fields(t, 'x', 'y', 'width', 'height') end\n"
            "function color(t) return fields(t, 'r', 'g', 'b', 'a') end\n"
            "function matches(r) local out = {} for i, m in ipairs(r) do out[i] = '{' .. table.concat(m, ',') .. '}' end\n"
            "  return #r .. ':' .. table.concat(out) end");
    }

    // The value of `expression` and the standard error it wrote.
    static std::pair<std::string, std::string> textAndErrors(const std::string& expression)
    {
        testing::internal::CaptureStderr();
        std::string value = text(expression);
        return {value, testing::internal::GetCapturedStderr()};
    }
};

TEST_F(GlobalBindingsTest, TextCastsReadWholeTextsOrGiveTheDefaultWithOneCastErrorLine)
{
    const LogCapture capture;
    struct Case
    {
        const char* expression;
        const char* value;
        bool castError;
    };
    const Case cases[] = {
        {"rect(torect('1 2 3 4'))", "1 2 3 4", false},
        {"rect(torect(' -1\\t2\\n3 4'))", "-1 2 3 4", false},
        {"rect(torect('1 2 3 4 '))", "0 0 0 0", true},
        {"rect(torect('1,2,3,4'))", "0 0 0 0", true},
        {"rect(torect('1 2 3'))", "0 0 0 0", true},
        {"rect(torect('1 2 3 99999999999'))", "0 0 0 0", true},
        {"fields(topoint('-5 7'), 'x', 'y')", "-5 7", false},
        {"fields(topoint(''), 'x', 'y')", "0 0", true},
        {"fields(topoint(nil), 'x', 'y')", "0 0", true},
        {"fields(topoint(12), 'x', 'y')", "0 0", true},
        {"fields(tosize('5'), 'width', 'height')", "-1 -1", true},
        {"fields(tosize({}), 'width', 'height')", "-1 -1", true},
        {"fields(tosize('30 40'), 'width', 'height')", "30 40", false},
        {"color(tocolor('#ff0000'))", "255 0 0 255", false},
        {"color(tocolor('red'))", "255 0 0 255", false},
        {"color(tocolor('#10203040'))", "16 32 48 64", false},
        {"color(tocolor('no colour'))", "255 255 255 255", true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.expression);
        const auto [value, errors] = textAndErrors(row.expression);
        EXPECT_EQ(value, row.value);
        if (row.castError) {
            EXPECT_EQ(errors.rfind(kCastError, 0), 0u) << errors;
            EXPECT_EQ(count(errors, "\n"), 1u) << errors;
            EXPECT_EQ(errors.back(), '\n');
        } else {
            EXPECT_EQ(errors, "");
        }
    }
    // Not a log line.
    EXPECT_EQ(capture.text(), "");
}

TEST_F(GlobalBindingsTest, ValuesWriteTheirTextForms)
{
    struct Case
    {
        const char* expression;
        const char* text;
    };
    const Case cases[] = {
        {"recttostring({x = 5, y = 6, width = 0, height = 0})", "5 6 0 0"},
        {"recttostring({x = 10, y = 20, width = 30, height = 40})", "10 20 30 40"},
        {"rect(torect(recttostring({x = -3, y = 4, width = 7, height = 8})))", "-3 4 7 8"},
        {"pointtostring({x = -5, y = 7})", "-5 7"},
        {"sizetostring({width = 30, height = 40})", "30 40"},
        {"colortostring({r = 255, g = 0, b = 128, a = 255})", "#ff0080ff"},
        {"colortostring(tocolor('#ff0000'))", "#ff0000ff"},
        {"colortostring(tocolor('white'))", "#ffffffff"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.expression);
        EXPECT_EQ(text(row.expression), row.text);
    }
}

TEST_F(GlobalBindingsTest, ValuesOfTheWrongKindRaiseTheCastError)
{
    for (const char* call : {"recttostring(true)", "pointtostring(function() end)", "colortostring(false)", "sizetostring(true)",
             "iptostring('abc')", "iptostring({})", "listSubnetAddresses(1, {})"}) {
        SCOPED_TRACE(call);
        EXPECT_NE(errorOf(call).find("attempt to cast a '"), std::string::npos);
    }
}

TEST_F(GlobalBindingsTest, IPv4NumbersHoldTheFirstOctetInTheLowestByte)
{
    // 127 in the lowest byte, 1 in the highest.
    EXPECT_EQ(text("iptostring(127 + 1 * 2^24)"), "127.0.0.1");
    EXPECT_EQ(text("stringtoip('127.0.0.1') == 127 + 2^24"), "true");
    EXPECT_EQ(text("iptostring(stringtoip('192.168.10.254'))"), "192.168.10.254");
    for (const char* bad : {"300.1.1.1", "", "1.2.3", "localhost"}) {
        SCOPED_TRACE(bad);
        EXPECT_NE(
            errorOf("stringtoip('" + std::string(bad) + "')").find("C++ std::exception: stringtoip: Invalid argument"), std::string::npos);
    }
}

TEST_F(GlobalBindingsTest, SubnetsListTheirAddressesWithoutThoseEndingInZeroOr255)
{
    run("function subnet(address, prefix) local out = {} for i, ip in ipairs(listSubnetAddresses(stringtoip(address), prefix)) do\n"
        "  out[i] = iptostring(ip) end return out end\n"
        "function summary(list) return #list .. ' ' .. tostring(list[1]) .. ' ' .. tostring(list[#list]) end");
    struct Case
    {
        const char* address;
        int prefix;
        const char* summary;
    };
    const Case cases[] = {
        {"192.168.1.0", 24, "254 192.168.1.1 192.168.1.254"},
        {"192.168.1.77", 24, "254 192.168.1.1 192.168.1.254"},
        {"192.168.1.0", 32, "1 192.168.1.0 192.168.1.0"},
        {"192.168.1.0", 40, "1 192.168.1.0 192.168.1.0"},
        {"192.168.1.254", 31, "1 192.168.1.254 192.168.1.254"},
        {"10.0.0.4", 30, "4 10.0.0.4 10.0.0.7"},
        // Every /24 inside loses its .0 and .255.
        {"10.20.30.40", 16, "65024 10.20.0.1 10.20.255.254"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.address + std::string("/") + std::to_string(row.prefix));
        EXPECT_EQ(text("summary(subnet('" + std::string(row.address) + "', " + std::to_string(row.prefix) + "))"), row.summary);
    }
}

TEST_F(GlobalBindingsTest, SubnetsOfShortPrefixesAreNotListed)
{
    const LogCapture capture;
    // Prefix 0 would ask for the whole address space; 256 wraps to 0.
    for (const char* prefix : {"15", "0", "256"}) {
        SCOPED_TRACE(prefix);
        EXPECT_EQ(text("#listSubnetAddresses(stringtoip('10.0.0.1'), " + std::string(prefix) + ")"), "0");
    }
    EXPECT_EQ(count(capture.text(), "WARNING: listSubnetAddresses: the prefix"), 3u);
}

TEST_F(GlobalBindingsTest, UcwordsRaisesTheFirstLetterOfEveryWord)
{
    struct Case
    {
        const char* text;
        const char* result;
    };
    const Case cases[] = {
        {"hello  wORLD\\tx", "Hello  WORLD\tX"},
        {"", ""},
        {" leading\\nline", " Leading\nLine"},
        // A word that begins with a byte of 128 or above keeps it.
        {"\\195\\169mile zola", "\xC3\xA9mile Zola"},
        {"1st place", "1st Place"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(text("ucwords('" + std::string(row.text) + "')"), row.result);
    }
    EXPECT_EQ(text("ucwords(nil)"), "");
}

TEST_F(GlobalBindingsTest, RegexMatchGivesEachMatchWithItsGroups)
{
    const LogCapture capture;
    struct Case
    {
        const char* text;
        const char* pattern;
        const char* matches;
    };
    const Case cases[] = {
        {"a1b22", "([a-z])(\\\\d+)", "2:{a1,a,1}{b22,b,22}"},
        {"ab", "(a)|(b)", "2:{a,a,}{b,,b}"},
        {"one two three", "\\\\bt\\\\w+", "2:{two}{three}"},
        {"abc", "(", "0:"},
        {"", "x", "0:"},
        {"abc", "", "0:"},
        {"a\\nb", "a.b", "0:"},
        {"Case", "case", "0:"},
        // The rest of the text is searched as a new text: "^" matches where
        // it begins.
        {"aaa", "^a", "3:{a}{a}{a}"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.pattern);
        EXPECT_EQ(text("matches(regexMatch('" + std::string(row.text) + "', '" + row.pattern + "'))"), row.matches);
    }
    // An empty match repeats on the same place up to the limit.
    EXPECT_EQ(
        text("(function() local r = regexMatch('abc', 'x*') return #r .. ' ' .. #r[1] .. ' [' .. r[10000][1] .. ']' end)()"), "10000 1 []");
    EXPECT_EQ(capture.text(), "");
}

TEST_F(GlobalBindingsTest, RegexMatchSurvivesHostileTextsAndPatterns)
{
    const LogCapture capture;
    // Each of these overflows the stack of a recursive matcher, or
    // backtracks for longer than anyone waits; each ends with what was found.
    struct Case
    {
        const char* name;
        std::string code;
        const char* result;
    };
    const Case cases[] = {
        {"catastrophic backtracking", "return #regexMatch(string.rep('a', 40), '(a|a)*b')", "0"},
        {"nested quantifiers", "return #regexMatch(string.rep('x', 3000), '(x+x+)+y')", "0"},
        {"a long alternation", "return #regexMatch(string.rep('ab', 200000), '(a|b)*c')", "0"},
        {"a long match", "return #regexMatch(string.rep('ab', 200000), '[ab]*')[1][1]", "400000"},
        {"many matches", "return #regexMatch(string.rep('a', 50000), 'a')", "10000"},
        {"deeply nested groups", "return #regexMatch('abc', string.rep('(', 1023) .. 'a' .. string.rep(')', 1023))", "0"},
        {"a text over the limit", "return #regexMatch(string.rep('a', 2^20 + 1), 'a')", "0"},
        // Compiling it would take seconds: each empty alternative's start
        // is found by walking all the others.
        {"a pattern over the limit", "return #regexMatch('a', '(' .. string.rep('|', 20000) .. 'a)*')", "0"},
        // Found by fuzzing: each search backtracked to just under the bound of
        // one search and ended in an empty match, and the search was repeated
        // for each of the 10000 entries.
        {"a costly empty match", "return #regexMatch(string.rep('a', 14), '((.+)*x)?')", "10000"},
        // Each search reads the whole rest of the text before it takes one
        // character: the bound of the call ends it long before 10000 matches.
        {"costly searches that each match", "return tostring(#regexMatch(string.rep('a', 2^20), '(?:.*x)?a') < 10000)", "true"},
        // Found by fuzzing: hundreds of empty alternatives tried at each place
        // read no character, and ran for seconds within a bound that counted
        // characters alone.
        {"empty alternatives", "return #regexMatch(string.rep('b', 1000), '(' .. string.rep('|', 300) .. 'b)*c')", "0"},
    };
    std::vector<std::string> results;
    for (const Case& row : cases) {
        run(row.code, 1);
        results.push_back(g_lua.popString());
    }
    EXPECT_EQ(capture.text(),
        "WARNING: regexMatch: a text of 1048577 bytes is longer than 1048576; it is not searched\n"
        "WARNING: regexMatch: a pattern of 20004 bytes is longer than 2048; it is not compiled\n");
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(results[i], cases[i].result);
    }
}

}
