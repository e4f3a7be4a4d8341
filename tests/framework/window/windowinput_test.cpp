/*
 * Feeds raw key, character, mouse and wheel reports to a WindowInput and compares the events it
 * sends, written by an InputRecorder as short texts such as "press 65 30". Times are passed in by
 * the caller, so key repeat is tested without waiting. Held keys, modifier bits, mouse position
 * and held buttons are state that outlives a call: later events build on it, and releaseHeldKeys
 * clears the keys, modifiers and buttons. Listeners added beside the event callback are served
 * when messageHandled is called.
 */
#include <framework/window/windowinput.h>

#include <support/inputrecorder.h>

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <variant>
#include <vector>

namespace {

class WindowInputTest : public testing::Test
{
protected:
    void SetUp() override { input.setOnInputEvent(recorder.callback()); }

    WindowInput input{0};
    InputRecorder recorder;
    // Bound to the recorder's own list, so recorder has to be declared above it; the reference
    // shows new events as they arrive.
    const std::vector<std::string>& events = recorder.descriptions;
};

// ---- key sequences ----

struct KeyDown
{
    Fw::Key key;
    // Milliseconds, on the same clock as the times of Repeat.
    int64_t time;
};
struct KeyUp
{
    Fw::Key key;
};
struct Repeat
{
    int64_t time;
};
// Stands for the loss of all held keys, as when the focus changes.
struct ReleaseAll
{};
struct Character
{
    uint32_t code;
};
using Step = std::variant<KeyDown, KeyUp, Repeat, ReleaseAll, Character>;

struct KeySequence
{
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> events;
};

TEST_F(WindowInputTest, keySequencesGiveTheirEvents)
{
    // In the first row the press at 0 is followed by one at 30, then by one at 61: the pass at 45
    // comes 15 ms after the last press, short of the 30 ms delay, and the pass at 61 comes 31 ms
    // after. In the last row 9, 31, 256 and 300 give nothing; cut to a byte, 300 would have shown
    // up as a comma.
    const KeySequence sequences[] = {
        {"a held key presses once at once, then on every repeat delay",
            {KeyDown{Fw::KeyA, 0}, Repeat{10}, Repeat{30}, Repeat{45}, Repeat{61}, KeyUp{Fw::KeyA}},
            {"down 65", "press 65 0", "press 65 30", "press 65 61", "up 65"}},
        {"the repeat pass waits more than a millisecond between runs", {KeyDown{Fw::KeyA, 0}, Repeat{30}, Repeat{31}, Repeat{60}},
            {"down 65", "press 65 0", "press 65 30", "press 65 60"}},
        {"the system's own repeated key-downs add nothing",
            {KeyDown{Fw::KeyW, 0}, KeyDown{Fw::KeyW, 5}, KeyDown{Fw::KeyW, 10}, KeyUp{Fw::KeyW}, KeyUp{Fw::KeyW}},
            {"down 87", "press 87 0", "up 87"}},
        {"modifier keys give no key events", {KeyDown{Fw::KeyShift, 0}, KeyDown{Fw::KeyCtrl, 0}, KeyUp{Fw::KeyShift}}, {}},
        {"a key that is not held goes up silently", {KeyUp{Fw::KeyA}, KeyUp{Fw::KeyUnknown}}, {}},
        {"the unknown key does nothing", {KeyDown{Fw::KeyUnknown, 0}, Repeat{100}}, {}},
        {"Num Lock going up first releases the held keypad keys",
            {KeyDown{Fw::KeyNumpad4, 0}, KeyDown{Fw::KeyNumLock, 0}, KeyUp{Fw::KeyNumLock}},
            {"down 145", "press 145 0", "down 18", "press 18 0", "up 145", "up 18"}},
        {"losing the keys releases every held one in code order",
            {KeyDown{Fw::KeyW, 0}, KeyDown{Fw::KeyA, 0}, KeyDown{Fw::KeyShift, 0}, ReleaseAll{}, Repeat{100}},
            {"down 87", "press 87 0", "down 65", "press 65 0", "up 65", "up 87"}},
        {"key text is one Latin-1 character of 32..255",
            {Character{'x'}, Character{9}, Character{31}, Character{32}, Character{0xE9}, Character{255}, Character{256}, Character{300}},
            {"text x", "text  ", "text \xE9", "text \xFF"}},
    };
    for (const KeySequence& sequence : sequences) {
        SCOPED_TRACE(sequence.name);
        // A new input per row, so keys left held by one row, such as A in the second, cannot reach
        // the next.
        WindowInput fresh{0};
        InputRecorder seen;
        fresh.setOnInputEvent(seen.callback());
        for (const Step& step : sequence.steps) {
            if (const auto* down = std::get_if<KeyDown>(&step))
                fresh.keyWentDown(down->key, down->time);
            else if (const auto* up = std::get_if<KeyUp>(&step))
                fresh.keyWentUp(up->key);
            else if (const auto* repeat = std::get_if<Repeat>(&step))
                fresh.repeatHeldKeys(repeat->time);
            else if (std::holds_alternative<ReleaseAll>(step))
                fresh.releaseHeldKeys();
            else
                fresh.characterTyped(std::get<Character>(step).code);
        }
        EXPECT_EQ(seen.descriptions, sequence.events);
    }
}

TEST_F(WindowInputTest, eachKeyRepeatsOnItsOwnDelay)
{
    // B keeps the default delay, so it presses at 50 and 100 while A waits for 100. In that last
    // pass both are due, and A comes first.
    input.setKeyDelay(Fw::KeyA, 100);
    input.keyWentDown(Fw::KeyA, 0);
    input.keyWentDown(Fw::KeyB, 0);
    input.repeatHeldKeys(50);
    input.repeatHeldKeys(100);
    EXPECT_EQ(events,
        (std::vector<std::string>{"down 65", "press 65 0", "down 66", "press 66 0", "press 66 50", "press 65 100", "press 66 100"}));
}

TEST_F(WindowInputTest, codesPastTheLastKeyAreIgnored)
{
    // The first code out of range, where a limit that is off by one would show.
    const auto beyond = static_cast<Fw::Key>(Fw::KeyLast + 1);
    input.setKeyDelay(beyond, 1);
    input.keyWentDown(beyond, 0);
    input.keyWentUp(beyond);
    EXPECT_FALSE(input.isKeyPressed(beyond));
    EXPECT_TRUE(events.empty());
}

TEST_F(WindowInputTest, heldKeysReadAsPressed)
{
    input.keyWentDown(Fw::KeyNumpad9, 0);
    EXPECT_TRUE(input.isKeyPressed(Fw::KeyNumpad9));
    input.releaseHeldKeys();
    EXPECT_FALSE(input.isKeyPressed(Fw::KeyNumpad9));
}

// ---- modifiers ----

TEST_F(WindowInputTest, modifierKeysSetAndClearTheirBits)
{
    input.keyWentDown(Fw::KeyCtrl, 0);
    input.keyWentDown(Fw::KeyShift, 0);
    EXPECT_EQ(input.getKeyboardModifiers(), Fw::KeyboardCtrlModifier | Fw::KeyboardShiftModifier);
    input.keyWentDown(Fw::KeyAlt, 0);
    input.keyWentUp(Fw::KeyCtrl);
    EXPECT_EQ(input.getKeyboardModifiers(), Fw::KeyboardShiftModifier | Fw::KeyboardAltModifier);
    // Alt and Shift are still held here; releasing the keys has to clear their bits although no
    // key-up arrives.
    input.releaseHeldKeys();
    EXPECT_EQ(input.getKeyboardModifiers(), Fw::KeyboardNoModifier);
}

TEST_F(WindowInputTest, everyEventCarriesTheCurrentModifiersAndMousePosition)
{
    const std::vector<InputEvent>& seen = recorder.events;
    input.mouseMovedTo({7, 9});
    input.setKeyboardModifiers(Fw::KeyboardCtrlModifier);
    input.keyWentDown(Fw::KeyC, 0);
    input.characterTyped('c');

    ASSERT_EQ(seen.size(), 4u);
    // Starts at 1 because the move itself came before the Ctrl bit was set and carries its own
    // delta of 7,9. The three events after it, down, press and text, must not inherit that delta.
    for (size_t i = 1; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].keyboardModifiers, Fw::KeyboardCtrlModifier);
        EXPECT_EQ(seen[i].mousePos, Point(7, 9));
        EXPECT_EQ(seen[i].mouseMoved, Point());
    }
    EXPECT_EQ(seen[3].keyCode, Fw::KeyUnknown) << "a reset clears the key code";
}

TEST_F(WindowInputTest, listenersSeeKeyMessagesAndOthersOnlyWhileAModifierIsHeld)
{
    InputRecorder heard;
    input.addInputListener(heard.callback());
    input.mouseMovedTo({1, 1});
    input.messageHandled(WindowInput::Message::Other);
    input.keyWentDown(Fw::KeyA, 0);
    // Only the latest event goes out: the listener hears the press but not the down before it.
    input.messageHandled(WindowInput::Message::Key);
    input.setKeyboardModifiers(Fw::KeyboardShiftModifier);
    input.mouseMovedTo({2, 1});
    input.messageHandled(WindowInput::Message::Other);
    EXPECT_EQ(heard.descriptions, (std::vector<std::string>{"press 65 0", "move 2,1 by 1,0"}));
}

// ---- mouse ----

TEST_F(WindowInputTest, mouseMovesReportTheirDelta)
{
    // The position starts at 0,0, so the first move's delta equals the place it reaches.
    input.mouseMovedTo({10, 10});
    input.mouseMovedTo({15, 12});
    EXPECT_EQ(events, (std::vector<std::string>{"move 10,10 by 10,10", "move 15,12 by 5,2"}));
    EXPECT_EQ(input.getMousePosition(), Point(15, 12));
}

TEST_F(WindowInputTest, aReleasedButtonReadsAsHeldUntilItsReleaseIsConfirmed)
{
    input.mouseButtonPressed(Fw::MouseRightButton);
    EXPECT_TRUE(input.isMouseButtonPressed(Fw::MouseRightButton));
    // MouseNoButton asks whether any button is held.
    EXPECT_TRUE(input.isMouseButtonPressed(Fw::MouseNoButton));
    EXPECT_FALSE(input.isMouseButtonPressed(Fw::MouseLeftButton));

    // The press count is read while the button is down and handed back with the confirmation,
    // which lets WindowInput tell whether another press came in between.
    const uint32_t presses = input.getPressCount(Fw::MouseRightButton);
    input.mouseButtonReleased(Fw::MouseRightButton);
    EXPECT_TRUE(input.isMouseButtonPressed(Fw::MouseRightButton));
    input.confirmRelease(Fw::MouseRightButton, presses);
    EXPECT_FALSE(input.isMouseButtonPressed(Fw::MouseRightButton));
    EXPECT_FALSE(input.isMouseButtonPressed(Fw::MouseNoButton));
    EXPECT_EQ(events, (std::vector<std::string>{"mouse press 2", "mouse release 2"}));
}

// A press that follows a release before the release was confirmed must
// still read as held.
TEST_F(WindowInputTest, aQuickPressAfterAReleaseStaysHeld)
{
    input.mouseButtonPressed(Fw::MouseLeftButton);
    const uint32_t presses = input.getPressCount(Fw::MouseLeftButton);
    input.mouseButtonReleased(Fw::MouseLeftButton);
    input.mouseButtonPressed(Fw::MouseLeftButton);
    // The second press has moved the count on, so this confirmation no longer matches and is
    // ignored.
    input.confirmRelease(Fw::MouseLeftButton, presses);
    EXPECT_TRUE(input.isMouseButtonPressed(Fw::MouseLeftButton));
}

TEST_F(WindowInputTest, losingTheKeysForgetsTheButtonsWithoutReleaseEvents)
{
    input.mouseButtonPressed(Fw::MouseXButton2);
    input.releaseHeldKeys();
    EXPECT_FALSE(input.isMouseButtonPressed(Fw::MouseXButton2));
    EXPECT_EQ(events, (std::vector<std::string>{"mouse press 5"}));
}

TEST_F(WindowInputTest, wheelEventsCarryTheMiddleButton)
{
    input.mouseWheelTurned(Fw::MouseWheelUp);
    input.mouseWheelTurned(Fw::MouseWheelDown);
    EXPECT_EQ(events, (std::vector<std::string>{"wheel 1 button 3", "wheel 2 button 3"}));
    // The middle button is only a label on wheel events; turning the wheel does not make it held.
    EXPECT_FALSE(input.isMouseButtonPressed(Fw::MouseMidButton));
}

TEST_F(WindowInputTest, buttonsOutsideTheKnownOnesAreIgnored)
{
    const auto beyond = static_cast<Fw::MouseButton>(Fw::MouseXButton2 + 1);
    input.mouseButtonPressed(beyond);
    input.mouseButtonReleased(Fw::MouseNoButton);
    EXPECT_FALSE(input.isMouseButtonPressed(beyond));
    EXPECT_TRUE(events.empty());
}

}
