// Speech bubbles: one speaker and mode each, durations, the message cap,
// headings, colour markup and wrapping, and their removal from the map.

#include "thingstest.h"

#include <client/things/statictext.h>
#include <client/things/textmarkup.h>
#include <framework/app/graphicalapplication.h>

#include <support/logcapture.h>
#include <support/syntheticfont.h>

namespace {

class StaticTextTest : public thingstest::ThingsTest
{
protected:
    void SetUp() override
    {
        ThingsTest::SetUp();
        g_app.getDisplaySettings().optimize(false);
    }
    void TearDown() override
    {
        g_app.getDisplaySettings().optimize(true);
        ThingsTest::TearDown();
    }

    // A bubble in the fixed-width font: 6 pixels a glyph.
    static StaticTextPtr bubble()
    {
        auto text = std::make_shared<StaticText>();
        text->setBitmapFont(makeSyntheticFont());
        return text;
    }
};

constexpr Color kHeadingYellow(0xEF, 0xEF, 0x00);

TEST_F(StaticTextTest, DurationsByLengthAndMode)
{
    struct Case
    {
        uint8_t mode;
        size_t length;
        bool shortOfFrames;
        int64_t duration;
    };
    const Case cases[] = {
        {1, 10, false, 3000}, {1, 100, false, 6000}, {3, 100, false, 12000}, {35, 10, false, 6000}, {43, 60, false, 7200},
        // The optimised client below its frame goal: halved.
        {1, 10, true, 1500},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(testing::Message() << int(row.mode) << " " << row.length);
        g_app.getDisplaySettings().optimize(row.shortOfFrames);
        EXPECT_EQ(StaticText::messageDuration(row.mode, row.length), row.duration);
    }
}

TEST_F(StaticTextTest, OneSpeakerAndModeAtATimeAndElevenMessagesAtMost)
{
    const StaticTextPtr text = bubble();
    EXPECT_TRUE(text->addMessage("Ann", 1, "first"));
    EXPECT_FALSE(text->addMessage("Bob", 1, "hi"));
    EXPECT_FALSE(text->addMessage("Ann", 2, "psst"));
    for (int n = 2; n <= 12; ++n)
        EXPECT_TRUE(text->addMessage("Ann", 1, "line " + std::to_string(n)));
    EXPECT_EQ(text->getMessageCount(), 11u);
    EXPECT_EQ(text->getText().find("first"), std::string::npos);
    EXPECT_EQ(text->getText().rfind("Ann says:\nline 2\n", 0), 0u);
}

TEST_F(StaticTextTest, HeadingsAndColoursByMode)
{
    struct Case
    {
        uint8_t mode;
        const char* text;
        Color color;
    };
    const Case cases[] = {
        {1, "Ann says:\nhi", kHeadingYellow},
        {2, "Ann whispers:\nhi", kHeadingYellow},
        {3, "Ann yells:\nhi", kHeadingYellow},
        {44, "hi", Color(0xFE, 0x65, 0x00)},
        {51, "Ann says:\nhi", Color(0x5F, 0xF7, 0xF7)},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(int(row.mode));
        const StaticTextPtr text = bubble();
        text->addMessage("Ann", row.mode, "hi");
        EXPECT_EQ(text->getText(), row.text);
        EXPECT_EQ(text->getColor(), row.color);
    }
    const StaticTextPtr unknown = bubble();
    unknown->setColor(Color(1, 2, 3));
    const LogCapture log;
    unknown->addMessage("Ann", 7, "hi");
    EXPECT_TRUE(log.saw("WARNING: Unknown speak type: 7"));
    EXPECT_EQ(unknown->getText(), "hi");
    EXPECT_EQ(unknown->getColor(), Color(1, 2, 3));
}

TEST_F(StaticTextTest, ColourMarkupBecomesSegments)
{
    const StaticTextPtr text = bubble();
    text->addMessage("Ann", 1, "Hello {world, #ff0000}!");
    EXPECT_EQ(text->getText(), "Ann says:\nHello world!");
    const TextColors expected = {{0, kHeadingYellow}, {16, Color(255, 0, 0)}, {21, kHeadingYellow}};
    EXPECT_EQ(text->getCachedText().getColors(), expected);
}

TEST(TextMarkup, TheScannerFindsWhatThePatternFinds)
{
    struct Case
    {
        const char* text;
        const char* plain;
        TextColors colors;
    };
    const Color red(255, 0, 0);
    const Color base = Color::white;
    const Case cases[] = {
        {"no markup", "no markup", {}},
        {"{a,red}", "a", {{0, red}}},
        {"x{a, b,   red}y", "xa, by", {{0, base}, {1, red}, {5, base}}},
        // The colour keeps one space when there is nothing else.
        {"{a, }", "a", {{0, Color(" ")}}},
        {"{,red}", "{,red}", {}},
        {"{a,}", "{a,}", {}},
        // The name may hold an opening brace.
        {"{{a,red}", "{a", {{0, red}}},
        {"{a,red", "{a,red", {}},
        {"{[text-event]\x01" "abc[/text-event], red}", "abc", {{0, red}}},
        {"{[text-event]a\nb[/text-event], red}", "[text-event]a\nb[/text-event]", {{0, red}}},
        // An opening matches the first closing tag after it; one whose line
        // ends first is left, and the next opening may match that tag.
        {"{[text-event][text-event]a[/text-event], red}", "[text-event]a", {{0, red}}},
        {"{[text-event]a\n[text-event]b[/text-event], red}", "[text-event]a\nb", {{0, red}}},
        {"{[text-event]a[/text-event]-[text-event]b[/text-event], red}", "a-b", {{0, red}}},
        {"{[text-event][text-event]a, red}", "[text-event][text-event]a", {{0, red}}},
        {"{a,red}{b,#00ff00}", "ab", {{0, red}, {1, Color(0, 255, 0)}}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.text);
        const ColoredText parsed = parseColorMarkup(row.text, base);
        EXPECT_EQ(parsed.plain, row.plain);
        EXPECT_EQ(parsed.colors, row.colors);
    }
}

TEST(TextMarkup, ALongTextOfOpeningsIsScannedInOnePass)
{
    // Built by appending: g++ 12 warns of a bounds overflow (-Warray-bounds)
    // inside operator+ for strings this long.
    std::string text(1'000'000, '{');
    text += "a,b}";
    std::string plain(999'999, '{');
    plain += 'a';
    EXPECT_EQ(parseColorMarkup(text, Color::white).plain, plain);

    // Event tags that no closing tag follows, in one coloured text.
    std::string tags;
    for (int tag = 0; tag < 100'000; ++tag)
        tags += "[text-event]";
    EXPECT_EQ(parseColorMarkup("{" + tags + ",red}", Color::white).plain, tags);
}

TEST_F(StaticTextTest, WideTextsWrapAt275Pixels)
{
    const StaticTextPtr text = bubble();
    std::string words;
    for (int n = 0; n < 30; ++n)
        words += "word ";
    text->addMessage("Ann", 44, words);
    EXPECT_LE(text->getCachedText().getTextSize().width, StaticText::kWrapWidth);
    const std::string shown = text->getText();
    EXPECT_GE(std::count(shown.begin(), shown.end(), '\n'), 2);
}

TEST_F(StaticTextTest, EachMessageExpiresAndTheLastLeavesTheMapOnTheForegroundCycle)
{
    const StaticTextPtr text = bubble();
    text->addMessage("Ann", 1, "one");
    setNow(2000);
    text->addMessage("Ann", 1, "two");
    setNow(3999);
    poll();
    EXPECT_EQ(text->getMessageCount(), 2u);
    setNow(4000);
    poll();
    EXPECT_EQ(text->getText(), "Ann says:\ntwo");
    setNow(5000);
    poll();
    EXPECT_FALSE(text->hasMessages());
    EXPECT_TRUE(world.removedStaticTexts.empty());
    g_foregroundMapDispatcher.poll();
    ASSERT_EQ(world.removedStaticTexts.size(), 1u);
    EXPECT_EQ(world.removedStaticTexts[0], text);
    // Emptied, it takes a new speaker.
    EXPECT_TRUE(text->addMessage("Bob", 2, "hi"));
}

TEST_F(StaticTextTest, ServerTextsAreBounded)
{
    const StaticTextPtr text = bubble();
    const std::string flood(100'000, 'x');
    text->addMessage(flood, 9, flood);
    EXPECT_EQ(text->getName().size(), StaticText::kMaxMessageLength);
    EXPECT_LE(text->getText().size(), StaticText::kMaxMessageLength + 200);
}

TEST_F(StaticTextTest, ScriptsCreateAndFillBubbles)
{
    run("t = StaticText.create()");
    EXPECT_EQ(text("t:addMessage('Ann', 1, 'Hello {world, #ff0000}!')"), "true");
    EXPECT_EQ(text("t:getColor().r .. ' ' .. t:getColor().g .. ' ' .. t:getColor().b .. ' ' .. t:getColor().a"), "239 239 0 255");
    EXPECT_EQ(text("t:addMessage('Bob', 1, 'hi')"), "false");
    run("t:setColor('#102030')");
    EXPECT_EQ(text("t:getColor().g"), "32");
}

}
