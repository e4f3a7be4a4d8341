#include "uimanager.h"

#include "uiwidget.h"

#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/gl/graphics.h>

void UIManager::createRoot()
{
    m_rootWidget = UIWidget::create();
    m_rootWidget->setId("root");
    // The root is positioned, so that absolutely placed widgets find it.
    m_rootWidget->setPositionType(2);
    m_mouseReceiver = m_rootWidget;
    m_keyboardReceiver = m_rootWidget;
}

void UIManager::resizeRoot(const Size& size)
{
    UserInterface::resizeRoot(size);
}

void UIManager::render(DrawPoolType type)
{
    const Rect viewport(Point(0, 0), g_graphics.getViewportSize());
    g_drawPool.preDraw(type, [this, type, viewport] {
        if (m_rootWidget)
            m_rootWidget->draw(viewport, type);
    }, nullptr, viewport, Rect(Point(0, 0), getRootSize()));
}

void UIManager::terminate()
{
    m_hoveredWidget = nullptr;
    m_pressedWidget = nullptr;
    m_draggingWidget = nullptr;
    m_mouseReceiver = nullptr;
    m_keyboardReceiver = nullptr;
    if (const UIWidgetPtr root = std::move(m_rootWidget))
        root->destroy();
}

void UIManager::onWidgetAppearanceChange(const UIWidgetPtr&) {}

void UIManager::onWidgetDestroy(const UIWidgetPtr& widget)
{
    for (UIWidgetPtr* slot : {&m_hoveredWidget, &m_pressedWidget, &m_draggingWidget}) {
        if (*slot == widget)
            *slot = nullptr;
    }
    if (m_mouseReceiver == widget)
        m_mouseReceiver = m_rootWidget;
    if (m_keyboardReceiver == widget)
        m_keyboardReceiver = m_rootWidget;
}

void UIManager::updateHoveredWidget(bool) {}

ZBMLNodePtr UIManager::getStyle(std::string_view name) const
{
    const auto it = m_styles.find(std::string(name));
    return it == m_styles.end() ? nullptr : it->second;
}
