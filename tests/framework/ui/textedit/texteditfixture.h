#pragma once

// Editors for the tests: laid out with the synthetic font (6 x 10 glyphs,
// the space drawn as nothing), the UI manager reading a fake window for the
// clipboard and the modifiers, and the protected handlers in reach.

#include <support/widgetfixture.h>

#include <framework/core/clock.h>
#include <framework/core/utf8boundaries.h>
#include <framework/graphics/text/fontmanager.h>
#include <framework/ui/mouse.h>
#include <framework/ui/textedit/uitextedit.h>
#include <framework/ui/uimanager.h>

#include <support/fakewindow.h>
#include <support/syntheticfont.h>

extern PlatformWindow& g_window;

class ReachableTextEdit : public UITextEdit
{
public:
    using UITextEdit::onDoubleClick;
    using UITextEdit::onFocusChange;
    using UITextEdit::onHoverChange;
    using UITextEdit::onKeyPress;
    using UITextEdit::onKeyText;
    using UITextEdit::onMouseMove;
    using UITextEdit::onMousePress;

    struct AreaUpdate
    {
        Point offset;
        Size visibleSize;
        Size totalSize;
    };
    std::vector<AreaUpdate> areaUpdates;

protected:
    void onTextAreaUpdate(const Point& offset, const Size& visibleSize, const Size& totalSize) override
    {
        areaUpdates.push_back({offset, visibleSize, totalSize});
    }
};
using ReachableTextEditPtr = std::shared_ptr<ReachableTextEdit>;

class TextEditTest : public WidgetTest
{
protected:
    static constexpr int kGlyphWidth = 6;
    static constexpr int kGlyphHeight = 10;

    void SetUp() override
    {
        WidgetTest::SetUp();
        setNow(0);
        g_ui.setWindow(window);
        m_fontBefore = g_fonts.getDefaultWidgetFont();
    }
    void TearDown() override
    {
        WidgetTest::TearDown();
        g_fonts.setDefaultWidgetFont(m_fontBefore);
        g_ui.setWindow(g_window);
    }

    // An editor in the test's font at the rect (ten glyphs wide by default)
    // holding the text.
    ReachableTextEditPtr makeEdit(const std::string& text = {}, const Rect& rect = Rect(10, 20, 60, 12), bool multiline = false)
    {
        // A new widget takes the default widget font.
        g_fonts.setDefaultWidgetFont(font);
        auto edit = make<ReachableTextEdit>();
        edit->setMultiline(multiline);
        edit->setRect(rect);
        g_dispatcher.poll();
        edit->setText(text);
        return edit;
    }

    static void setNow(int64_t millis) { g_clock.setCurrentMicros(millis * 1000); }

    bool press(const ReachableTextEditPtr& edit, Fw::Key key, int modifiers = Fw::KeyboardNoModifier)
    {
        return edit->onKeyPress(static_cast<uint8_t>(key), modifiers, 0);
    }

    // The screen point inside the glyph at a displayed column and line of
    // an editor laid out from (10, 20) without scrolling.
    static Point glyphPoint(int column, int line = 0, int dx = 1) { return {10 + column * kGlyphWidth + dx, 20 + line * kGlyphHeight + 2}; }

    FakeWindow window;
    BitmapFontPtr font = makeSyntheticFont({kGlyphWidth, kGlyphHeight});

private:
    BitmapFontPtr m_fontBefore;
};
