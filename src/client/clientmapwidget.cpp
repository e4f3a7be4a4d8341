/*
 * Forwards map calls to a UIMap that is referenced only weakly. Each call builds a Hold, which
 * locks the widget for that call, and goes on only if the lock succeeded. Once the widget is gone,
 * commands do nothing, the light queries answer false and isDestroyed answers true. The thread id
 * taken in the constructor tells a Hold where its reference may be dropped.
 */
#include "clientmapwidget.h"

#include <client/map/view/mapview.h>
#include <client/ui/uimap.h>
#include <framework/events/eventdispatcher.h>

#include <utility>

// One call's hold of the widget, let go on the logic thread.
class ClientMapWidget::Hold
{
public:
    explicit Hold(const ClientMapWidget& owner) : m_widget(owner.m_widget.lock()), m_logicThread(owner.m_logicThread) {}
    // On the logic thread the member's own destruction lets go of the widget. Elsewhere the
    // pointer is moved into the posted event, which leaves the member empty, so this thread cannot
    // drop the last reference.
    ~Hold()
    {
        if (m_widget && std::this_thread::get_id() != m_logicThread)
            postToLogicThread([widget = std::move(m_widget)] { (void)widget; });
    }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

    explicit operator bool() const { return m_widget != nullptr; }
    UIMap* operator->() const { return m_widget.get(); }

private:
    UIMapPtr m_widget;
    std::thread::id m_logicThread;
};

ClientMapWidget::ClientMapWidget(const UIMapPtr& widget) : m_widget(widget), m_logicThread(std::this_thread::get_id()) {}

bool ClientMapWidget::isDestroyed() const
{
    const Hold widget(*this);
    return !widget || widget->isDestroyed();
}

void ClientMapWidget::updateVisibleTiles()
{
    if (const Hold widget(*this); widget)
        widget->updateVisibleTiles();
}

void ClientMapWidget::placeAttachedWidgets()
{
    if (const Hold widget(*this); widget)
        widget->placeAttachedWidgets();
}

void ClientMapWidget::draw(DrawPoolType type)
{
    if (const Hold widget(*this); widget)
        widget->draw(type);
}

bool ClientMapWidget::isDrawingLights() const
{
    const Hold widget(*this);
    return widget && widget->isDrawingLights();
}

bool ClientMapWidget::isLightLit() const
{
    const Hold widget(*this);
    return widget && widget->isLightLit();
}

void ClientMapWidget::addTextTile(const TilePtr& tile)
{
    if (const Hold widget(*this); widget)
        widget->getMapView().getTextTiles().add(tile);
}

void ClientMapWidget::removeTextTile(const TilePtr& tile)
{
    if (const Hold widget(*this); widget)
        widget->getMapView().getTextTiles().remove(tile);
}
