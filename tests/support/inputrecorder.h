#pragma once

#include <framework/core/inputevent.h>

#include <functional>
#include <string>
#include <vector>

// What an input event says, in one comparable line: "down 65", "press 65 30"
// (key and held time), "up 18", "text x", "mouse press 1", "mouse release 2",
// "wheel 1 button 3", "move 15,12 by 5,2".
std::string describeInputEvent(const InputEvent& event);

// Records the events handed to an input callback, described and whole.
class InputRecorder
{
public:
    std::function<void(const InputEvent&)> callback();
    void clear();

    std::vector<std::string> descriptions;
    std::vector<InputEvent> events;
};
