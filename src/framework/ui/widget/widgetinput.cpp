/*
 * Tells a second left press that closely follows the first from a fresh one, and maps sound kinds
 * to sound ids. pressLeft keeps its state in m_clickTimer, which both constructors leave stopped.
 */
#include "widgetinput.h"

#include "uiwidget.h"

namespace {

constexpr int64_t kDoubleClickMillis = 200;

} // namespace

WidgetInput::WidgetInput()
{
    m_clickTimer.stop();
}

WidgetInput::WidgetInput(UIWidget& widget) : m_widget(&widget)
{
    m_clickTimer.stop();
}

const WidgetInput& WidgetInput::none()
{
    static const WidgetInput empty;
    return empty;
}

bool WidgetInput::pressLeft(const Point& mousePos)
{
    // Presses at 0 and 150 ms reach onDoubleClick; at 0 and 250 ms the second press only restarts
    // the clock and counts as a first one.
    if (!m_clickTimer.isStopped() && m_clickTimer.ticksElapsed() <= kDoubleClickMillis) {
        if (m_widget->onDoubleClick(mousePos))
            return true;
        m_clickTimer.stop();
    } else {
        m_clickTimer.restart();
    }
    m_lastClickPosition = mousePos;
    return false;
}

void WidgetInput::addSound(int kind, int soundId)
{
    if (kind <= 0)
        return;
    if (soundId <= 0)
        m_sounds.erase(kind);
    else
        m_sounds[kind] = soundId;
}

void WidgetInput::removeSound(int kind)
{
    if (kind <= 0)
        m_sounds.clear();
    else
        m_sounds.erase(kind);
}

int WidgetInput::sound(int kind) const
{
    const auto it = m_sounds.find(kind);
    return it == m_sounds.end() ? 0 : it->second;
}
