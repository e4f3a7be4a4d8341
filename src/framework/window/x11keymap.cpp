/*
 * Turns X key symbols into the program's key codes in two layers. keyCodeOfKeySym is a plain
 * lookup that knows nothing of Num Lock and gives the modifier keys codes too. translateKeySym is
 * the stricter form for key events: it settles the keypad's navigation symbols by the Num Lock
 * state first, asks the lookup for the rest, then drops Ctrl, Shift and Alt. KeyUnknown is 0, so a
 * result can be tested as a condition.
 */
#include "x11keymap.h"

#include <X11/keysym.h>

namespace {

// Needs both runs to be consecutive: XK_F3 lies 2 above XK_F1, so it becomes KeyF1 + 2. The caller
// checks the range first, as the subtraction is unsigned and would wrap below firstKeySym.
Fw::Key offset(Fw::Key first, unsigned long keySym, unsigned long firstKeySym)
{
    return static_cast<Fw::Key>(first + (keySym - firstKeySym));
}

// The keypad keys whose meaning Num Lock decides; 0 for every other symbol.
Fw::Key keypadNavigationKey(unsigned long keySym)
{
    switch (keySym) {
    case XK_KP_Insert: return Fw::KeyNumpad0;
    case XK_KP_End: return Fw::KeyNumpad1;
    case XK_KP_Down: return Fw::KeyNumpad2;
    case XK_KP_Next: return Fw::KeyNumpad3;
    case XK_KP_Left: return Fw::KeyNumpad4;
    case XK_KP_Begin: return Fw::KeyNumpad5;
    case XK_KP_Right: return Fw::KeyNumpad6;
    case XK_KP_Home: return Fw::KeyNumpad7;
    case XK_KP_Up: return Fw::KeyNumpad8;
    case XK_KP_Prior: return Fw::KeyNumpad9;
    default: return Fw::KeyUnknown;
    }
}

// KeyMeta is not in this list, so the Super keys do report a code through translateKeySym.
bool isModifierKey(Fw::Key key)
{
    return key == Fw::KeyCtrl || key == Fw::KeyShift || key == Fw::KeyAlt;
}

}

Fw::Key keyCodeOfKeySym(unsigned long keySym)
{
    if (keySym >= XK_0 && keySym <= XK_9)
        return offset(Fw::Key0, keySym, XK_0);
    if (keySym >= XK_A && keySym <= XK_Z)
        return offset(Fw::KeyA, keySym, XK_A);
    // Both cases of a letter give one code, so Shift and Caps Lock do not change which key is
    // reported.
    if (keySym >= XK_a && keySym <= XK_z)
        return offset(Fw::KeyA, keySym, XK_a);
    if (keySym >= XK_F1 && keySym <= XK_F5)
        return offset(Fw::KeyF1, keySym, XK_F1);
    // Counted from KeyF6 rather than KeyF1, so the program's codes need not run on from F5 to F6.
    if (keySym >= XK_F6 && keySym <= XK_F12)
        return offset(Fw::KeyF6, keySym, XK_F6);

    switch (keySym) {
    case XK_Escape: return Fw::KeyEscape;
    case XK_Tab:
    // Shift with Tab usually arrives as this symbol, so leaving it out would lose the Tab key
    // while Shift is held.
    case XK_ISO_Left_Tab: return Fw::KeyTab;
    case XK_BackSpace: return Fw::KeyBackspace;
    case XK_Return:
    case XK_KP_Enter: return Fw::KeyEnter;
    case XK_Insert: return Fw::KeyInsert;
    case XK_Delete:
    case XK_KP_Delete: return Fw::KeyDelete;
    case XK_Pause: return Fw::KeyPause;
    case XK_Print: return Fw::KeyPrintScreen;
    case XK_Home: return Fw::KeyHome;
    case XK_End: return Fw::KeyEnd;
    case XK_Prior: return Fw::KeyPageUp;
    case XK_Next: return Fw::KeyPageDown;
    case XK_Up: return Fw::KeyUp;
    case XK_Down: return Fw::KeyDown;
    case XK_Left: return Fw::KeyLeft;
    case XK_Right: return Fw::KeyRight;
    case XK_Num_Lock: return Fw::KeyNumLock;
    case XK_Scroll_Lock: return Fw::KeyScrollLock;
    case XK_Caps_Lock: return Fw::KeyCapsLock;
    case XK_Control_L:
    case XK_Control_R: return Fw::KeyCtrl;
    case XK_Shift_L:
    case XK_Shift_R: return Fw::KeyShift;
    case XK_Alt_L:
    case XK_Alt_R: return Fw::KeyAlt;
    case XK_Super_L:
    case XK_Super_R: return Fw::KeyMeta;
    case XK_Menu: return Fw::KeyMenu;
    case XK_space: return Fw::KeySpace;
    case XK_apostrophe: return Fw::KeyApostrophe;
    case XK_comma: return Fw::KeyComma;
    case XK_minus: return Fw::KeyMinus;
    case XK_period: return Fw::KeyPeriod;
    case XK_slash: return Fw::KeySlash;
    case XK_semicolon: return Fw::KeySemicolon;
    case XK_equal: return Fw::KeyEqual;
    case XK_bracketleft: return Fw::KeyLeftBracket;
    case XK_backslash: return Fw::KeyBackslash;
    case XK_bracketright: return Fw::KeyRightBracket;
    case XK_grave: return Fw::KeyGrave;
    default: return Fw::KeyUnknown;
    }
}

Fw::Key translateKeySym(unsigned long keySym, NumLockState numLock)
{
    // With Num Lock on, the keypad types digits, which arrive as key text.
    if (const Fw::Key keypadKey = keypadNavigationKey(keySym))
        return numLock == NumLockState::Off ? keypadKey : Fw::KeyUnknown;
    // Keypad navigation symbols never get this far. KP_Enter and KP_Delete do, and share the codes
    // of the main keys whatever Num Lock says.
    const Fw::Key key = keyCodeOfKeySym(keySym);
    return isModifierKey(key) ? Fw::KeyUnknown : key;
}
