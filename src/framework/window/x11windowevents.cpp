// How the X server's events become the window's state changes and the
// program's input events.

#include "x11window.h"

#include "x11keymap.h"

#include <framework/core/clock.h>
#include <framework/core/unicode.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>

namespace {

using Message = WindowInput::Message;

int32_t modifiersOf(unsigned int state)
{
    int32_t modifiers = Fw::KeyboardNoModifier;
    if (state & ControlMask)
        modifiers |= Fw::KeyboardCtrlModifier;
    if (state & ShiftMask)
        modifiers |= Fw::KeyboardShiftModifier;
    if (state & Mod1Mask)
        modifiers |= Fw::KeyboardAltModifier;
    return modifiers;
}

// The buttons of X's pointer; 4 and 5 are the wheel, 6 and 7 the sideways wheel.
Fw::MouseButton buttonOf(unsigned int button)
{
    switch (button) {
    case Button1: return Fw::MouseLeftButton;
    case Button2: return Fw::MouseMidButton;
    case Button3: return Fw::MouseRightButton;
    case 8: return Fw::MouseXButton1;
    case 9: return Fw::MouseXButton2;
    default: return Fw::MouseNoButton;
    }
}

// What Xlib's input method typed, as UTF-8.
std::string lookUpText(XIC inputContext, XKeyEvent& key)
{
    std::string text(16, '\0');
    Status status = 0;
    int length = Xutf8LookupString(inputContext, &key, text.data(), static_cast<int>(text.size()), nullptr, &status);
    if (status == XBufferOverflow) {
        text.resize(static_cast<size_t>(length));
        length = Xutf8LookupString(inputContext, &key, text.data(), length, nullptr, &status);
    }
    if (status != XLookupChars && status != XLookupBoth)
        return {};
    text.resize(static_cast<size_t>(length));
    return text;
}

// The Latin-1 character a key symbol spells, for systems without an input
// method; 0 for none.
unsigned char latin1OfKeySym(KeySym keySym)
{
    return (keySym >= 0x20 && keySym <= 0x7e) || (keySym >= 0xa0 && keySym <= 0xff) ? static_cast<unsigned char>(keySym) : 0;
}

}

void X11Window::handleEvent(XEvent& event)
{
    switch (event.type) {
    case KeyPress: handleKeyPress(event); return;
    case KeyRelease: handleKeyRelease(event); return;
    case ButtonPress: handleButtonPress(event); return;
    case ButtonRelease: handleButtonRelease(event); return;
    case MotionNotify:
        readModifiers(event.xmotion.state);
        handleMouseMove({event.xmotion.x, event.xmotion.y});
        break;
    case ConfigureNotify: handleConfigure(event); break;
    case MapNotify:
        if (m_hidden.load())
            return;
        handleSizeChange(isMaximized() ? SizeChange::Maximized : SizeChange::Restored, m_configuredSize);
        break;
    case UnmapNotify: handleSizeChange(SizeChange::Minimized, m_configuredSize); break;
    case FocusIn:
    case FocusOut:
        // Focus moving between windows under the pointer is no change of ours.
        if (event.xfocus.detail == NotifyPointer)
            return;
        handleFocus(event);
        break;
    case ClientMessage: handleClientMessage(event); return;
    case PropertyNotify:
        if (event.xproperty.atom != m_atoms.windowState)
            return;
        handleWindowStateChange();
        break;
    default: return;
    }
    m_input.messageHandled(Message::Other);
}

void X11Window::readModifiers(unsigned int state)
{
    m_input.setKeyboardModifiers(modifiersOf(state));
}

unsigned long X11Window::keySymOf(XEvent& event) const
{
    // The key's own symbol, whatever Shift or Caps Lock make of it, so that
    // a key has one code. Only the keypad's depends on the modifiers: Num
    // Lock picks between digits and navigation.
    const KeySym unshifted = XLookupKeysym(&event.xkey, 0);
    if (!IsKeypadKey(unshifted))
        return unshifted;
    KeySym keySym = NoSymbol;
    XLookupString(&event.xkey, nullptr, 0, &keySym, nullptr);
    return keySym;
}

void X11Window::handleKeyPress(XEvent& event)
{
    const unsigned int state = event.xkey.state;
    const unsigned long keySym = keySymOf(event);
    // The state is the one before this event: a modifier key adds itself.
    m_input.setKeyboardModifiers(modifiersOf(state) | WindowInput::modifierOf(keyCodeOfKeySym(keySym)));

    const bool numLockOn = (state & m_numLockMask) || m_input.isKeyPressed(Fw::KeyNumLock);
    const Fw::Key key = translateKeySym(keySym, numLockOn ? NumLockState::On : NumLockState::Off);
    // Alt+F4 closes the window on every desktop; F4 itself reports nothing.
    if (key == Fw::KeyF4 && (m_input.getKeyboardModifiers() & Fw::KeyboardAltModifier)) {
        handleCloseRequest();
        m_input.messageHandled(Message::Other);
        return;
    }
    m_input.keyWentDown(key, g_clock.millis());
    m_input.messageHandled(Message::Key);
    typeText(event);
}

void X11Window::typeText(XEvent& event)
{
    std::string latin1;
    if (m_inputContext) {
        latin1 = stdext::utf8_to_latin1(lookUpText(m_inputContext, event.xkey));
    } else {
        KeySym keySym = NoSymbol;
        XLookupString(&event.xkey, nullptr, 0, &keySym, nullptr);
        if (const unsigned char character = latin1OfKeySym(keySym))
            latin1.assign(1, static_cast<char>(character));
    }
    for (const char character : latin1) {
        // X spells the Delete key as DEL, which is no text.
        if (character == '\x7f')
            continue;
        m_input.characterTyped(static_cast<unsigned char>(character));
        m_input.messageHandled(Message::Other);
    }
}

void X11Window::handleKeyRelease(XEvent& event)
{
    const unsigned long keySym = keySymOf(event);
    m_input.setKeyboardModifiers(modifiersOf(event.xkey.state) & ~WindowInput::modifierOf(keyCodeOfKeySym(keySym)));
    const bool numLockOn = (event.xkey.state & m_numLockMask) || m_input.isKeyPressed(Fw::KeyNumLock);
    m_input.keyWentUp(translateKeySym(keySym, numLockOn ? NumLockState::On : NumLockState::Off));
    m_input.messageHandled(Message::Key);
}

void X11Window::handleButtonPress(XEvent& event)
{
    // The server holds the pointer for the window from a press until every
    // button is up, so a drag keeps reporting outside the window.
    const unsigned int button = event.xbutton.button;
    if (button == Button4 || button == Button5) {
        readModifiers(event.xbutton.state);
        m_input.mouseWheelTurned(button == Button4 ? Fw::MouseWheelUp : Fw::MouseWheelDown);
    } else if (const Fw::MouseButton pressed = buttonOf(button)) {
        readModifiers(event.xbutton.state);
        m_input.mouseButtonPressed(pressed);
    } else {
        return;
    }
    m_input.messageHandled(Message::Other);
}

void X11Window::handleButtonRelease(XEvent& event)
{
    const Fw::MouseButton released = buttonOf(event.xbutton.button);
    if (!released)
        return;
    readModifiers(event.xbutton.state);
    m_input.mouseButtonReleased(released);
    m_input.messageHandled(Message::Other);
}

void X11Window::handleConfigure(XEvent& event)
{
    const XConfigureEvent& configure = event.xconfigure;
    // A window manager's own notices are in root coordinates; the server's
    // are relative to the parent, which a window manager's frame may be.
    Point position{configure.x, configure.y};
    if (!configure.send_event) {
        ::Window child = 0;
        XTranslateCoordinates(m_display, m_window, DefaultRootWindow(m_display), 0, 0, &position.x, &position.y, &child);
    }
    handleMove(position);
    m_configuredSize = {configure.width, configure.height};
    handleSizeChange(SizeChange::Other, m_configuredSize);
}

void X11Window::handleFocus(XEvent& event)
{
    const bool focused = event.type == FocusIn;
    if (m_inputContext) {
        if (focused)
            XSetICFocus(m_inputContext);
        else
            XUnsetICFocus(m_inputContext);
    }
    handleFocusChange(focused);
}

void X11Window::handleClientMessage(XEvent& event)
{
    const XClientMessageEvent& message = event.xclient;
    if (message.message_type != m_atoms.protocols || message.format != 32 ||
        static_cast<unsigned long>(message.data.l[0]) != m_atoms.deleteWindow)
        return;
    handleCloseRequest();
    m_input.messageHandled(Message::Other);
}

void X11Window::handleWindowStateChange()
{
    const bool maximized = readMaximizedState();
    if (maximized == isMaximized())
        return;
    handleSizeChange(maximized ? SizeChange::Maximized : SizeChange::Restored, m_configuredSize);
}
