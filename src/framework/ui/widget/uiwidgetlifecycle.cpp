// Identity, layout ownership and destruction.

#include "uiwidget.h"

#include <framework/ui/html/htmlnode.h>
#include <framework/ui/layouts/uianchorlayout.h>
#include <framework/ui/layouts/uiflexlayout.h>
#include <framework/ui/uimanager.h>

#include <framework/core/exception.h>
#include <framework/core/logger.h>

void UIWidget::setId(std::string_view id)
{
    if (id == m_id)
        return;
    setFlag(FlagCustomId, true);
    if (m_parent) {
        if (g_lua.hasState()) {
            m_parent->clearField(m_id);
            m_parent->setLuaField(id, self());
        }
        m_parent->m_childrenById.erase(m_id);
        m_parent->m_childrenById[std::string(id)] = self();
    }
    m_id = id;
    callLuaField("onIdChange", m_id);
}

void UIWidget::setLayout(const UILayoutPtr& layout)
{
    if (!layout)
        throw stdext::exception("attempt to set a nil layout to a widget");
    const UILayoutPtr oldLayout = m_layout;
    if (oldLayout)
        oldLayout->disableUpdates();
    layout->disableUpdates();
    layout->setParent(self());
    const UIWidgetList children = m_children;
    for (const UIWidgetPtr& child : children) {
        if (oldLayout)
            oldLayout->removeWidget(child);
        layout->addWidget(child);
    }
    if (oldLayout) {
        oldLayout->enableUpdates();
        oldLayout->setParent(nullptr);
    }
    layout->enableUpdates();
    m_layout = layout;
}

void UIWidget::updateLayout()
{
    if (isDestroyed())
        return;
    if (m_layout)
        m_layout->update();
    // NOTE: the parent's own flex pass sets the rects of its items, which
    // its kept reads do not hold.
    if (m_parent && !m_parent->hasFlag(FlagFlexLayoutRunning)) {
        flexItemChanged();
        if (const UILayoutPtr& parentLayout = m_parent->m_layout)
            parentLayout->updateLater();
    }
}

void UIWidget::updateParentLayout()
{
    flexItemChanged();
    if (isDestroyed())
        return;
    if (m_parent)
        m_parent->updateLayout();
    else
        updateLayout();
}

void UIWidget::layoutFlex()
{
    if (!m_flexLayout)
        m_flexLayout = std::make_unique<UIFlexLayout>(*this);
    m_flexLayout->layOut();
}

UIAnchorLayoutPtr UIWidget::getAnchoredLayout() const
{
    if (!m_parent || !m_parent->m_layout || !m_parent->m_layout->isUIAnchorLayout())
        return nullptr;
    return std::static_pointer_cast<UIAnchorLayout>(m_parent->m_layout);
}

void UIWidget::destroy()
{
    if (isDestroyed())
        g_logger.warning("Attempt to destroy widget '{}' ({}) two times", m_id, m_source);
    const UIWidgetPtr keepSelf = self();
    setFlag(FlagDestroyed, true);
    if (const UIWidgetPtr parent = m_parent)
        parent->removeChild(keepSelf);
    internalDestroy();
}

void UIWidget::internalDestroy()
{
    const UIWidgetPtr keepSelf = self();
    setFlag(FlagEnabled, false);
    setFlag(FlagVisible, false);
    setFlag(FlagDestroyed, true);
    m_focusedChild = nullptr;
    if (m_layout) {
        m_layout->setParent(nullptr);
        m_layout = nullptr;
    }
    m_parent = nullptr;
    m_lockedChildren.clear();
    m_childrenById.clear();
    // The node leaves its document with its subtree at once, before the
    // children's nodes leave it one by one.
    if (m_htmlNode)
        m_htmlNode->remove();

    const UIWidgetList children = std::move(m_children);
    m_children.clear();
    setFlag(FlagFlexItemsKept, false);
    for (const UIWidgetPtr& child : children)
        child->internalDestroy();

    DestroyCallbacks callbacks = std::move(m_onDestroyCallbacks);
    m_onDestroyCallbacks.clear();
    for (auto& [name, callback] : callbacks) {
        if (callback)
            callback();
    }

    callLuaField("onDestroy");
    releaseLuaFieldsTable();
    if (m_htmlNode)
        cssBox().releaseNode();
    g_ui.onWidgetDestroy(keepSelf);
}

void UIWidget::destroyChildren()
{
    const ScopedLayoutUpdatesDisabled disabled(m_layout);
    m_focusedChild = nullptr;
    m_lockedChildren.clear();
    m_childrenById.clear();
    while (!m_children.empty()) {
        const UIWidgetPtr child = m_children.front();
        m_children.pop_front();
        child->setParent(nullptr);
        if (m_layout)
            m_layout->removeWidget(child);
        child->destroy();
        child->m_childIndex = -1;
        if (child->hasCustomId() && hasLuaField(child->getId()))
            clearField(child->getId());
    }
}
