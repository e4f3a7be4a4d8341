/*
 * Asks the client for its map widget on every call, so a replaced widget is followed; without one,
 * tiles are ignored.
 */
#include "clienttiletexts.h"

#include "client.h"

bool ClientTileTexts::exists() const
{
    return m_client.getMapWidget() != nullptr;
}

void ClientTileTexts::add(const TilePtr& tile)
{
    if (const MapWidgetPtr widget = m_client.getMapWidget())
        widget->addTextTile(tile);
}

void ClientTileTexts::remove(const TilePtr& tile)
{
    if (const MapWidgetPtr widget = m_client.getMapWidget())
        widget->removeTextTile(tile);
}
