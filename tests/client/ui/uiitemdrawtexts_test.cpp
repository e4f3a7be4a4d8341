// The texts an item widget draws over its item: which font, which count and
// when, the time left and the charges, each in its corner and colour. The
// glyphs are read back by their places in a made-up font.

#include "uitest.h"

#include <client/things/item.h>
#include <client/ui/itemwidgettexts.h>
#include <client/ui/uiitem.h>
#include <framework/graphics/text/fontmanager.h>
#include <framework/resources/gameconfig.h>
#include <framework/resources/gamefontsource.h>

#include <support/syntheticfont.h>
#include <support/texturedrawrecorder.h>

#include <functional>
#include <optional>

namespace {

using namespace uitest;

// Shared by the font maker and by drawnText, which must agree on the glyph cells for the texts to
// be read back.
constexpr SyntheticFontMetrics kGlyphs{};

struct DrawnText
{
    std::string text;
    Rect bounds;
    Color color;
    // Used just to compare addresses, to tell which font was drawn; it does not keep the texture
    // alive.
    const Texture* texture = nullptr;
};

// Every glyph the recorder saw, as one text: the tests draw one at a time.
std::optional<DrawnText> drawnText(const TextureDrawRecorder& recorder)
{
    if (recorder.rectDraws().empty())
        return std::nullopt;
    DrawnText drawn;
    for (const TextureDrawRecorder::RectDraw& glyph : recorder.rectDraws()) {
        // Turns the place in the font's sheet back into a character, with 16 glyphs to a row. The
        // digit '2' has code 50: column 2 of row 3, and 2 + 16 * 3 = 50.
        drawn.text += static_cast<char>(glyph.src.x1 / kGlyphs.glyphWidth + 16 * (glyph.src.y1 / kGlyphs.glyphHeight));
        // A new DrawnText has invalid bounds, so the first glyph sets them and the following ones
        // widen them. Colour and texture are simply those of the last glyph.
        drawn.bounds = drawn.bounds.isValid() ? drawn.bounds.united(glyph.dest) : glyph.dest;
        drawn.color = glyph.color;
        drawn.texture = glyph.texture.get();
    }
    return drawn;
}

// Gives the game configuration's fonts one font for every name.
class OneFontSource : public GameFontSource
{
public:
    explicit OneFontSource(std::shared_ptr<BitmapFont> font) : m_font(std::move(font)) {}
    std::string loadTTFFont(const std::string&, int, int, const Color&) override { return {}; }
    // The name asked for is passed back with the one font, so a lookup succeeds whatever name the
    // configuration uses.
    Font getFont(const std::string& name) override { return {m_font, name}; }
    void setDefaultWidgetFont(const std::shared_ptr<BitmapFont>&) override {}

private:
    std::shared_ptr<BitmapFont> m_font;
};

class ItemTextsTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The font manager is a global, so TearDown takes the font out again before the base class
        // cleans up; otherwise the next test would start with it.
        g_fonts.setDefaultWidgetFont(m_widgetFont);
    }
    void TearDown() override
    {
        g_fonts.setDefaultWidgetFont(nullptr);
        UiTest::TearDown();
    }

    // A widget at (0, 0) of 64 x 64 showing an item of the type.
    UIItemPtr makeShowing(int type, int count = 0)
    {
        const UIItemPtr widget = make<UIItem>();
        // The id comes first so that the count is written to an item that exists.
        widget->setItemId(type);
        widget->setItemCount(count);
        return widget;
    }
    static std::optional<DrawnText> textOf(const UIItemPtr& widget)
    {
        // Has to exist before the widget is drawn, as it collects the draws made during its life.
        // A fresh one for each call keeps the texts of two draws apart.
        const TextureDrawRecorder recorder;
        drawnBy(widget);
        return drawnText(recorder);
    }

    std::shared_ptr<BitmapFont> m_widgetFont = makeSyntheticFont(kGlyphs);
};

TEST_F(ItemTextsTest, TheCountShowsForStacksOfTwoAndForAnyChargesOrQuiverLoad)
{
    struct Case
    {
        const char* name;
        int type;
        int count;
        std::function<void(UIItem&)> setUp;
        // Null means that no text may be drawn, which differs from a drawn "0".
        const char* text;
    };
    const auto nothing = [](UIItem&) {};
    // 12999 gives "12K", so thousands are cut and not rounded. A single item of a stack shows
    // nothing, while one charge or a quiver's load of one does.
    const Case cases[] = {
        {"a stack of one", Stackable, 1, nothing, nullptr},
        {"a stack of two", Stackable, 2, nothing, "2"},
        {"a stack of 1234", Stackable, 1234, nothing, "1,234"},
        {"a stack of 12999", Stackable, 12999, nothing, "12K"},
        {"one charge", Chargeable, 1, nothing, "1"},
        {"no charges", Chargeable, 0, nothing, nullptr},
        {"a quiver of one", Quiver, 1, nothing, "1"},
        {"not countable", Plain, 5, nothing, nullptr},
        {"a display count of 0", Plain, 5, [](UIItem& w) { w.setDisplayCount(0); }, "0"},
        {"a display count of 0 not shown", Plain, 5,
            [](UIItem& w) {
                w.setDisplayCount(0);
                // With the display count switched off, the item's own count of 5 does not step in,
                // because Plain is not countable.
                w.setShowCount(false);
            },
            nullptr},
        {"a display count over a stack", Stackable, 20, [](UIItem& w) { w.setDisplayCount(7); }, "7"},
        {"the stack's own count again", Stackable, 20,
            [](UIItem& w) {
                w.setDisplayCount(7);
                w.clearDisplayCount();
            },
            "20"},
        {"showCount is only for display counts", Stackable, 20, [](UIItem& w) { w.setShowCount(false); }, "20"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const UIItemPtr widget = makeShowing(row.type, row.count);
        row.setUp(*widget);
        const std::optional<DrawnText> drawn = textOf(widget);
        if (!row.text) {
            // The streamed text is evaluated just when the expectation fails, which is when drawn
            // holds a value.
            EXPECT_FALSE(drawn) << drawn->text;
            continue;
        }
        ASSERT_TRUE(drawn);
        EXPECT_EQ(drawn->text, row.text);
        EXPECT_EQ(drawn->color, ItemWidgetTexts::kCountColor);
        // Right and bottom in (x1, y1, x2 - 2, y2 - 1).
        EXPECT_EQ(drawn->bounds.x2, 61);
        EXPECT_EQ(drawn->bounds.y2, 62);
    }
}

TEST_F(ItemTextsTest, TheTimeLeftIsCentredUnderAMinuteAndColouredByWhatIsLeft)
{
    struct Case
    {
        uint32_t seconds;
        uint32_t largest;
        bool running;
        const char* text;
        Color color;
        int left;
    };
    // Centred in (x1, y1, x2 - 1, y2) under a minute, else on its left.
    const Case cases[] = {
        {59, 59, true, "59s", ItemWidgetTexts::kPlentyColor, 22},
        {60, 600, true, "1m00", ItemWidgetTexts::kRunningOutColor, 0},
        // A paused clock shows what it kept.
        {3599, 7200, false, "59m59", ItemWidgetTexts::kHalfGoneColor, 0},
        {7384, 7384, true, "2h03m", ItemWidgetTexts::kPlentyColor, 0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.text);
        const UIItemPtr widget = makeShowing(Plain);
        const ItemPtr& item = widget->getItem();
        // The item is given its largest time first and then the time left, and the colour follows
        // the share between them: 60 of 600 is a tenth and running out, 3599 of 7200 is just under
        // a half, and 7384 of 7384 is plenty. The text drops the smaller unit: 7384 is 2 h, 3 min
        // and 4 s, shown as "2h03m".
        item->setDurationTime(row.largest);
        item->setDurationTime(row.seconds);
        item->setDurationRunning(row.running);
        EXPECT_FALSE(textOf(widget)) << "not shown";
        widget->setShowDuration(true);
        const std::optional<DrawnText> drawn = textOf(widget);
        ASSERT_TRUE(drawn);
        EXPECT_EQ(drawn->text, row.text);
        EXPECT_EQ(drawn->color, row.color);
        EXPECT_EQ(drawn->bounds.x1, row.left);
        EXPECT_EQ(drawn->bounds.y2, 63);
    }
    // Nothing left, nothing drawn.
    const UIItemPtr done = makeShowing(Plain);
    done->setShowDuration(true);
    EXPECT_FALSE(textOf(done));
}

TEST_F(ItemTextsTest, TheChargesSitTopLeftWhenTheItemShowsThem)
{
    const UIItemPtr widget = makeShowing(Plain);
    const ItemPtr& item = widget->getItem();
    item->setCharges(3);
    item->setMaxCharges(10);
    widget->setShowCharges(true);
    // Two switches have to agree: the widget's setShowCharges and the item's setDisplayCharges.
    // Here just the first is on; at the end of the test just the second is.
    EXPECT_FALSE(textOf(widget)) << "the item does not show its charges";
    item->setDisplayCharges(true);
    const std::optional<DrawnText> drawn = textOf(widget);
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->text, "3");
    // 3 of 10 charges are left, which falls into the middle colour.
    EXPECT_EQ(drawn->color, ItemWidgetTexts::kHalfGoneColor);
    EXPECT_EQ(drawn->bounds.topLeft(), Point(2, 2));
    widget->setShowCharges(false);
    EXPECT_FALSE(textOf(widget));
}

TEST_F(ItemTextsTest, TheItemCountFontElseTheWidgetsElseNoText)
{
    const UIItemPtr widget = makeShowing(Stackable, 5);
    // No item count font is loaded yet, so the widget's own font is used. value() throws if
    // nothing was drawn, which fails the test instead of reading an empty result.
    EXPECT_EQ(textOf(widget).value().texture, m_widgetFont->getTexture().get());

    const std::shared_ptr<BitmapFont> countFont = makeSyntheticFont(kGlyphs);
    OneFontSource fonts(countFont);
    // The configuration is global and is about to point at a local object, so the program's source
    // is kept and put back before that object goes out of scope.
    GameFontSource* const programFonts = g_gameConfig.getFontSource();
    g_gameConfig.setFontSource(&fonts);
    g_gameConfig.loadFonts();
    EXPECT_EQ(textOf(widget).value().texture, countFont->getTexture().get());
    // Drops the fonts loaded above. Otherwise the count font would still draw the text in the last
    // check.
    g_gameConfig.terminate();
    g_gameConfig.setFontSource(programFonts);

    g_fonts.setDefaultWidgetFont(nullptr);
    // The widget is made anew, after both fonts are gone; the first one was built while the
    // default font was still set.
    EXPECT_FALSE(textOf(makeShowing(Stackable, 5)));
}

} // namespace
