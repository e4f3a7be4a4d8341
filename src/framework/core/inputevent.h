#pragma once

#include "const.h"
#include "point.h"

#include <cstdint>
#include <string>

// One keyboard or mouse event, as the window produces it and the interface
// receives it. The window builds every event in one record that it reuses,
// so a receiver that keeps an event keeps a copy.
struct InputEvent
{
    // Starts the next event of a kind. The modifiers and the mouse position
    // stay, so that every event carries the current ones.
    void reset(Fw::InputEventType eventType)
    {
        type = eventType;
        wheelDirection = Fw::MouseNoWheel;
        mouseButton = Fw::MouseNoButton;
        keyCode = Fw::KeyUnknown;
        keyText.clear();
        keyHeldTime = 0;
        mouseMoved = {};
    }

    Fw::InputEventType type = Fw::NoInputEvent;
    Fw::MouseWheelDirection wheelDirection = Fw::MouseNoWheel;
    Fw::MouseButton mouseButton = Fw::MouseNoButton;
    Fw::Key keyCode = Fw::KeyUnknown;
    // Key text events: one Latin-1 character.
    std::string keyText;
    // Fw::KeyboardModifier bits.
    int32_t keyboardModifiers = Fw::KeyboardNoModifier;
    Point mousePos;
    Point mouseMoved;
    // Key press events: how long the key has been held, in milliseconds.
    int32_t keyHeldTime = 0;
};
