/*
 * Turns key, character and mouse reports into events, all built in the one m_event record and
 * handed to the callback by dispatch. Beside it, atomic fields hold what is pressed, for queries
 * from other threads. A key's state changes before its event goes out, so a callback that asks
 * sees the new state. A mouse button differs: its release only sends the event, and confirmRelease
 * clears the held bit later.
 */
#include "windowinput.h"

WindowInput::WindowInput(int64_t now) : m_lastRepeatCheck(now) {}

int32_t WindowInput::modifierOf(Fw::Key key)
{
    switch (key) {
    case Fw::KeyCtrl: return Fw::KeyboardCtrlModifier;
    case Fw::KeyShift: return Fw::KeyboardShiftModifier;
    case Fw::KeyAlt: return Fw::KeyboardAltModifier;
    default: return Fw::KeyboardNoModifier;
    }
}

void WindowInput::setKeyboardModifiers(int32_t modifiers)
{
    // Two copies are kept: the one in the event travels to callbacks, the atomic one answers
    // getKeyboardModifiers on other threads.
    m_event.keyboardModifiers = modifiers;
    m_modifiers.store(modifiers, std::memory_order_relaxed);
}

void WindowInput::keyWentDown(Fw::Key key, int64_t now)
{
    if (key == Fw::KeyUnknown || key > Fw::KeyLast)
        return;
    // Modifier keys return before m_keys is touched, so they send no key events, never repeat, and
    // isKeyPressed stays false for them.
    if (const int32_t modifier = modifierOf(key)) {
        setKeyboardModifiers(m_event.keyboardModifiers | modifier);
        return;
    }
    KeyState& state = m_keys[key];
    // A key that is already held keeps its firstPressTime, so keyHeldTime goes on counting from
    // the real press.
    if (state.pressed.load(std::memory_order_relaxed))
        return;

    state.pressed.store(true, std::memory_order_relaxed);
    state.firstPressTime = now;
    state.lastRepeatTime = now;
    m_event.reset(Fw::KeyDownInputEvent);
    m_event.keyCode = key;
    dispatch();
    m_event.reset(Fw::KeyPressInputEvent);
    m_event.keyCode = key;
    dispatch();
}

void WindowInput::keyWentUp(Fw::Key key)
{
    if (key == Fw::KeyUnknown || key > Fw::KeyLast)
        return;
    if (const int32_t modifier = modifierOf(key)) {
        setKeyboardModifiers(m_event.keyboardModifiers & ~modifier);
        return;
    }
    // The keypad keys change meaning with Num Lock: none may stay held across it.
    if (key == Fw::KeyNumLock)
        releaseKeypadKeys();
    releaseKey(key);
}

void WindowInput::releaseKey(Fw::Key key)
{
    KeyState& state = m_keys[key];
    // A key that is not down sends no key-up, which lets releaseKeypadKeys call this for the whole
    // keypad.
    if (!state.pressed.load(std::memory_order_relaxed))
        return;
    state.pressed.store(false, std::memory_order_relaxed);
    m_event.reset(Fw::KeyUpInputEvent);
    m_event.keyCode = key;
    dispatch();
}

void WindowInput::releaseKeypadKeys()
{
    for (int key = Fw::KeyNumpad0; key <= Fw::KeyNumpad9; ++key)
        releaseKey(static_cast<Fw::Key>(key));
}

void WindowInput::releaseHeldKeys()
{
    for (int key = Fw::KeyUnknown + 1; key < kKeyCount; ++key) {
        if (m_keys[key].pressed.load(std::memory_order_relaxed))
            keyWentUp(static_cast<Fw::Key>(key));
    }
    // Cleared after the loop, so getKeyboardModifiers still gives the old bits while the key-up
    // callbacks run.
    setKeyboardModifiers(Fw::KeyboardNoModifier);
    for (std::atomic<uint32_t>& button : m_buttons)
        button.fetch_and(~kHeldBit, std::memory_order_relaxed);
}

void WindowInput::repeatHeldKeys(int64_t now)
{
    if (now - m_lastRepeatCheck <= 1)
        return;
    m_lastRepeatCheck = now;

    for (int key = Fw::KeyUnknown; key < kKeyCount; ++key) {
        KeyState& state = m_keys[key];
        if (!state.pressed.load(std::memory_order_relaxed))
            continue;
        // The press itself set lastRepeatTime, so the first repeat waits one delay as well:
        // pressed at 1000 with delay 30, nothing happens at 1029, and 1030 sends a press with
        // keyHeldTime 30.
        if (now - state.lastRepeatTime < state.repeatDelay.load(std::memory_order_relaxed))
            continue;
        m_event.reset(Fw::KeyPressInputEvent);
        m_event.keyCode = static_cast<Fw::Key>(key);
        m_event.keyHeldTime = static_cast<int32_t>(now - state.firstPressTime);
        dispatch();
        // Counted from now, not from when the repeat was due, so a late check sends one press
        // instead of a burst: checked at 1100, the next is due at 1130.
        state.lastRepeatTime = now;
    }
}

void WindowInput::characterTyped(uint32_t character)
{
    if (character < 32 || character > 255)
        return;
    m_event.reset(Fw::KeyTextInputEvent);
    m_event.keyText.assign(1, static_cast<char>(character));
    dispatch();
}

void WindowInput::mouseMovedTo(const Point& position)
{
    m_event.reset(Fw::MouseMoveInputEvent);
    // The movement is measured from the position still in the event, so this must come before
    // mousePos is overwritten.
    m_event.mouseMoved = position - m_event.mousePos;
    m_event.mousePos = position;
    m_mousePosition.store(position, std::memory_order_relaxed);
    dispatch();
}

void WindowInput::mouseButtonPressed(Fw::MouseButton button)
{
    if (button == Fw::MouseNoButton || button >= kButtonCount)
        return;
    std::atomic<uint32_t>& state = m_buttons[button];
    uint32_t word = state.load(std::memory_order_relaxed);
    // Adds one press and sets the held bit in a single step: 4 (two presses, up) becomes 7 (three
    // presses, held). If confirmRelease changes the word meanwhile, the exchange fails, reloads
    // word and tries again, so neither change is lost.
    while (!state.compare_exchange_weak(word, ((word >> 1) + 1) << 1 | kHeldBit, std::memory_order_relaxed)) {}
    m_event.reset(Fw::MousePressInputEvent);
    m_event.mouseButton = button;
    dispatch();
}

void WindowInput::mouseButtonReleased(Fw::MouseButton button)
{
    if (button == Fw::MouseNoButton || button >= kButtonCount)
        return;
    m_event.reset(Fw::MouseReleaseInputEvent);
    m_event.mouseButton = button;
    dispatch();
}

void WindowInput::mouseWheelTurned(Fw::MouseWheelDirection direction)
{
    m_event.reset(Fw::MouseWheelInputEvent);
    m_event.wheelDirection = direction;
    m_event.mouseButton = Fw::MouseMidButton;
    dispatch();
}

void WindowInput::messageHandled(Message message)
{
    // Listeners get m_event as it stands. A message that made no event, such as a modifier key,
    // shows them the record of an earlier one with the new modifier bits.
    if (message != Message::Key && m_event.keyboardModifiers == Fw::KeyboardNoModifier)
        return;
    for (const InputCallback& listener : m_listeners)
        listener(m_event);
}

bool WindowInput::isKeyPressed(Fw::Key key) const
{
    return key < kKeyCount && m_keys[key].pressed.load(std::memory_order_relaxed);
}

bool WindowInput::isMouseButtonPressed(Fw::MouseButton button) const
{
    if (button >= kButtonCount)
        return false;
    if (button != Fw::MouseNoButton)
        return m_buttons[button].load(std::memory_order_relaxed) & kHeldBit;
    for (const std::atomic<uint32_t>& state : m_buttons) {
        if (state.load(std::memory_order_relaxed) & kHeldBit)
            return true;
    }
    return false;
}

uint32_t WindowInput::getPressCount(Fw::MouseButton button) const
{
    return button < kButtonCount ? m_buttons[button].load(std::memory_order_relaxed) >> 1 : 0;
}

void WindowInput::confirmRelease(Fw::MouseButton button, uint32_t pressCount)
{
    if (button == Fw::MouseNoButton || button >= kButtonCount)
        return;
    uint32_t held = pressCount << 1 | kHeldBit;
    // Succeeds only while the word still holds this press count and the held bit. With count 3 it
    // turns 7 into 6; after a fourth press the word is 9, nothing matches and the button stays
    // held. The strong form matters because there is no retry: a spurious failure would leave the
    // button held.
    m_buttons[button].compare_exchange_strong(held, pressCount << 1, std::memory_order_relaxed);
}

void WindowInput::setKeyDelay(Fw::Key key, uint8_t delay)
{
    if (key < kKeyCount)
        m_keys[key].repeatDelay.store(delay, std::memory_order_relaxed);
}

void WindowInput::dispatch()
{
    if (m_onInputEvent)
        m_onInputEvent(m_event);
}
