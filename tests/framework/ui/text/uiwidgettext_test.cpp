// A widget's text: setting it, cutting, auto-sizing, fonts, coloured text,
// text events with their areas and underlines, and the cached glyph quads.

#include <support/widgetfixture.h>

#include <framework/ui/text/eventlistenernames.h>

#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/gl/atlasregion.h>
#include <framework/graphics/gl/coordsbuffer.h>
#include <framework/graphics/text/fontmanager.h>
#include <framework/graphics/text/ttfloader.h>
#include <framework/resources/zbmldocument.h>
#include <framework/resources/zbmlnode.h>

#include <support/logcapture.h>
#include <support/poolframe.h>
#include <support/recordinghtmllayout.h>
#include <support/syntheticfont.h>
#include <support/testhtmlnode.h>
#include <support/texturedrawrecorder.h>
#include <support/truetypefont.h>
#include <support/vfsfixture.h>

#include <functional>

namespace {

// Records the text changes it is told of.
class TextProbe : public UIWidget
{
public:
    // New text first, old text second. There is one entry per notification, so the size tells how
    // many changes were announced.
    std::vector<std::pair<std::string, std::string>> changes;
    // Holds the name exactly as the hook received it, which is the requested name or path and not
    // the name of the font in use.
    std::vector<std::string> fontChanges;

protected:
    void onTextChange(const std::string& text, const std::string& oldText) override { changes.emplace_back(text, oldText); }
    void onFontChange(const std::string& font) override { fontChanges.push_back(font); }
};
using TextProbePtr = std::shared_ptr<TextProbe>;

// Every widget starts with a synthetic font of 6 x 10 glyphs.
class WidgetTextTest : public WidgetTest
{
protected:
    void SetUp() override
    {
        // The fonts are set before the test body runs, so every widget it makes finds them as
        // defaults.
        WidgetTest::SetUp();
        g_fonts.setDefaultWidgetFont(m_font);
        g_fonts.setDefaultFont(m_font);
    }
    // The font manager is global and would hand this fixture's font on to the next test, so both
    // defaults are taken back.
    void TearDown() override
    {
        WidgetTest::TearDown();
        g_fonts.setDefaultWidgetFont(nullptr);
        g_fonts.setDefaultFont(nullptr);
    }

    // The fixed rect keeps the widget from taking its size from its text. Tests about that sizing
    // make the probe directly instead.
    TextProbePtr makeText(const Rect& rect = Rect(0, 0, 200, 20))
    {
        TextProbePtr widget = make<TextProbe>();
        widget->setRect(rect);
        return widget;
    }

    // Applies the properties, one "key: value" a line, as a style.
    static void applyStyle(const UIWidgetPtr& widget, const std::string& properties)
    {
        // The properties become children of the "Style" line, so each needs its two leading spaces
        // and a closing newline. The first child of the document is then the style node itself.
        const ZBMLDocumentPtr document = ZBMLDocument::parseString("Style\n" + properties, "/styles/test.zbui", {});
        widget->applyStyle(document->childList().front());
    }

    // A widget of an HTML document.
    template<typename W>
    std::shared_ptr<W> makeHtml(const std::string& id, const UIWidgetPtr& parent = nullptr)
    {
        const auto widget = make<W>(id, parent);
        const auto node = makeTestHtmlNode();
        // The link is made in both directions: the node has to find its widget and the widget its
        // node.
        node->widget = widget;
        widget->setHtmlNode(node);
        return widget;
    }

    // Made anew for each test and shared with the font manager. Its 6 x 10 glyphs are the base of
    // the pixel numbers below: "abc" is 18 wide and one line is 10 high.
    std::shared_ptr<BitmapFont> m_font = makeSyntheticFont();
};

TEST_F(WidgetTextTest, settingTheSameTextAgainChangesNothingUnlessItWasColoured)
{
    const TextProbePtr widget = makeText();
    widget->setText("abc");
    widget->setText("abc");
    EXPECT_EQ(widget->changes.size(), 1u);

    // The text is still "abc", but the markup brings a span, so this counts as a change. The plain
    // setText after it counts again because it has to drop that span.
    widget->setColoredText("{abc, red}");
    ASSERT_EQ(widget->changes.size(), 2u);
    EXPECT_EQ(widget->getColorSpans().size(), 1u);
    widget->setText("abc");
    EXPECT_EQ(widget->changes.size(), 3u);
    EXPECT_TRUE(widget->getColorSpans().empty());

    // The second argument silences the notification only; the text is stored all the same.
    widget->setText("quiet", true);
    EXPECT_EQ(widget->changes.size(), 3u);
    EXPECT_EQ(widget->getText(), "quiet");
}

TEST_F(WidgetTextTest, upperCaseTouchesOnlyLettersAToZ)
{
    const TextProbePtr widget = makeText();
    widget->setText("abc é-z");
    // Turning the switch on converts the text already there, and the setText below shows that
    // later texts are converted as they come in.
    widget->setTextOnlyUpperCase(true);
    EXPECT_EQ(widget->getText(), "ABC é-Z");
    widget->setText("xy");
    EXPECT_EQ(widget->getText(), "XY");
}

TEST_F(WidgetTextTest, theOverflowLengthCutsBytesButNeverACharacter)
{
    // The length counts bytes and includes the overflow string: 5 less the 3 dots keeps "ab". A
    // length of 2 leaves no room beside the dots, so the whole text stays and the dots are added.
    // In the last two rows é takes 2 bytes: keeping 3 ends just after it, while keeping 2 would
    // split it, so the cut moves back to "a". The literals are split before "bcd" because b, c and
    // d would otherwise be read as digits of the hex escape.
    const struct
    {
        const char* name;
        uint16_t length;
        std::string text;
        std::string drawn;
    } cases[] = {
        {"cut", 5, "abcdefgh", "ab..."},
        {"not longer", 8, "abcdefgh", "abcdefgh"},
        {"within the overflow string", 2, "abcdefgh", "abcdefgh..."},
        {"off", 0, "abcdefgh", "abcdefgh"},
        {"at a sequence's end", 6, "a\xc3\xa9\xe2\x82\xac" "bcd", "a\xc3\xa9..."},
        {"inside a sequence", 5, "a\xc3\xa9\xe2\x82\xac" "bcd", "a..."},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const TextProbePtr widget = makeText();
        widget->setTextOverflowLength(row.length);
        widget->setText(row.text);
        EXPECT_EQ(widget->getDrawText(), row.drawn);
        // Only the drawn text is cut; getText() still returns all that was set.
        EXPECT_EQ(widget->getText(), row.text);
    }
}

TEST_F(WidgetTextTest, aWidgetWithoutSizeTakesItsTextsTimesTheScaleOfAtLeastOne)
{
    const struct
    {
        const char* name;
        float scale;
        Size size;
    } cases[] = {
        // (2 + 2 + 1 + 18) x s, (2 + 2 + 1 + 10) x s
        {"scale 2", 2.0f, Size(46, 30)},
        {"scale 0.5 counts as 1", 0.5f, Size(23, 15)},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Made without makeText, because a widget that has a size would not take one from its
        // text.
        const TextProbePtr widget = make<TextProbe>();
        widget->setPadding(2);
        widget->setTextOffset(Point(1, 1));
        widget->setFontScale(row.scale);
        // Each setter laid the empty text out and sized the widget to it.
        widget->setRect(Rect());
        widget->setText("abc");
        // The text size is the font's own, 18 x 10, at either scale; the scale enters only into
        // the widget's size.
        EXPECT_EQ(widget->getTextSize(), m_font->getTextSize("abc"));
        EXPECT_EQ(widget->getSize(), row.size);
    }
}

TEST_F(WidgetTextTest, horizontalAutoResizeWaitsWhileTheTextWraps)
{
    const TextProbePtr widget = makeText(Rect(0, 0, 100, 100));
    widget->setTextWrap(true);
    widget->setTextAutoResize(true);
    widget->setText("abcd");
    // The width has to stay at 100 because it is what the lines are wrapped to, while the height
    // already shrinks to one line.
    EXPECT_EQ(widget->getSize(), Size(100, 10));
    // Switching the wrap off resizes at once, without a new text or a poll: 4 glyphs of 6 pixels
    // make 24.
    widget->setTextWrap(false);
    EXPECT_EQ(widget->getSize(), Size(24, 10));
}

// Counts the layouts of its text.
class LayoutCounter : public UIWidget
{
public:
    int layouts = 0;
    // Counts every call that goes through the virtual function, whether from the test or from the
    // widget's own event, and then does the real layout.
    void updateText() override
    {
        ++layouts;
        UIWidget::updateText();
    }
};

TEST_F(WidgetTextTest, theGeometryEventLaysAWrappedTextOutOnlyWhenItsLayoutIsNotForTheNewSize)
{
    struct Case
    {
        const char* name;
        std::function<void(UIWidget&)> change;
        // Layouts run by the poll alone; those that the change makes by itself are subtracted.
        int layoutsInTheEvent;
    };
    // In the first row the layout was already made for width 30, so the event has nothing to do.
    // In each of the others something that the layout depends on is newer than the layout: the
    // width, the wrap options, the padding or the auto-resize switches.
    const Case cases[] = {
        {"resized and laid out at once",
            [](UIWidget& w) {
                w.setPixelWidth(30);
                w.updateText();
            },
            0},
        {"resized only", [](UIWidget& w) { w.setPixelWidth(30); }, 1},
        {"laid out, then resized again",
            [](UIWidget& w) {
                w.setPixelWidth(30);
                w.updateText();
                w.setPixelWidth(40);
            },
            1},
        {"laid out, then the wrap options changed",
            [](UIWidget& w) {
                w.setPixelWidth(30);
                w.updateText();
                w.setTextWrapOptions({WordBreak::BreakAll, OverflowWrap::Normal, Hyphens::None});
            },
            1},
        {"laid out, then the padding changed",
            [](UIWidget& w) {
                w.setPixelWidth(30);
                w.updateText();
                w.setPaddingLeft(2);
            },
            1},
        {"laid out, then the auto-resize switches changed",
            [](UIWidget& w) {
                w.setPixelWidth(30);
                w.updateText();
                w.storeTextSwitches(true, false, true);
            },
            1},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const auto widget = make<LayoutCounter>();
        widget->setRect(Rect(0, 0, 200, 20));
        widget->setTextWrap(true);
        widget->setText("aa bb cc");
        // Runs the events left from the set-up, so that the next poll answers only to the row's
        // change.
        g_dispatcher.poll();
        row.change(*widget);
        // Taken after the change, so a direct updateText() in it is not counted as work of the
        // event.
        const int before = widget->layouts;
        g_dispatcher.poll();
        EXPECT_EQ(widget->layouts - before, row.layoutsInTheEvent);
        // The text is 8 glyphs or 48 pixels wide. It fits on one line at the first width of 200
        // but not at 30 or 40, so a break proves that it was laid out for the new width.
        EXPECT_NE(widget->getDrawText().find('\n'), std::string::npos);
    }
}

TEST_F(WidgetTextTest, aTextNodeIsLaidOutAgainWhenItsElementsWrapOptionsChange)
{
    const auto element = makeHtml<UIWidget>("element");
    element->setRect(Rect(0, 0, 200, 20));
    element->setTextWrapOptions({WordBreak::Normal, OverflowWrap::Normal, Hyphens::Auto});
    const auto text = makeHtml<LayoutCounter>("text", element);
    // As a text node the widget goes by the wrap options of its element, which is why the options
    // are set on the parent here.
    std::static_pointer_cast<TestHtmlNode>(text->getHtmlNode())->type = HtmlNode::kTextNode;
    text->setRect(Rect(0, 0, 200, 20));
    text->setTextWrap(true);
    text->setText("aaaaaaaa");
    g_dispatcher.poll();
    // Five glyphs of 6 pixels fill the 30, so the word of eight breaks after the fifth.
    text->setPixelWidth(30);
    text->updateText();
    // A word broken where breaking anywhere is allowed takes a hyphen.
    EXPECT_EQ(text->getDrawText(), "aaaaa\naaa");
    // Only the element is touched, and the text keeps its width. The new layout in the poll
    // therefore has to come from noticing that the inherited options differ from those used last.
    element->setTextWrapOptions({WordBreak::Normal, OverflowWrap::BreakWord, Hyphens::Auto});
    g_dispatcher.poll();
    EXPECT_NE(text->getDrawText().find('-'), std::string::npos);
}

TEST_F(WidgetTextTest, styleFontSizeScalesByATenthAndBadValuesAreReported)
{
    const TextProbePtr widget = makeText();
    applyStyle(widget, "  font-size: 12px\n");
    EXPECT_FLOAT_EQ(widget->getFontScale(), 1.2f);
    // A size of 0 would give a scale of 0, so it is not taken and the earlier 1.2 stays.
    applyStyle(widget, "  font-size: 0\n");
    EXPECT_FLOAT_EQ(widget->getFontScale(), 1.2f);

    // 70000 is above 65535, the most an unsigned short holds. The length stays at 0 rather than
    // becoming the wrapped value, 70000 - 65536 = 4464.
    applyStyle(widget, "  text-overflow-length: 70000\n");
    EXPECT_EQ(widget->getTextOverflowLength(), 0);
    const LogCapture log;
    applyStyle(widget, "  text-overflow-length: -1\n");
    EXPECT_TRUE(log.saw("failed to cast node value '-1' to type 'unsigned short'"));

    // The overflow string is one byte here, so a length of 4 keeps three letters. No overflow-wrap
    // is given, and the last check shows that the other two options leave its value alone.
    applyStyle(widget, "  text: hello\n  text-overflow-length: 4\n  text-overflow-character: +\n  word-break: break-all\n  hyphens: none\n");
    EXPECT_EQ(widget->getDrawText(), "hel+");
    EXPECT_EQ(widget->getTextWrapOptions().wordBreak, WordBreak::BreakAll);
    EXPECT_EQ(widget->getTextWrapOptions().hyphens, Hyphens::None);
    EXPECT_EQ(widget->getTextWrapOptions().overflowWrap, OverflowWrap::BreakWord);
}

TEST_F(WidgetTextTest, fontsAreLookedUpByNameAndStrokesDeriveATrueTypeName)
{
    const TextProbePtr widget = makeText();
    {
        const LogCapture log;
        // The lookup fails and the widget keeps drawing with the default font, but the hook is
        // still told the requested name.
        widget->setFont("missing");
        EXPECT_TRUE(log.saw("font 'missing' not found"));
        EXPECT_EQ(widget->getFontPtr(), m_font);
        EXPECT_EQ(widget->fontChanges, std::vector<std::string>{"missing"});
    }

    // A bitmap font named like a TrueType one is that file at that size:
    // the stroke asks the loader for the family's bare name.
    g_fonts.setDefaultWidgetFont(std::make_shared<BitmapFont>("verdana_14"));
    // Made only after the default was replaced, since a widget gets its font from the default when
    // it is created.
    const TextProbePtr derived = make<TextProbe>();
    {
        const LogCapture log;
        derived->setStroke(1, Color(255, 0, 0));
        EXPECT_TRUE(log.saw("Failed to load TTF font: verdana"));
        // The stroke belongs to the font that could not be loaded, so its width stays 0 instead of
        // being kept without that font.
        EXPECT_EQ(derived->getStrokeWidth(), 0);
    }

    // Without a size in the name, only the stroke is kept.
    g_fonts.setDefaultWidgetFont(std::make_shared<BitmapFont>("plain"));
    const TextProbePtr plain = make<TextProbe>();
    const LogCapture log;
    // "plain" has no size after an underscore, so no file name can be derived from it: nothing is
    // loaded, nothing is logged and the font stays.
    plain->setStroke(2, Color(0, 0, 255));
    EXPECT_EQ(plain->getStrokeWidth(), 2);
    EXPECT_EQ(plain->getStrokeColor(), Color(0, 0, 255));
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(plain->getFont(), "plain");
}

class WidgetTrueTypeTest : public WidgetTextTest, public VfsFixture
{
protected:
    void SetUp() override
    {
        WidgetTextTest::SetUp();
        // The loader has to be running before a test asks for its first TrueType font.
        TTFLoader::init();
    }
    void TearDown() override
    {
        WidgetTextTest::TearDown();
        // Loaded fonts stay in the global manager under their names. They are dropped while the
        // loader is still running, so that a later test does not find them there.
        g_fonts.clearFonts();
        TTFLoader::terminate();
    }
};

TEST_F(WidgetTrueTypeTest, aTrueTypeFontIsLoadedOnceAndItsStrokeIsAnotherFont)
{
    // Written below work/ on disk and read back as /fonts/DejaVuSans.ttf through the virtual file
    // system.
    writeReal("work/fonts/DejaVuSans.ttf", readDejaVuSans());
    const TextProbePtr widget = make<TextProbe>();
    widget->setTTFFont("/fonts/DejaVuSans.ttf", 14, 0, Color::black);
    // The font is registered under the file's base name and its size, while the hook gets the path
    // that was asked for.
    EXPECT_EQ(widget->getFont(), "DejaVuSans_14");
    EXPECT_EQ(widget->fontChanges, std::vector<std::string>{"/fonts/DejaVuSans.ttf"});
    widget->setText("Hello");
    EXPECT_EQ(widget->getTextSize(), g_fonts.getFont("DejaVuSans_14")->getTextSize("Hello"));
    EXPECT_EQ(widget->getSize(), widget->getTextSize());

    widget->setStroke(1, Color(255, 0, 0));
    // Stroke width and colour with alpha are part of the name, so a stroked font is an entry of
    // its own beside the plain one.
    EXPECT_EQ(widget->getFont(), "DejaVuSans_14_s1_ff0000ff");
    const size_t fonts = g_fonts.getFonts().size();
    const TextProbePtr second = make<TextProbe>();
    second->setTTFFont("/fonts/DejaVuSans.ttf", 14, 1, Color(255, 0, 0));
    // File, size, stroke and colour are the same, which gives the same name, so the registered
    // font is used and the count does not grow.
    EXPECT_EQ(g_fonts.getFonts().size(), fonts);

    // The three ttf properties are combined into one font, and the plain font property gives way
    // to them even though it comes last.
    applyStyle(second, "  ttf-font: /fonts/DejaVuSans.ttf\n  ttf-font-size: 16\n  ttf-stroke: 2 #00ff00\n  font: ignored\n");
    EXPECT_EQ(second->getFont(), "DejaVuSans_16_s2_00ff00ff");

    const LogCapture log;
    second->setTTFFont("/fonts/none.ttf", 14, 0, Color::black);
    EXPECT_TRUE(log.saw("Failed to load TTF font: /fonts/none.ttf"));
    // A failed load changes nothing: the widget keeps the font it had.
    EXPECT_EQ(second->getFont(), "DejaVuSans_16_s2_00ff00ff");
}

TEST_F(WidgetTextTest, colourMarkupMakesSpansOfTheText)
{
    const Color red(255, 0, 0);
    const Color base(10, 20, 30);
    // Each span is a start index and a colour that holds until the next span. "Hello" covers 0 to
    // 4, so the rest starts at 5 in the widget's colour. The last comma divides text from colour,
    // which makes "a, b" the text of the second row. A brace that is not closed stays in the text
    // as it is.
    const struct
    {
        const char* name;
        std::string markup;
        std::string text;
        TextColors spans;
    } cases[] = {
        {"span then rest", "{Hello, #ff0000} world", "Hello world", {{0, red}, {5, base}}},
        {"greedy first group", "{a, b, red}", "a, b", {{0, red}}},
        {"plain", "no markup", "no markup", {{0, base}}},
        {"empty", "", "", {}},
        {"unclosed brace", "x {open, red", "x {open, red", {{0, base}}},
        {"unknown colour is white", "{w, nonsense}", "w", {{0, Color::white}}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const TextProbePtr widget = makeText();
        widget->setColor(base);
        widget->setColoredText(row.markup);
        EXPECT_EQ(widget->getText(), row.text);
        EXPECT_EQ(widget->getColorSpans(), row.spans);
        // Every row announces one change, even the empty markup that leaves the text empty.
        EXPECT_EQ(widget->changes.size(), 1u);
    }

    // Spans in the widget colour follow it.
    const TextProbePtr widget = makeText();
    widget->setColor(base);
    widget->setColoredText("{a, red} b");
    // The span at 1 had the widget's colour and turns black with it; the red one was named in the
    // markup and stays.
    widget->setColor(Color::black);
    EXPECT_EQ(widget->getColorSpans(), (TextColors{{0, red}, {1, Color::black}}));
}

TEST_F(WidgetTextTest, textEventsAreTakenOutOfTheText)
{
    const TextProbePtr colored = makeText();
    // A leading \x01 byte asks for no underline and is removed together with the tags. Positions
    // count in the cleaned text with the end one past the last character: Shop is 0 to 4 and Bank
    // 9 to 13.
    colored->setColoredText("[text-event]\x01Shop[/text-event] and [text-event]Bank[/text-event]");
    EXPECT_EQ(colored->getText(), "Shop and Bank");
    ASSERT_EQ(colored->getTextEvents().size(), 2u);
    const TextEvent& shop = colored->getTextEvents()[0];
    const TextEvent& bank = colored->getTextEvents()[1];
    EXPECT_EQ(std::tie(shop.text, shop.start, shop.end, shop.noUnderline), std::make_tuple(std::string("Shop"), 0u, 4u, true));
    EXPECT_EQ(std::tie(bank.text, bank.start, bank.end, bank.noUnderline), std::make_tuple(std::string("Bank"), 9u, 13u, false));

    // An event over a line break is no event, but loses its tags; the next
    // one is placed after its text.
    const TextProbePtr broken = makeText();
    broken->setColoredText("[text-event]a\nb[/text-event] [text-event]c[/text-event]");
    EXPECT_EQ(broken->getText(), "a\nb c");
    ASSERT_EQ(broken->getTextEvents().size(), 1u);
    EXPECT_EQ(broken->getTextEvents()[0].start, 4u);

    // Without a listener the markup of a plain text is shown; with one it
    // is parsed at the next layout.
    const TextProbePtr plain = makeText();
    plain->setText("Go [text-event]\x01here[/text-event]");
    EXPECT_TRUE(plain->getTextEvents().empty());
    plain->setEventListener(WidgetEvent::TextClick);
    // The "!" makes the text a new one. Setting the same text again would change nothing, so no
    // layout would parse the markup.
    plain->setText("Go [text-event]\x01here[/text-event]!");
    EXPECT_EQ(plain->getText(), "Go here!");
    ASSERT_EQ(plain->getTextEvents().size(), 1u);
    EXPECT_EQ(plain->getTextEvents()[0].start, 3u);
    EXPECT_EQ(plain->getTextEvents()[0].end, 7u);
    EXPECT_TRUE(plain->getTextEvents()[0].noUnderline);
}

TEST_F(WidgetTextTest, eventAreasCoverEachLineOfTheirSpanWithDashedUnderlines)
{
    const TextProbePtr widget = makeText(Rect(0, 0, 200, 20));
    widget->setTextAlign(Fw::AlignTopLeft);
    widget->setEventListener(WidgetEvent::TextClick);
    widget->setColoredText("ab [text-event]cd[/text-event]");
    // Fills the character rects from which the event areas are made, so it comes before the areas
    // are read.
    widget->updateTextCharRects();
    ASSERT_EQ(widget->getTextEventAreas().size(), 1u);
    // "cd" starts at the fourth glyph, x = 3 * 6 = 18, and is 12 wide. Both corners are inclusive,
    // so 29 is the last column that hits and 30 the first that misses.
    EXPECT_EQ(widget->getTextEventAreas()[0].rect, Rect(Point(18, 0), Point(29, 9)));
    EXPECT_EQ(widget->getTextByPos(Point(29, 9)), "cd");
    EXPECT_EQ(widget->getTextByPos(Point(30, 5)), "");

    // Two-pixel dashes every four pixels along the bottom two rows.
    TextureDrawRecorder recorder;
    // This fixture does not start the draw pool itself, so it runs just around the one recorded
    // frame.
    g_drawPool.init();
    recordPoolFrame([&] { widget->drawSelf(DrawPoolType::ForegroundUI); });
    g_drawPool.terminate();
    ASSERT_EQ(recorder.coordsDraws().size(), 2u);
    // The glyphs are drawn first and the underline second, as plain quads without a texture.
    const auto& underline = recorder.coordsDraws()[1];
    EXPECT_EQ(underline.texture, nullptr);
    CoordsBuffer dashes;
    // The area spans columns 18 to 29, so dashes start at 18, 22 and 26; the next one would start
    // at 30, outside it.
    for (const int x : {18, 22, 26})
        dashes.addRect(Rect(Point(x, 8), Point(x + 1, 9)));
    EXPECT_EQ(underline.coords->getVertices(), dashes.getVertices());

    // Wrapped over two lines: one area a line, each from its own left edge.
    const TextProbePtr wrapped = makeText(Rect(0, 0, 35, 40));
    wrapped->setTextAlign(Fw::AlignTopLeft);
    wrapped->setTextWrap(true);
    wrapped->setEventListener(WidgetEvent::TextHover);
    wrapped->setColoredText("a [text-event]bb cc[/text-event]");
    ASSERT_EQ(wrapped->getDrawText(), "a bb \ncc");
    wrapped->updateTextCharRects();
    ASSERT_EQ(wrapped->getTextEventAreas().size(), 2u);
    // The space after "bb" stays on the first line but is left out of the area, which ends at
    // column 23.
    EXPECT_EQ(wrapped->getTextEventAreas()[0].rect, Rect(Point(12, 0), Point(23, 9)));
    EXPECT_EQ(wrapped->getTextEventAreas()[1].rect, Rect(Point(0, 10), Point(11, 19)));

    // Both bits are cleared although only one was set. With no text listener left, the areas go
    // too.
    wrapped->removeEventListener(WidgetEvent::TextClick | WidgetEvent::TextHover);
    EXPECT_TRUE(wrapped->getTextEventAreas().empty());
}

// An HTML widget's text and font reach the layout through the refresh queue:
// its own box layout, the content-sized boxes around it, and the placement
// of its siblings; the text itself is laid out by the box layout, later.
TEST_F(WidgetTextTest, anHtmlWidgetsTextAndFontAskForItsBoxLayoutAndItsContentSizedAncestors)
{
    // Stands in for the layout and notes each call by kind and widget id, in order, so the
    // requests can be compared without real geometry.
    RecordingHtmlLayout layout;
    const struct
    {
        const char* name;
        std::function<void(TextProbe&)> change;
    } cases[] = {
        {"text", [](TextProbe& text) { text.setText("hello"); }},
        {"font",
            [](TextProbe& text) {
                const LogCapture log;
                // The lookup fails, but the request still asks for the same layouts as a new text
                // does.
                text.setFont("missing");
            }},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const UIWidgetPtr outer = makeHtml<UIWidget>("outer");
        const UIWidgetPtr box = makeHtml<UIWidget>("box", outer);
        const TextProbePtr text = makeHtml<TextProbe>("text", box);
        makeHtml<UIWidget>("sibling", box);
        // Both ancestors get one side from their content, so a change in the text may change them
        // as well and has to climb through both.
        outer->setHeight("fit-content");
        box->setWidth("fit-content");
        // Carries out the requests caused by building the tree; the clear below then leaves only
        // those of the row's change.
        g_dispatcher.poll();
        layout.calls.clear();
        row.change(*text);
        g_dispatcher.poll();
        EXPECT_EQ(layout.calls,
            (std::vector<std::string>{"boxLayout:text", "placement:text", "boxLayout:box", "placement:box", "boxLayout:outer",
                "placement:sibling"}));
        // The next row builds a tree with the same ids, so this one is removed first.
        widgets.destroyAll();
    }
}

// A text node that takes a new height from its text changes the content
// height of its element, whose width fixes its lines: the content-sized
// heights above are measured again.
TEST_F(WidgetTextTest, aTextNodesNewHeightMarksTheContentSizedHeightsAbove)
{
    RecordingHtmlLayout layout;
    // The fixed width and the table cell pass the new height on to the element and to outer. A
    // plain block sized from its content does not ask again here, and neither does a widget whose
    // node is not a text node.
    const struct
    {
        const char* name;
        int nodeType;
        const char* elementWidth;
        DisplayType elementDisplay;
        std::vector<std::string> expected;
    } cases[] = {
        {"in an element of fixed width", HtmlNode::kTextNode, "100px", DisplayBlock, {"boxLayout:element", "boxLayout:outer"}},
        {"in an element sized from content", HtmlNode::kTextNode, "fit-content", DisplayBlock, {}},
        {"in a table cell sized from content", HtmlNode::kTextNode, "fit-content", DisplayTableCell,
            {"boxLayout:element", "boxLayout:outer"}},
        {"an element, not a text node", 0, "100px", DisplayBlock, {}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const UIWidgetPtr outer = makeHtml<UIWidget>("outer");
        const UIWidgetPtr element = makeHtml<UIWidget>("element", outer);
        const TextProbePtr text = makeHtml<TextProbe>("text", element);
        // The node type is the only thing that tells a text node from an element here, so it is
        // set before the first text and layout.
        std::static_pointer_cast<TestHtmlNode>(text->getHtmlNode())->type = row.nodeType;
        outer->setHeight("fit-content");
        element->setHeight("fit-content");
        element->setWidth(row.elementWidth);
        element->setDisplay(row.elementDisplay);
        text->setText("hello");
        g_dispatcher.poll();
        // Drops the calls that setText itself caused, so what follows comes from the new height
        // alone.
        layout.calls.clear();
        // What the box layout runs: the text of no size takes the size of its glyphs.
        text->updateText();
        // Confirms that the height did change, to one line of glyphs; otherwise an empty list of
        // calls would prove nothing.
        EXPECT_EQ(text->getHeight(), 10);
        g_dispatcher.poll();
        EXPECT_EQ(layout.calls, row.expected);
        widgets.destroyAll();
    }
}

class WidgetTextDrawTest : public WidgetTextTest
{
protected:
    void SetUp() override
    {
        WidgetTextTest::SetUp();
        g_drawPool.init();
    }
    void TearDown() override
    {
        WidgetTextTest::TearDown();
        // Ends the draw pool after the base has torn down, the reverse of the order in SetUp.
        g_drawPool.terminate();
    }

    void drawFrame(const UIWidgetPtr& widget)
    {
        // Earlier draws are removed first, so the recorder holds just this frame when the test
        // looks at it.
        recorder.clearDraws();
        recordPoolFrame([&] { widget->drawSelf(DrawPoolType::ForegroundUI); });
    }

    // Whether the last frame built its quads: the test empties the buffer
    // after each frame, and only a build fills it again.
    bool rebuilt()
    {
        // Works only because a recorded draw points to the buffer that the widget keeps between
        // frames. It also empties that buffer, so it is called once per frame and a second call
        // would return false.
        bool filled = false;
        for (const auto& draw : recorder.coordsDraws()) {
            // There is no early return, since every buffer has to be emptied for the next frame's
            // answer to be right.
            filled = filled || draw.coords->getVertexCount() > 0;
            draw.coords->clear();
        }
        return filled;
    }

    TextureDrawRecorder recorder;
};

TEST_F(WidgetTextDrawTest, quadsAreBuiltOnlyForANewRectANewAtlasPlaceOrANewLayout)
{
    const TextProbePtr widget = makeText(Rect(10, 10, 100, 20));
    widget->setText("steady");
    drawFrame(widget);
    ASSERT_EQ(recorder.coordsDraws().size(), 1u);
    EXPECT_EQ(recorder.coordsDraws()[0].texture, m_font->getTexture());
    EXPECT_EQ(recorder.coordsDraws()[0].color, Color::white);
    EXPECT_TRUE(rebuilt());

    // Declared outside the rows because the atlas is given its address, and later frames still
    // draw from that place.
    const AtlasRegion region;
    // The rows build on each other: each frame starts from the quads cached by the one before, so
    // their order matters. A new colour is passed with the draw and not stored in the quads, which
    // is why it does not rebuild them.
    const struct
    {
        const char* name;
        std::function<void()> change;
        bool rebuilds;
    } frames[] = {
        {"unchanged", [] {}, false},
        {"moved by a pixel", [&] { widget->move(11, 10); }, true},
        {"unchanged after the move", [] {}, false},
        {"font texture placed in the atlas", [&] { recorder.placeInAtlas(*m_font->getTexture(), &region); }, true},
        {"still in the atlas", [] {}, false},
        {"new text", [&] { widget->setText("other"); }, true},
        {"colour only", [&] { widget->setColor(Color(1, 2, 3)); }, false},
    };
    for (const auto& frame : frames) {
        SCOPED_TRACE(frame.name);
        frame.change();
        drawFrame(widget);
        EXPECT_EQ(recorder.coordsDraws().size(), 1u);
        EXPECT_EQ(rebuilt(), frame.rebuilds);
    }

    // With an alpha of 0 nothing could be seen, so no draw is made at all.
    widget->setColor(Color(1, 2, 3, 0));
    drawFrame(widget);
    EXPECT_TRUE(recorder.coordsDraws().empty());
}

TEST_F(WidgetTextDrawTest, eachColourIsOneDrawAndAPlainTextOne)
{
    const TextProbePtr widget = makeText();
    widget->setColoredText("{red, #ff0000} and {blue, #0000ff}");
    drawFrame(widget);
    std::vector<Color> colors;
    for (const auto& draw : recorder.coordsDraws())
        colors.push_back(draw.color);
    // The text between the groups takes the widget's colour, white here, and the draws follow the
    // order of the text.
    EXPECT_EQ(colors, (std::vector<Color>{Color(255, 0, 0), Color::white, Color(0, 0, 255)}));

    // A plain text drops the spans, so one draw is enough again.
    widget->setText("plain");
    drawFrame(widget);
    EXPECT_EQ(recorder.coordsDraws().size(), 1u);
}

TEST_F(WidgetTextDrawTest, aScaledTextIsLaidInTheUnscaledRect)
{
    // The corners are inclusive, so the widget is 200 x 40. With the offset its top left is (104,
    // 52), and dividing by the scale of 2 gives the (52, 26) used below.
    const TextProbePtr widget = makeText(Rect(Point(100, 50), Point(299, 89)));
    widget->setTextOffset(Point(4, 2));
    widget->setFontScale(2.0f);
    widget->setText("a");
    drawFrame(widget);
    ASSERT_EQ(recorder.coordsDraws().size(), 1u);

    std::vector<Point> positions;
    Size size;
    // The expected quads come from the font itself at its own size. If they match, the scale of 2
    // is not part of the vertices.
    m_font->calculateGlyphsPositions("a", Fw::AlignCenter, positions, &size);
    CoordsBuffer expected;
    m_font->fillTextCoords(expected, "a", size, Fw::AlignCenter, Rect(Point(52, 26), Point(151, 46)), positions);
    EXPECT_EQ(recorder.coordsDraws()[0].coords->getVertices(), expected.getVertices());
}

}
