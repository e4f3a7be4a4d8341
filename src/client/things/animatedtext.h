#pragma once

#include "declarations.h"

#include <framework/core/color.h>
#include <framework/core/point.h>
#include <framework/core/position.h>
#include <framework/core/rect.h>
#include <framework/core/timer.h>
#include <framework/events/declarations.h>
#include <framework/graphics/text/cachedtext.h>
#include <framework/lua/luaobject.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// A short text that rises from a map square and fades: damage and healing
// numbers, experience gains. The map merges a new number into a recent one
// of the same colour on the same square, stacks the others 22 pixels apart,
// and drops each when its time is over.
//
// Threads: made and merged on the logic thread; drawn (which smooths the
// offset) and removed on the task that records the foreground-map pool.
class AnimatedText : public LuaObject
{
public:
    static constexpr float kStackSpacing = 22.0f;

    AnimatedText();
    // The colour is that palette index of the 216-colour cube.
    AnimatedText(std::string_view text, int color);

    // Takes other's number into this one: same colour and font, this one
    // not older than 0.4 of the duration, both integers. The sum saturates.
    bool merge(const AnimatedTextPtr& other);
    // Shown at the position from now on; the map's removal is scheduled.
    void onAppear(const Position& position);
    // Let go of by the map before its time (to make room for newer texts):
    // its scheduled removal lets go of it now too.
    void onDisappear();

    // How long a text shows now.
    static int64_t lifetime();

    std::string getText() const { return m_cachedText.getText(); }
    const Color& getColor() const { return m_color; }
    const CachedText& getCachedText() const { return m_cachedText; }
    PointF getOffset() const { return m_offset; }
    Point getOffsetPoint() const { return {static_cast<int>(m_offset.x), static_cast<int>(m_offset.y)}; }
    void setOffset(const PointF& offset) { m_offset = offset; }
    const PointF& getTargetOffset() const { return m_targetOffset; }
    // Where the stack wants it; a text still at (0, 0) jumps there.
    void setTargetOffset(const PointF& offset);
    const Position& getPosition() const { return m_position; }
    const Timer& getTimer() const { return m_timer; }

    // Draws the text of a square drawn at dest into the view; false when it
    // was skipped (outside the view).
    bool drawText(const Point& dest, const Rect& visibleRect);

private:
    Color m_color = Color::white;
    Timer m_timer;
    CachedText m_cachedText;
    PointF m_offset;
    PointF m_targetOffset;
    Position m_position;
    // Weak: the removal holds the text.
    std::weak_ptr<ScheduledEvent> m_removal;
};
