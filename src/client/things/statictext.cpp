/*
 * Composes the text of a speech bubble and times its messages. The first message fixes the speaker
 * and mode, and each one added gets its own end time before the whole text is composed again. One
 * scheduled event at a time waits for the front message; it drops that message, then either
 * composes the rest and schedules the next event or posts the removal of the empty bubble.
 */
#include "statictext.h"

#include "shortofframes.h"
#include "textmarkup.h"
#include "thingsworld.h"

#include <framework/app/graphicalapplication.h>
#include <framework/core/clock.h>
#include <framework/core/logger.h>
#include <framework/events/eventdispatcher.h>
#include <framework/events/scheduledevent.h>
#include <framework/graphics/text/fontmanager.h>
#include <framework/graphics/text/textwrapoptions.h>
#include <framework/resources/gameconfig.h>

#include <algorithm>
#include <climits>
#include <optional>

namespace {

constexpr Color kSpeechColor(0xEF, 0xEF, 0x00);
constexpr Color kMonsterColor(0xFE, 0x65, 0x00);
constexpr Color kNpcColor(0x5F, 0xF7, 0xF7);

struct SpeakStyle
{
    const char* heading;
    Color color;
};

// The heading and colour of a mode; none for a mode without one.
std::optional<SpeakStyle> speakStyle(uint8_t mode)
{
    switch (mode) {
    case 1: return SpeakStyle{" says:\n", kSpeechColor};
    case 2: return SpeakStyle{" whispers:\n", kSpeechColor};
    case 3: return SpeakStyle{" yells:\n", kSpeechColor};
    // The empty heading makes compose leave out the speaker's name too, so these modes show the
    // bare messages.
    case 9:
    case 34:
    case 35:
    case 43:
    case 44:
    case 56: return SpeakStyle{"", kMonsterColor};
    case 10:
    case 51: return SpeakStyle{" says:\n", kNpcColor};
    default: return std::nullopt;
    }
}

}

StaticText::StaticText()
{
    m_cachedText.setFont(g_gameConfig.getStaticTextFont());
    m_cachedText.setAlign(Fw::AlignCenter);
}

StaticText::~StaticText()
{
    if (m_updateEvent)
        m_updateEvent->cancel();
}

int64_t StaticText::messageDuration(uint8_t mode, size_t length)
{
    // With a minimum of 3000 and 60 per byte, 20 bytes come to 1200 and are raised to 3000, while
    // 100 bytes give 6000. Mode 3 doubles that to 12000. The halving comes last, so a short
    // message can end below the minimum.
    int64_t duration = std::max<int64_t>(g_gameConfig.getMinStaticTextDuration(),
        static_cast<int64_t>(g_gameConfig.getStaticDurationPerCharacter()) * static_cast<int64_t>(length));
    if (mode == 3 || mode == 35 || mode == 43)
        duration *= 2;
    if (isShortOfFrames())
        duration /= 2;
    return duration;
}

bool StaticText::addMessage(std::string_view name, uint8_t mode, std::string_view text)
{
    if (!m_messages.empty() && (name != m_name || mode != m_mode))
        return false;
    if (m_messages.empty()) {
        m_name = std::string(name.substr(0, kMaxMessageLength));
        m_mode = mode;
    }
    // The twelfth message pushes out the oldest one early. The waiting event was timed for that
    // one, so it is cancelled; left alone, it would drop the new front message before its time.
    if (m_messages.size() >= kMaxMessages) {
        m_messages.pop_front();
        if (m_updateEvent) {
            m_updateEvent->cancel();
            m_updateEvent.reset();
        }
    }
    text = text.substr(0, kMaxMessageLength);
    m_messages.emplace_back(std::string(text), g_clock.millis() + messageDuration(mode, text.size()));
    compose();
    // An event that still waits belongs to the front message, and the new one joined at the back,
    // so its timing stays right.
    if (!m_updateEvent)
        scheduleUpdate();
    return true;
}

void StaticText::scheduleUpdate()
{
    // A short message behind a long one may already be past its end when it reaches the front; the
    // delay is then 0 instead of negative.
    const int64_t delay = std::max<int64_t>(0, m_messages.front().second - g_clock.millis());
    // The callback shares ownership of the bubble, so the bubble outlives the wait even if nobody
    // else holds it.
    m_updateEvent = g_dispatcher.scheduleEvent(
        [self = static_self_cast<StaticText>()] { self->update(); }, static_cast<int>(std::min<int64_t>(delay, INT32_MAX)));
}

void StaticText::update()
{
    // This event has fired; with the pointer cleared, a later addMessage sees that it must
    // schedule a new one.
    m_updateEvent.reset();
    if (!m_messages.empty())
        m_messages.pop_front();
    if (m_messages.empty()) {
        g_foregroundMapDispatcher.addEventEx("Event", [self = static_self_cast<StaticText>()] { thingsWorld().removeStaticText(self); });
        return;
    }
    compose();
    scheduleUpdate();
}

void StaticText::compose()
{
    std::string text;
    if (const std::optional<SpeakStyle> style = speakStyle(m_mode)) {
        if (*style->heading != '\0')
            text = m_name + style->heading;
        m_color = style->color;
    } else {
        // Without a style the messages show without a heading, in the colour the bubble had
        // before.
        g_logger.warning("Unknown speak type: {}", m_mode);
    }
    for (size_t index = 0; index < m_messages.size(); ++index) {
        if (index > 0)
            text += '\n';
        text += m_messages[index].first;
    }

    ColoredText colored = parseColorMarkup(text, m_color);
    m_cachedText.setColors(colored.colors);
    m_cachedText.setText(colored.plain);
    // The unwrapped text is already set, so a bubble without a font still has its text. The
    // colours go into the wrapping as a copy, which is then set together with the wrapped text.
    if (const BitmapFontPtr& font = m_cachedText.getFont()) {
        TextColors colors = colored.colors;
        const std::string wrapped = font->wrapText(colored.plain, kWrapWidth, TextWrapOptions{}, colors.empty() ? nullptr : &colors);
        m_cachedText.setColors(colors);
        m_cachedText.setText(wrapped);
    }
}

void StaticText::setText(std::string_view text)
{
    // The limit is 11 * 4096 = 45056 bytes. The message list is not touched, so the next compose
    // replaces this text.
    m_cachedText.setText(text.substr(0, kMaxMessages * kMaxMessageLength));
}

void StaticText::setFont(std::string_view name)
{
    setBitmapFont(g_fonts.getFont(name));
}

void StaticText::setBitmapFont(const BitmapFontPtr& font)
{
    m_cachedText.setFont(font);
}

void StaticText::drawText(const Point& point, const Rect& bounds)
{
    const Size size = m_cachedText.getTextSize();
    // A text of 100 by 20 at point (200, 100) spans x 178 to 277 and y 85 to 104: both corners
    // belong to the rectangle, hence the 27 against 28 and the 4 against 5.
    Rect rect(Point(point.x - size.width / 2 + 28, point.y - size.height + 5), Point(point.x - size.width / 2 + size.width + 27, point.y + 4));
    rect.bind(bounds);
    m_cachedText.draw(rect, m_color);
}
