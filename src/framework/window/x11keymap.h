#pragma once

#include <framework/core/const.h>

// How the X key symbols of a key event become the program's key codes. The
// codes are the same on every platform; the keypad's navigation keys have
// codes of their own while Num Lock is off, and the keypad's digits give key
// text only.

enum class NumLockState {
    Off,
    On,
};

// The key code a key symbol stands for, the modifier keys included; 0 for a
// symbol the program has no code for.
Fw::Key keyCodeOfKeySym(unsigned long keySym);

// The key code that a key event reports, 0 for none. The modifier keys give
// none: they live in the modifier bits only.
Fw::Key translateKeySym(unsigned long keySym, NumLockState numLock);
