#pragma once

#include <framework/core/inputevent.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

// The window's keyboard and mouse state, and the input events it makes of
// what the window system reports. It knows no window system: the window
// turns each native message into the calls below, on the main thread, with
// the time from the application clock.
//
// Keys repeat on the program's own timing: one key press when a key goes
// down, then one each time the key's repeat delay has passed
// (repeatHeldKeys), so a held key keeps the same pace on every system. The
// system's own repeated key-downs are swallowed.
//
// The logic thread reads the queries while the main thread writes, and sets
// the repeat delays; those fields are atomic.
class WindowInput
{
public:
    using InputCallback = std::function<void(const InputEvent&)>;

    static constexpr int kKeyCount = Fw::KeyLast + 1;
    static constexpr uint8_t kDefaultKeyDelay = 30;

    // What the window has just handled, for the input listeners.
    enum class Message {
        Key,
        Other,
    };

    explicit WindowInput(int64_t now);

    // The modifier bit a modifier key stands for; none for the other keys.
    static int32_t modifierOf(Fw::Key key);

    void setOnInputEvent(InputCallback callback) { m_onInputEvent = std::move(callback); }
    // Listeners see the record after every key message, and after every
    // other message while a modifier is held.
    void addInputListener(InputCallback listener) { m_listeners.push_back(std::move(listener)); }

    // The modifier bits as the system reports them with each message.
    void setKeyboardModifiers(int32_t modifiers);

    // The modifier keys only change the modifier bits.
    void keyWentDown(Fw::Key key, int64_t now);
    void keyWentUp(Fw::Key key);
    // Every held key goes up and the modifiers and mouse buttons are
    // forgotten: the window learns nothing more of them once it lost focus.
    void releaseHeldKeys();
    // A key press for every held key whose repeat delay has passed.
    void repeatHeldKeys(int64_t now);
    // A key text event, for the Latin-1 characters 32..255 only.
    void characterTyped(uint32_t character);

    // The position in interface coordinates.
    void mouseMovedTo(const Point& position);
    void mouseButtonPressed(Fw::MouseButton button);
    // The button reads as held until whoever handles the release event
    // confirms it (confirmRelease), so that scripts reached by earlier events
    // still see it held.
    void mouseButtonReleased(Fw::MouseButton button);
    void mouseWheelTurned(Fw::MouseWheelDirection direction);

    // Called once after every message that the window handled.
    void messageHandled(Message message);

    // False for codes above Fw::KeyLast.
    bool isKeyPressed(Fw::Key key) const;
    // MouseNoButton asks whether any button is held.
    bool isMouseButtonPressed(Fw::MouseButton button) const;
    // The presses of a button so far; read when its release is handed on and
    // given back to confirmRelease, so that a press that came in between
    // keeps the button held.
    uint32_t getPressCount(Fw::MouseButton button) const;
    void confirmRelease(Fw::MouseButton button, uint32_t pressCount);
    // Milliseconds between repeats; codes above Fw::KeyLast are ignored.
    void setKeyDelay(Fw::Key key, uint8_t delay);
    int32_t getKeyboardModifiers() const { return m_modifiers.load(std::memory_order_relaxed); }
    Point getMousePosition() const { return m_mousePosition.load(std::memory_order_relaxed); }

private:
    struct KeyState
    {
        int64_t firstPressTime = 0;
        int64_t lastRepeatTime = 0;
        std::atomic<bool> pressed{false};
        std::atomic<uint8_t> repeatDelay{kDefaultKeyDelay};
    };

    static constexpr int kButtonCount = Fw::MouseXButton2 + 1;
    static constexpr uint32_t kHeldBit = 1;

    void releaseKey(Fw::Key key);
    void releaseKeypadKeys();
    void dispatch();

    std::array<KeyState, kKeyCount> m_keys;
    int64_t m_lastRepeatCheck;
    InputEvent m_event;
    // Per button: the number of presses, shifted left by one, with the held
    // bit below. A release clears the bit later, and only when no new press
    // came in between, so a quick press after a release is not lost.
    std::array<std::atomic<uint32_t>, kButtonCount> m_buttons{};
    std::atomic<int32_t> m_modifiers{Fw::KeyboardNoModifier};
    std::atomic<Point> m_mousePosition{Point()};
    InputCallback m_onInputEvent;
    std::vector<InputCallback> m_listeners;
};
