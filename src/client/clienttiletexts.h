#pragma once

#include <client/map/tiletextlist.h>

class Client;

// The tiles' text list as the client holds it: that of its main map
// widget's view, while it holds one (the widget of the map pool's lookup).
class ClientTileTexts final : public TileTextList
{
public:
    explicit ClientTileTexts(const Client& client) : m_client(client) {}

    bool exists() const override;
    void add(const TilePtr& tile) override;
    void remove(const TilePtr& tile) override;

private:
    const Client& m_client;
};
