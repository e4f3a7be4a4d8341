/*
 * Checks the two ways from an X11 key symbol to a key code of the program. keyCodeOfKeySym gives
 * the code of the bare symbol, modifiers included, while translateKeySym also takes the Num Lock
 * state and answers KeyUnknown for modifiers. The first table pins the numbers themselves, so a
 * renumbered key code shows up here.
 */
#include <framework/window/x11keymap.h>

#include <gtest/gtest.h>

#include <X11/keysym.h>

namespace {

TEST(X11KeyMap, keySymbolsGiveTheProgramsKeyCodes)
{
    struct Case
    {
        unsigned long keySym;
        int code;
    };
    // Several symbols may share a code: both cases of a letter give the capital's, so XK_a and
    // XK_A are 65, and the main and keypad Enter are both 5. The function key codes are not one
    // run, since F5 is 132 and F6 is 134.
    const Case cases[] = {
        {XK_Escape, 1},
        {XK_Tab, 2},
        {XK_ISO_Left_Tab, 2},
        {XK_BackSpace, 3},
        {XK_Return, 5},
        {XK_KP_Enter, 5},
        {XK_Insert, 6},
        {XK_Delete, 7},
        {XK_KP_Delete, 7},
        {XK_Pause, 8},
        {XK_Print, 9},
        {XK_Home, 10},
        {XK_End, 11},
        {XK_Prior, 12},
        {XK_Next, 13},
        {XK_Up, 14},
        {XK_Down, 15},
        {XK_Left, 16},
        {XK_Right, 17},
        {XK_Num_Lock, 18},
        {XK_Scroll_Lock, 19},
        {XK_Caps_Lock, 20},
        {XK_Super_L, 25},
        {XK_Super_R, 25},
        {XK_Menu, 26},
        {XK_space, 32},
        {XK_apostrophe, 39},
        {XK_comma, 44},
        {XK_minus, 45},
        {XK_period, 46},
        {XK_slash, 47},
        {XK_0, 48},
        {XK_9, 57},
        {XK_semicolon, 59},
        {XK_equal, 61},
        {XK_a, 65},
        {XK_A, 65},
        {XK_z, 90},
        {XK_Z, 90},
        {XK_bracketleft, 91},
        {XK_backslash, 92},
        {XK_bracketright, 93},
        {XK_grave, 96},
        {XK_F1, 128},
        {XK_F5, 132},
        {XK_F6, 134},
        {XK_F12, 140},
        // Shifted symbols, the keypad's digits and what the program has no code for.
        {XK_exclam, 0},
        {XK_KP_8, 0},
        {XK_KP_Decimal, 0},
        {XK_KP_Add, 0},
        {XK_F13, 0},
        {XK_eacute, 0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(testing::Message() << "key symbol 0x" << std::hex << row.keySym);
        EXPECT_EQ(translateKeySym(row.keySym, NumLockState::Off), row.code);
    }
}

TEST(X11KeyMap, theKeypadNavigatesOnlyWhileNumLockIsOff)
{
    // Ordered by the digit on the key, so the index gives the expected code: entry 5 is
    // XK_KP_Begin and must become KeyNumpad0 + 5.
    const unsigned long keypad[] = {
        XK_KP_Insert, XK_KP_End, XK_KP_Down, XK_KP_Next, XK_KP_Left, XK_KP_Begin, XK_KP_Right, XK_KP_Home, XK_KP_Up, XK_KP_Prior};
    for (int digit = 0; digit < 10; ++digit) {
        SCOPED_TRACE(digit);
        EXPECT_EQ(translateKeySym(keypad[digit], NumLockState::Off), Fw::KeyNumpad0 + digit);
        EXPECT_EQ(translateKeySym(keypad[digit], NumLockState::On), Fw::KeyUnknown);
        EXPECT_EQ(translateKeySym(XK_KP_0 + static_cast<unsigned long>(digit), NumLockState::On), Fw::KeyUnknown);
    }
}

TEST(X11KeyMap, modifierKeysHaveCodesButReportNone)
{
    struct Case
    {
        unsigned long keySym;
        Fw::Key code;
    };
    const Case cases[] = {{XK_Control_L, Fw::KeyCtrl}, {XK_Control_R, Fw::KeyCtrl}, {XK_Shift_L, Fw::KeyShift}, {XK_Shift_R, Fw::KeyShift},
        {XK_Alt_L, Fw::KeyAlt}, {XK_Alt_R, Fw::KeyAlt}};
    for (const Case& row : cases) {
        EXPECT_EQ(keyCodeOfKeySym(row.keySym), row.code);
        // The same symbol gives no code here, so a caller that needs to know the modifier has to
        // use keyCodeOfKeySym.
        EXPECT_EQ(translateKeySym(row.keySym, NumLockState::Off), Fw::KeyUnknown);
    }
}

}
