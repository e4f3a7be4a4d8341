// UITextEdit as scripts drive it.

#include "texteditfixture.h"

#include <framework/graphics/text/fontmanager.h>
#include <framework/ui/uimanager.h>

#include <support/fakewindow.h>
#include <support/logcapture.h>

#include <gtest/gtest.h>

// Runs Lua snippets against one live editor and compares what they return, or leave in globals,
// with expected strings; a C++ pointer to the same editor serves the checks that need native
// calls. SetUp makes the editor with UITextEdit.create and leaves it in the global edit, with its
// onTextChange handler logging to changes. The window and the default widget font belong to global
// managers, so the fixture swaps its own in and puts the old ones back.
extern PlatformWindow& g_window;

namespace {

class UITextEditLuaTest : public WidgetLuaTest
{
protected:
    void SetUp() override
    {
        WidgetLuaTest::SetUp();
        g_ui.setWindow(window);
        m_fontBefore = g_fonts.getDefaultWidgetFont();
        g_fonts.setDefaultWidgetFont(makeSyntheticFont());
        // Each entry reads old>new, so appending 'abcde' to an empty text logs '>abcde'.
        run("edit = UITextEdit.create()\n"
            "changes = {}\n"
            "edit.onTextChange = function(self, text, old) changes[#changes + 1] = old .. '>' .. text end");
        run("return edit", 1);
        // The script above leaves the editor on the Lua stack as its one result, and this takes it
        // as a C++ pointer.
        edit = g_lua.takeCallResult<UITextEditPtr>(1);
    }
    void TearDown() override
    {
        // The C++ reference goes first, then the script destroys the editor while Lua, the
        // synthetic font and the fake window are still in place. The manager gets g_window back
        // before the member window dies.
        edit.reset();
        run("edit:destroy() edit = nil");
        g_fonts.setDefaultWidgetFont(m_fontBefore);
        g_ui.setWindow(g_window);
        WidgetLuaTest::TearDown();
    }

    FakeWindow window;
    UITextEditPtr edit;

private:
    BitmapFontPtr m_fontBefore;
};

TEST_F(UITextEditLuaTest, theMaximumLengthRefusesAnInsertWholeAndEachEditIsOneChange)
{
    // Seven characters exceed the limit of 5, so nothing is inserted and nothing is logged.
    // 'abcde' fits exactly, 'f' would make six and is refused, and del(true) at position 2 removes
    // the 'c' after the cursor.
    run("edit:setMaxLength(5)\n"
        "edit:appendText('abcdefg')\n"
        "edit:appendText('abcde')\n"
        "edit:appendText('f')\n"
        "edit:setCursorPos(2)\n"
        "edit:del(true)");
    EXPECT_EQ(text("edit:getText()"), "abde");
    EXPECT_EQ(text("edit:getMaxLength()"), "5");
    EXPECT_EQ(text("table.concat(changes, ',')"), ">abcde,abcde>abde");
}

TEST_F(UITextEditLuaTest, theBindingsConvertAsPublished)
{
    struct Row
    {
        const char* name;
        const char* script;
        const char* expected;
    };
    // The rows run in order on the same editor, so the length limit set by the first stays for the
    // rest. In the last row Lua subtracts before it concatenates: the final 0 is the number of
    // changes logged by setText with true as its second argument.
    const Row rows[] = {
        {"a maximum length of -1 arrives as uint32", "edit:setMaxLength(-1) return edit:getMaxLength()", "4294967295"},
        {"an empty selection is none", "edit:setText('abc') edit:setSelection(1, 1) return tostring(edit:hasSelection())", "false"},
        {"a selection of one byte is one", "edit:setText('abc') edit:setSelection(1, 2) return tostring(edit:hasSelection())", "true"},
        {"the cursor image flag under its two names",
            "edit:setChangeCursorImage(false) local off = edit:isChangingCursorImage()\n"
            "edit:setChangeCursorImage(true) return tostring(off) .. ' ' .. tostring(edit:isChangingCursorImage())",
            "false true"},
        {"create ignores its arguments",
            "local other = UITextEdit.create(edit, 3) local shown = other:getClassName() .. ' ' .. tostring(other:getParent())\n"
            "other:destroy() return shown",
            "UITextEdit nil"},
        {"the widget's members answer",
            "local before = #changes edit:addChild(UIWidget.create()) edit:setText('x', true)\n"
            "return edit:getText() .. ' ' .. edit:getChildCount() .. ' ' .. #changes - before",
            "x 1 0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        run(row.script, 1);
        EXPECT_EQ(g_lua.popString(), row.expected);
    }
}

TEST_F(UITextEditLuaTest, scriptPositionsAndRemovalsKeepWholeCharacters)
{
    // Positions count bytes: é fills 2 and 3, so the first position 4 is just behind it and the
    // backward removal takes both bytes. The euro sign then fills 3 to 5, and del(true) removes
    // all three from its start.
    run("edit:setText('a \\195\\169 \\226\\130\\172 b')\n"
        "edit:setCursorPos(4)\n"
        "edit:removeCharacter(false)\n"
        "edit:setCursorPos(4)\n"
        "edit:del(true)");
    // The second position 4 lies inside the euro sign, which starts at 3.
    EXPECT_EQ(text("edit:getText()"), "a   b");
    EXPECT_EQ(text("edit:getCursorPos()"), "3");
    run("edit:setSelection(-1, -1)");
    EXPECT_EQ(text("edit:getSelection()"), "a   b");
}

TEST_F(UITextEditLuaTest, aFontSetOnTheWidgetIsTheEditorsFont)
{
    // An unknown name gives the default font, here a synthetic one.
    const BitmapFontPtr font = makeSyntheticFont();
    // The default font is a separate setting from the default widget font that SetUp replaced, so
    // it is saved and restored here.
    const BitmapFontPtr before = g_fonts.getDefaultFont();
    g_fonts.setDefaultFont(font);
    const LogCapture log;
    run("edit:setFont('no such font')");
    g_fonts.setDefaultFont(before);
    EXPECT_EQ(edit->getFontPtr(), font);
}

TEST_F(UITextEditLuaTest, aHiddenTextIsNeverCopied)
{
    // A known content tells an untouched clipboard from one overwritten with an empty string.
    window.clipboard = "kept";
    run("edit:setText('secret') edit:setTextHidden(true) edit:selectAll()");
    EXPECT_EQ(text("edit:copy()"), "");
    EXPECT_EQ(window.clipboard, "kept");
    EXPECT_EQ(text("edit:getDisplayedText()"), "******");
    run("edit:setTextHidden(false) edit:selectAll()");
    EXPECT_EQ(text("edit:copy()"), "secret");
    EXPECT_EQ(window.clipboard, "secret");
}

TEST_F(UITextEditLuaTest, theScriptsKeyAndDoubleClickHandlersAnswerFirst)
{
    ASSERT_NE(edit, nullptr);
    edit->setRect(Rect(0, 0, 100, 20));
    // The key handler answers true for 16, the left key, so the cursor stays at 1. For the right
    // key it answers false and the editor's own move takes the cursor to 2.
    run("edit:setText('abc def') edit:setCursorPos(1)\n"
        "edit.onKeyPress = function(self, key, modifiers, ticks) keys = key .. ' ' .. modifiers return key == 16 end\n"
        "edit.onDoubleClick = function(self, pos) return pos.x < 10 end");
    EXPECT_TRUE(edit->propagateOnKeyPress(Fw::KeyLeft, Fw::KeyboardNoModifier, 0));
    EXPECT_EQ(text("keys"), "16 0");
    EXPECT_EQ(text("edit:getCursorPos()"), "1");
    EXPECT_TRUE(edit->propagateOnKeyPress(Fw::KeyRight, Fw::KeyboardNoModifier, 0));
    EXPECT_EQ(text("edit:getCursorPos()"), "2");

    // Through the interface: two presses make a double click, which the
    // script answers before the word selection.
    g_ui.createRoot();
    g_ui.getRootWidget()->setRect(Rect(0, 0, 200, 100));
    g_ui.getRootWidget()->addChild(edit);
    edit->setRect(Rect(0, 0, 100, 20));
    run("edit.onDoubleClick = function(self, pos) return pos.x < 10 end");
    const auto pressAt = [this](const Point& at) {
        window.handleMouseMove(at);
        for (const auto type : {Fw::MousePressInputEvent, Fw::MouseReleaseInputEvent}) {
            InputEvent event;
            event.reset(type);
            event.mouseButton = Fw::MouseLeftButton;
            event.mousePos = at;
            g_ui.inputEvent(event);
        }
    };
    pressAt({2, 5});
    pressAt({2, 5});
    EXPECT_EQ(text("edit:hasSelection()"), "false");
    // At x 30 the script's handler answers false, so the editor selects the word: with glyphs 6
    // pixels wide, x 30 is the 'e' of "def".
    pressAt({30, 5});
    pressAt({30, 5});
    EXPECT_EQ(text("edit:getSelection()"), "def");
    // The root was created in this test and TearDown does not end it, so it is ended here.
    g_ui.terminate();
}

}
