// The switches that are set rather than derived, sounds, input grabs, and
// the deferred move, update suspension and shader change.

#include "uiwidget.h"

#include <framework/ui/layouts/uilayout.h>
#include <framework/ui/uimanager.h>

#include <framework/events/eventdispatcher.h>
#include <framework/graphics/gl/paintershaderprogram.h>
#include <framework/graphics/gl/shadermanager.h>

void UIWidget::setOn(bool on)
{
    if (isOn() == on)
        return;
    m_states = on ? (m_states | Fw::OnState) : (m_states & ~static_cast<uint32_t>(Fw::OnState));
    updateStyle();
}

void UIWidget::setChecked(bool checked)
{
    if (isChecked() == checked)
        return;
    m_states = checked ? (m_states | Fw::CheckedState) : (m_states & ~static_cast<uint32_t>(Fw::CheckedState));
    updateStyle();
    callLuaField("onCheckChange", checked);
}

void UIWidget::setFixedSize(bool fixed)
{
    setFlag(FlagFixedSize, fixed);
    updateParentLayout();
}

void UIWidget::playSound(int kind) const
{
    const int soundId = kind > 0 ? getSound(kind) : 0;
    if (soundId > 0)
        g_ui.playSound(soundId);
}

void UIWidget::grabMouse()
{
    if (!isDestroyed())
        g_ui.setMouseReceiver(self());
}

void UIWidget::ungrabMouse()
{
    if (g_ui.getMouseReceiver().get() == this)
        g_ui.setMouseReceiver(g_ui.getRootWidget());
}

void UIWidget::grabKeyboard()
{
    if (!isDestroyed())
        g_ui.setKeyboardReceiver(self());
}

void UIWidget::ungrabKeyboard()
{
    if (g_ui.getKeyboardReceiver().get() == this)
        g_ui.setKeyboardReceiver(g_ui.getRootWidget());
}

void UIWidget::move(int x, int y)
{
    if (m_rect.topLeft() == Point(x, y))
        return;
    m_rect.moveTo(x, y);
    if (hasFlag(FlagMovePending))
        return;
    setFlag(FlagMovePending, true);
    // The whole rect-change path runs once, at the end of the pass, for
    // however many moves came before it.
    g_dispatcher.deferEvent([self = self()] {
        const Rect rect = self->m_rect;
        self->m_rect = Rect();
        self->setRect(rect);
        self->setFlag(FlagMovePending, false);
    });
}

void UIWidget::disableUpdateTemporarily()
{
    if (!m_layout || hasFlag(FlagUpdateTemporarilyDisabled))
        return;
    setFlag(FlagUpdateTemporarilyDisabled, true);
    m_layout->disableUpdates();
    g_dispatcher.deferEvent([self = self()] {
        if (self->m_layout) {
            self->m_layout->enableUpdates();
            self->updateLayout();
        }
        self->setFlag(FlagUpdateTemporarilyDisabled, false);
    });
}

void UIWidget::setShader(std::string_view name)
{
    if (name.empty()) {
        m_shader = nullptr;
        return;
    }
    // Shaders are looked up by the logic thread's next pass, after the main
    // thread may have built them.
    g_dispatcher.addEventEx("Event", [self = self(), name = std::string(name)] { self->m_shader = g_shaders.getShader(name); });
}
