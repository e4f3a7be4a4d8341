// The tile text and the countdown timer that the map widget draws over a
// tile.

#include "tile.h"

#include <client/things/statictext.h>
#include <framework/core/clock.h>
#include <framework/core/logger.h>

#include <algorithm>

namespace {

constexpr int kMaxTileTimer = 300'000;

}

// FIXME: a new text object also registers the tile with the main map
// widget's tile-text list, after the server beat, once the map views exist.
void Tile::setText(const std::string& text, const Color& color)
{
    if (!m_tileText)
        m_tileText = std::make_shared<StaticText>();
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
    if (!m_timerText)
        m_timerText = std::make_shared<StaticText>();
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
