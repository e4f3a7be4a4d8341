#pragma once

#include "declarations.h"

#include <framework/core/color.h>
#include <framework/core/position.h>
#include <framework/core/rect.h>
#include <framework/events/declarations.h>
#include <framework/graphics/text/cachedtext.h>
#include <framework/lua/luaobject.h>

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>

// A speech bubble on the map: what one speaker said in one mode at one
// position, a message a line, each shown until its own time is over. When
// the last one goes, the map lets the bubble go (on the foreground-map
// dispatcher, through the things' world).
//
// Message texts and speaker names come from the server: a message keeps at
// most kMaxMessageLength bytes, so a bubble's text stays bounded.
//
// Threads: messages are added and expire on the logic thread; drawing runs
// on the task that records the foreground-map pool while the logic thread
// waits.
class StaticText : public LuaObject
{
public:
    static constexpr size_t kMaxMessages = 11;
    static constexpr size_t kMaxMessageLength = 4096;
    static constexpr int kWrapWidth = 275;

    StaticText();
    ~StaticText() override;

    // False when other messages of another speaker or mode are shown.
    bool addMessage(std::string_view name, uint8_t mode, std::string_view text);
    void setText(std::string_view text);
    // The font of that name in g_fonts (the default font when it has none).
    void setFont(std::string_view name);
    void setBitmapFont(const BitmapFontPtr& font);
    void setColor(const Color& color) { m_color = color; }
    const Color& getColor() const { return m_color; }
    // The shown text, without markup.
    std::string getText() const { return m_cachedText.getText(); }
    const CachedText& getCachedText() const { return m_cachedText; }

    const std::string& getName() const { return m_name; }
    uint8_t getMessageMode() const { return m_mode; }
    size_t getMessageCount() const { return m_messages.size(); }
    bool hasMessages() const { return !m_messages.empty(); }
    // The newest message; empty when there is none.
    std::string_view getNewestMessage() const { return m_messages.empty() ? std::string_view() : std::string_view(m_messages.back().first); }
    void setPosition(const Position& position) { m_position = position; }
    const Position& getPosition() const { return m_position; }

    // The bubble above point, kept inside bounds.
    void drawText(const Point& point, const Rect& bounds);

    // How long a message of that many bytes shows in that mode.
    static int64_t messageDuration(uint8_t mode, size_t length);

private:
    void scheduleUpdate();
    void update();
    void compose();

    std::deque<std::pair<std::string, int64_t>> m_messages;
    std::string m_name;
    uint8_t m_mode = 0;
    Color m_color = Color::white;
    CachedText m_cachedText;
    ScheduledEventPtr m_updateEvent;
    Position m_position;
};
