/*
 * Turns input events into short texts and keeps both in order of arrival. Each call of the
 * function from callback() appends one text and one event, so the same index in both lists means
 * the same event.
 */
#include "inputrecorder.h"

namespace {

std::string pointText(const Point& point)
{
    return std::to_string(point.x) + "," + std::to_string(point.y);
}

}

std::string describeInputEvent(const InputEvent& event)
{
    switch (event.type) {
    case Fw::KeyDownInputEvent: return "down " + std::to_string(event.keyCode);
    case Fw::KeyPressInputEvent: return "press " + std::to_string(event.keyCode) + " " + std::to_string(event.keyHeldTime);
    case Fw::KeyUpInputEvent: return "up " + std::to_string(event.keyCode);
    case Fw::KeyTextInputEvent: return "text " + event.keyText;
    case Fw::MousePressInputEvent: return "mouse press " + std::to_string(event.mouseButton);
    case Fw::MouseReleaseInputEvent: return "mouse release " + std::to_string(event.mouseButton);
    case Fw::MouseWheelInputEvent: return "wheel " + std::to_string(event.wheelDirection) + " button " + std::to_string(event.mouseButton);
    // The position comes first, then the movement, as in "move 10,20 by 3,-1".
    case Fw::MouseMoveInputEvent: return "move " + pointText(event.mousePos) + " by " + pointText(event.mouseMoved);
    default: return "none";
    }
}

std::function<void(const InputEvent&)> InputRecorder::callback()
{
    // The function holds a pointer to this recorder, which must outlive it and stay where it is.
    return [this](const InputEvent& event) {
        descriptions.push_back(describeInputEvent(event));
        events.push_back(event);
    };
}

void InputRecorder::clear()
{
    descriptions.clear();
    events.clear();
}
