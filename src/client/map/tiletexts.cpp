// The tile text and the countdown timer that the map widget draws over a
// tile.

#include "tile.h"
#include "tiletextlist.h"

#include <client/things/sessionstate.h>
#include <client/things/statictext.h>
#include <framework/core/clock.h>
#include <framework/core/logger.h>
#include <framework/events/eventdispatcher.h>

#include <algorithm>

namespace {

constexpr int kMaxTileTimer = 300'000;

}

void Tile::scheduleTextListing(bool listed)
{
    // A tile no shared pointer owns (a test's own) is in no map.
    TilePtr self = std::static_pointer_cast<Tile>(weak_from_this().lock());
    if (!self)
        return;
    g_dispatcher.scheduleEvent(
        [tile = std::move(self), listed] {
            if (listed)
                tileTextList().add(tile);
            else
                tileTextList().remove(tile);
        },
        g_sessionState.getServerBeat());
}

void Tile::setText(const std::string& text, const Color& color)
{
    if (!m_tileText) {
        m_tileText = std::make_shared<StaticText>();
        scheduleTextListing(true);
    }
    // The layout is made again only for a new string.
    if (m_tileText->getText() != text)
        m_tileText->setText(text);
    m_tileText->setColor(color);
}

std::string Tile::getText() const
{
    return m_tileText ? m_tileText->getText() : std::string();
}

void Tile::setTimer(int time, const Color& color)
{
    if (time > kMaxTileTimer) {
        g_logger.warning("Max tile timer value is 300000 (300s)!");
        return;
    }
    m_timerEnd = g_clock.millis() + time;
    if (!m_timerText) {
        m_timerText = std::make_shared<StaticText>();
        scheduleTextListing(true);
    }
    m_timerText->setColor(color);
}

int Tile::getTimer() const
{
    if (!m_timerText)
        return 0;
    // The low 32 bits, as the time left has always been counted.
    const auto left = static_cast<int32_t>(static_cast<uint32_t>(m_timerEnd - g_clock.millis()));
    return std::max(0, left);
}
