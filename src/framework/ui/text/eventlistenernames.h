#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>

// The listener kinds a widget can switch on, as bits of its listener mask,
// and the words of the "events" style property that name them.
using WidgetEvents = uint8_t;

namespace WidgetEvent {
inline constexpr WidgetEvents TextClick = 1;
inline constexpr WidgetEvents TextHover = 2;
} // namespace WidgetEvent

using EventListenerNameMap = std::unordered_map<std::string_view, WidgetEvents>;

EventListenerNameMap makeEventListenerNames();

// Read by the widget style parser; a word not in it switches nothing on.
extern const EventListenerNameMap eventListenerNames;
