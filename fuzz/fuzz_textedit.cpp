// Any bytes as the text an editor is given (pasted, appended, typed or set)
// and as a run of keys, cursor positions, selections and clicks. The first
// byte picks the editor's switches; then each step is one byte naming the
// edit and the bytes it reads. Whatever the steps, the cursor and the
// selection stay within the text and on its character boundaries, and a
// text built only from valid UTF-8 stays valid.

#include <framework/core/utf8boundaries.h>
#include <framework/events/eventdispatcher.h>
#include <framework/graphics/gl/texture.h>
#include <framework/graphics/image/image.h>
#include <framework/graphics/text/bitmapfont.h>
#include <framework/graphics/text/fontmanager.h>
#include <framework/ui/textedit/uitextedit.h>
#include <framework/ui/uimanager.h>
#include <framework/window/platformwindow.h>
#include <framework/window/windowimage.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace {

// A window of nothing but a clipboard and the modifiers.
class ClipboardWindow : public PlatformWindow
{
public:
    void init() override {}
    void terminate() override {}
    void move(const Point&) override {}
    void resize(const Size&) override {}
    void show() override {}
    void hide() override {}
    void maximize() override {}
    void poll() override {}
    void swapBuffers() override {}
    void showMouse() override {}
    void hideMouse() override {}
    Size getDisplaySize() const override { return {1920, 1080}; }
    std::string getPlatformType() const override { return "fuzz"; }
    int createMouseCursor(const std::vector<CursorFrame>&, const Point&) override { return -1; }
    void setMouseCursor(int) override {}
    void restoreMouseCursor() override {}
    void setTitle(std::string_view) override {}
    void setMinimumSize(const Size&) override {}
    void setFullscreen(bool) override {}
    void setVerticalSync(bool) override {}
    void setIcon(const WindowImage&) override {}
    void setClipboardText(std::string_view text) override { clipboard = text; }
    std::string getClipboardText() const override { return clipboard; }
    void setModifiers(int modifiers) { m_input.setKeyboardModifiers(modifiers); }

    std::string clipboard;
};

// Makes the key and mouse handlers public, so that the steps can call them directly.
class FuzzedTextEdit : public UITextEdit
{
public:
    using UITextEdit::onDoubleClick;
    using UITextEdit::onKeyPress;
    using UITextEdit::onKeyText;
    using UITextEdit::onMouseMove;
    using UITextEdit::onMousePress;
};

// Builds the font in memory, so no font file is needed. The texture is a grid of 16 by 16 cells,
// each 8 pixels wide and 10 high; codes below 32 get no glyph data.
std::shared_ptr<BitmapFont> makeEditFont()
{
    auto font = std::make_shared<BitmapFont>("fuzz");
    font->setGlyphHeight(10);
    font->setGlyphSpacing(Size(1, 2));
    font->setTexture(std::make_shared<Texture>(std::make_shared<Image>(Size(16 * 8, 16 * 10)), MipmapChain::None));
    for (int glyph = 32; glyph < BitmapFont::kGlyphCount; ++glyph) {
        const auto index = static_cast<uint8_t>(glyph);
        // Widths run from 0 to 6 and so fit the cell: 'A' (65) is 2 wide, while 'F' (70) has no
        // width at all.
        const int width = glyph % 7;
        font->setGlyphTextureCoords(index, Rect((glyph % 16) * 8, (glyph / 16) * 10, width, 10));
        font->setGlyphSize(index, Size(width, 10));
        font->setGlyphOffset(index, Point(glyph % 3 - 1, 0));
        font->setGlyphAdvance(index, width);
    }
    return font;
}

constexpr Fw::Key kKeys[] = {Fw::KeyTab, Fw::KeyBackspace, Fw::KeyEnter, Fw::KeyDelete, Fw::KeyHome, Fw::KeyEnd, Fw::KeyUp,
    Fw::KeyDown, Fw::KeyLeft, Fw::KeyRight, Fw::KeyA, Fw::KeyC, Fw::KeyV, Fw::KeyX};
constexpr int kModifiers[] = {Fw::KeyboardNoModifier, Fw::KeyboardCtrlModifier, Fw::KeyboardShiftModifier};

// The input read step by step; past its end every read gives zeros.
class Steps
{
public:
    Steps(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool done() const { return m_at >= m_size; }
    uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    // Read as signed, -128 to 127, so that positions before the start are tried too: byte 0xFF is
    // -1.
    int number() { return static_cast<int>(static_cast<int8_t>(byte())); }
    // The first byte gives the length modulo 24, so a byte of 50 asks for 2. The bytes are taken
    // raw and may be invalid UTF-8 or hold zeros.
    std::string text()
    {
        const size_t length = std::min<size_t>(byte() % 24, m_size - std::min(m_at, m_size));
        std::string bytes(reinterpret_cast<const char*>(m_data + m_at), length);
        m_at += length;
        return bytes;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// Aborting makes the fuzzer keep the input as a crash. The text is printed as a C string, so a
// zero byte in it cuts the printed text short.
[[noreturn]] void fail(const char* what, const UITextEdit& edit)
{
    std::fprintf(stderr, "%s: text '%s', cursor %d, selection %d..%d\n", what, edit.getText().c_str(), edit.getCursorPos(),
        edit.getSelectionStart(), edit.getSelectionEnd());
    std::abort();
}

void check(const UITextEdit& edit, bool onlyValidText)
{
    const std::string& text = edit.getText();
    const auto length = static_cast<int>(text.size());
    // A position is on a boundary when rounding it down leaves it unchanged: in a text of one
    // two-byte character, 0 and 2 pass, while 1 rounds to 0 and fails. The range is tested first,
    // so a negative position never reaches the cast to size_t.
    const auto onBoundary = [&](int pos) {
        return pos >= 0 && pos <= length && stdext::utf8_floor_boundary(text, static_cast<size_t>(pos)) == static_cast<size_t>(pos);
    };
    // The selection's ends are tested even when nothing is selected, so what the editor reports
    // then must also lie within the text.
    if (!onBoundary(edit.getCursorPos()) || !onBoundary(edit.getSelectionStart()) || !onBoundary(edit.getSelectionEnd()))
        fail("a position off the text or inside a character", edit);
    if (edit.getSelectionStart() > edit.getSelectionEnd())
        fail("a selection out of order", edit);
    if (onlyValidText && !stdext::utf8_is_valid(text))
        fail("invalid UTF-8 from valid inserts", edit);
    // For a shown text the right side is 0 and the test cannot fail; a hidden one of 5 bytes needs
    // at least 5 displayed bytes.
    if (edit.getDisplayedText().size() < (edit.isTextHidden() ? text.size() : 0))
        fail("a mask shorter than the text", edit);
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        g_dispatcher.init();
        return true;
    }();
    static ClipboardWindow window;
    static const std::shared_ptr<BitmapFont> font = makeEditFont();
    (void)ready;
    if (size < 1)
        return 0;
    g_ui.setWindow(window);
    // The window outlives the input. Text left by an earlier one could be pasted here without
    // onlyValidText knowing of it, and a crash would not repeat from its input alone.
    window.clipboard.clear();

    Steps steps(data, size);
    const uint8_t switches = steps.byte();
    // A new editor takes the default widget font.
    g_fonts.setDefaultWidgetFont(font);
    auto edit = std::make_shared<FuzzedTextEdit>();
    edit->setMultiline((switches & 1) != 0);
    edit->setTextHidden((switches & 2) != 0);
    edit->setTextWrap((switches & 4) != 0);
    edit->setSelectable((switches & 8) == 0);
    edit->setMaxLength((switches & 16) != 0 ? 40 : 0);
    edit->setTextHorizontalAutoResize((switches & 32) != 0);
    // The top two bits pick a width of 20, 50, 80 or 110: switches of 0x80 give 80.
    edit->setRect(Rect(5, 5, 20 + (switches >> 6) * 30, 25));

    bool onlyValidText = true;
    // Every string read by text() goes through here, the clipboard's too, since a later step may
    // paste it. After one invalid string the flag stays false, even if setText replaces the text.
    const auto given = [&](const std::string& text) {
        onlyValidText = onlyValidText && stdext::utf8_is_valid(text);
        return text;
    };
    // The cap of 64 bounds the cost of a long input. The end is tested only between steps, so the
    // last step may run on zeros.
    for (int step = 0; step < 64 && !steps.done(); ++step) {
        switch (steps.byte() % 14) {
        case 0:
            edit->appendText(given(steps.text()));
            break;
        case 1:
            edit->paste(given(steps.text()));
            break;
        case 2:
            edit->setText(given(steps.text()));
            break;
        case 3:
            window.clipboard = given(steps.text());
            break;
        case 4: {
            const Fw::Key key = kKeys[steps.byte() % std::size(kKeys)];
            edit->onKeyPress(key, kModifiers[steps.byte() % std::size(kModifiers)], 0);
            break;
        }
        case 5:
            // Not passed through given(): a lone byte from 0x80 up is not valid UTF-8, yet check()
            // goes on expecting valid text, so the editor must not insert such a byte as it is.
            edit->onKeyText(std::string(1, static_cast<char>(steps.byte())));
            break;
        case 6:
            edit->setCursorPos(steps.number(), (steps.byte() & 1) != 0);
            break;
        case 7: {
            // Read into a local first, which fixes the order of the two reads. The start may
            // exceed the end; check() then expects the editor to report them in order.
            const int start = steps.number();
            edit->setSelection(start, steps.number());
            break;
        }
        case 8: {
            const Point at(steps.number(), steps.number());
            window.setModifiers(kModifiers[steps.byte() % std::size(kModifiers)]);
            edit->onMousePress(at, Fw::MouseLeftButton);
            // Without this, a held Ctrl or Shift would carry over into later steps.
            window.setModifiers(Fw::KeyboardNoModifier);
            break;
        }
        case 9: {
            const Point at(steps.number(), steps.number());
            edit->onDoubleClick(at);
            break;
        }
        case 10:
            edit->moveCursorVertically((steps.byte() & 1) != 0);
            break;
        case 11:
            edit->del((steps.byte() & 1) != 0);
            break;
        case 12:
            edit->cut();
            edit->copy();
            break;
        default:
            edit->setTextVirtualOffset(Point(steps.number(), steps.number()));
            edit->getTextPos(Point(steps.number(), steps.number()));
            break;
        }
        check(*edit, onlyValidText);
    }
    edit->destroy();
    edit.reset();
    // Polled after the editor is destroyed and released, so that events left in the queue are
    // handled now rather than during the next input.
    g_dispatcher.poll();
    return 0;
}
