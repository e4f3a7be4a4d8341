#pragma once

// What a widget keeps of the user's input, the part a widget makes when it
// is first pressed or given a sound or a key repeat delay: the clock and
// place of the last click (a second press of the left button soon after
// the first is a double click), how long a held key waits before its
// repeats reach the widget, and the sounds it plays on a click (kind 1) and
// when shown (kind 2). A widget without one reads as one never clicked,
// with the default delay and no sounds (WidgetInput::none()).
//
// How input travels through the tree stays with the widget (its propagate
// operations), and the UI manager delivers it through UIWidgetInputAccess.

#include <framework/ui/declarations.h>

#include <framework/core/point.h>
#include <framework/core/timer.h>

#include <cstdint>
#include <unordered_map>

class WidgetInput
{
public:
    explicit WidgetInput(UIWidget& widget);
    WidgetInput(const WidgetInput&) = delete;
    WidgetInput& operator=(const WidgetInput&) = delete;

    // What a widget without an input part reads.
    static const WidgetInput& none();

    // A press of the left button: true when it is the second of a double
    // click that the widget handled (onDoubleClick).
    bool pressLeft(const Point& mousePos);

    void setAutoRepeatDelay(int delay) { m_autoRepeatDelay = static_cast<uint16_t>(delay); }
    // Sounds by kind; an id of 0 or less removes one, a kind of 0 or less
    // all of them.
    void addSound(int kind, int soundId);
    void removeSound(int kind);

    int autoRepeatDelay() const { return m_autoRepeatDelay; }
    const Point& lastClickPosition() const { return m_lastClickPosition; }
    int sound(int kind) const;

private:
    WidgetInput();

    UIWidget* m_widget = nullptr;
    Timer m_clickTimer;
    Point m_lastClickPosition;
    uint16_t m_autoRepeatDelay = 500;
    std::unordered_map<int, int> m_sounds;
};
