// The foreground-map pool's pass of a map view: speech bubbles, rising
// numbers, and the tiles' countdown timers and texts, drawn over the map
// widget in the window's pixels.

#include "mapview.h"

#include <client/map/maptexts.h>
#include <client/map/tile.h>

#include <client/things/animatedtext.h>
#include <client/things/statictext.h>
#include <framework/app/graphicalapplication.h>
#include <framework/core/clock.h>
#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>

#include <fmt/format.h>

#include <cmath>

namespace {

// The box a tile's timer and text are each kept in, centred on their point.
constexpr int kTileTextBox = 128;
// A timer sits this far above the tile's point when the tile shows a text
// too, and the text this far below the timer.
constexpr int kTimerRaise = 8;
constexpr int kTextBelowTimer = 16;
// The tile's point is this far below the top of its square.
constexpr int kTileTextDrop = 5;

// Where map positions land on the widget this frame.
struct ForegroundPlacement
{
    Position camera;
    Point virtualCenter;
    int tileSize = 0;
    Point drawOffset;
    float horizontalScale = 1.0f;
    float verticalScale = 1.0f;
    Point widgetTopLeft;

    // The position's square in the frame buffer, moved onto the widget.
    Point widgetPoint(const Position& position) const
    {
        const int floorShift = static_cast<int>(position.z) - camera.z;
        const int frameX = (virtualCenter.x + position.x - camera.x + floorShift) * tileSize;
        const int frameY = (virtualCenter.y + position.y - camera.y + floorShift) * tileSize;
        return {static_cast<int>(static_cast<float>(frameX - drawOffset.x) * horizontalScale) + widgetTopLeft.x,
            static_cast<int>(static_cast<float>(frameY - drawOffset.y) * verticalScale) + widgetTopLeft.y};
    }
};

// A text scale of 0 or below (or of no number) draws at 1.
float usableScale(float scale)
{
    return scale > 0 && std::isfinite(scale) ? scale : 1.0f;
}

Point dividedBy(const Point& point, float scale)
{
    if (scale == 1.0f)
        return point;
    return {static_cast<int>(static_cast<float>(point.x) / scale), static_cast<int>(static_cast<float>(point.y) / scale)};
}

void setPoolScale(float scale)
{
    if (DrawPool* pool = g_drawPool.getCurrentPool())
        pool->setScaleFactor(scale);
}

Rect tileTextBox(const Point& centre)
{
    return {centre.x - kTileTextBox / 2, centre.y - kTileTextBox / 2, kTileTextBox, kTileTextBox};
}

// The timer's text is laid out again only when the tenths shown change.
void drawTileTexts(const Tile& tile, const Point& point, int64_t now)
{
    const StaticTextPtr& timer = tile.getTimerText();
    const StaticTextPtr& text = tile.getTileText();
    const bool hasText = text && !text->getText().empty();
    Point textPoint = point;
    if (timer && now < tile.getTimerEnd()) {
        const std::string left = fmt::format("{:.1f}", static_cast<double>(tile.getTimerEnd() - now) / 1000.0);
        if (timer->getText() != left)
            timer->setText(left);
        Point timerPoint = point;
        if (hasText)
            timerPoint.y -= kTimerRaise;
        timer->drawText(timerPoint, tileTextBox(timerPoint));
        textPoint = Point(timerPoint.x, timerPoint.y + kTextBelowTimer);
    }
    if (hasText)
        text->drawText(textPoint, tileTextBox(textPoint));
}

}

void MapView::drawForeground(const MapTexts& texts) const
{
    const ForegroundPlacement placement{m_currentCamera, m_geometry.virtualCenter, m_geometry.tileSize, m_drawOffset,
        m_horizontalScale, m_verticalScale, m_rectDimension.topLeft()};
    const DisplaySettings& settings = g_app.getDisplaySettings();

    // A text of no message mode (nobody said it) is not shown here.
    const float staticScale = usableScale(settings.getStaticTextScale());
    setPoolScale(staticScale);
    for (const StaticTextPtr& text : texts.getStaticTexts()) {
        if (text->getMessageMode() != 0)
            text->drawText(dividedBy(placement.widgetPoint(text->getPosition()), staticScale), m_rectDimension);
    }

    // The text divides its own point by the scale, once it knows its box fits.
    setPoolScale(usableScale(settings.getAnimatedTextScale()));
    for (const AnimatedTextPtr& text : texts.getAnimatedTexts()) {
        if (text->getPosition().z == m_currentCamera.z)
            text->drawText(placement.widgetPoint(text->getPosition()), m_rectDimension);
    }

    setPoolScale(1.0f);
    const int64_t now = g_clock.millis();
    for (const TilePtr& tile : m_textTiles.tiles()) {
        const Point point = placement.widgetPoint(tile->getPosition());
        drawTileTexts(*tile, Point(point.x, point.y + kTileTextDrop), now);
    }
}
