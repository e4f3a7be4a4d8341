/*
 * Finds the log lines written after a starting point. The constructor remembers the newest history
 * entry, lines() looks for it and copies what follows, and text() and saw() each work on a fresh
 * lines().
 */
#include "logcapture.h"

#include <framework/core/logger.h>

#include <algorithm>

LogCapture::LogCapture()
{
    const auto& history = g_logger.getHistory();
    // m_last then stays null, which matches no entry, so lines() returns the whole history.
    if (history.empty())
        return;
    m_last = &history.back();
    m_lastTime = history.back().time;
    m_lastText = history.back().text;
}

std::vector<std::string> LogCapture::lines() const
{
    const auto& history = g_logger.getHistory();
    // A start entry that is gone means every entry left is newer than it.
    const auto isStart = [this](const LogEntry& entry) { return &entry == m_last && entry.time == m_lastTime && entry.text == m_lastText; };
    const auto start = std::find_if(history.rbegin(), history.rend(), isStart);
    std::vector<std::string> written;
    // base() points one past the entry found, so the start itself is left out; with no match it is
    // begin().
    for (auto entry = start.base(); entry != history.end(); ++entry)
        written.push_back(entry->text);
    return written;
}

std::string LogCapture::text() const
{
    std::string joined;
    for (const std::string& line : lines())
        joined.append(line).push_back('\n');
    return joined;
}

bool LogCapture::saw(std::string_view part) const
{
    const std::vector<std::string> written = lines();
    return std::any_of(written.begin(), written.end(), [part](const std::string& line) { return line.find(part) != std::string::npos; });
}
