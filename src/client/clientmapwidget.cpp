#include "clientmapwidget.h"

#include <client/map/view/mapview.h>
#include <client/ui/uimap.h>

ClientMapWidget::ClientMapWidget(const UIMapPtr& widget) : m_widget(widget) {}

bool ClientMapWidget::isDestroyed() const
{
    const UIMapPtr widget = m_widget.lock();
    return !widget || widget->isDestroyed();
}

void ClientMapWidget::updateVisibleTiles()
{
    if (const UIMapPtr widget = m_widget.lock())
        widget->updateVisibleTiles();
}

void ClientMapWidget::placeAttachedWidgets()
{
    if (const UIMapPtr widget = m_widget.lock())
        widget->placeAttachedWidgets();
}

void ClientMapWidget::draw(DrawPoolType type)
{
    if (const UIMapPtr widget = m_widget.lock())
        widget->draw(type);
}

bool ClientMapWidget::isDrawingLights() const
{
    const UIMapPtr widget = m_widget.lock();
    return widget && widget->isDrawingLights();
}

bool ClientMapWidget::isLightLit() const
{
    const UIMapPtr widget = m_widget.lock();
    return widget && widget->isLightLit();
}

void ClientMapWidget::addTextTile(const TilePtr& tile)
{
    if (const UIMapPtr widget = m_widget.lock())
        widget->getMapView().getTextTiles().add(tile);
}

void ClientMapWidget::removeTextTile(const TilePtr& tile)
{
    if (const UIMapPtr widget = m_widget.lock())
        widget->getMapView().getTextTiles().remove(tile);
}
