/*
 * Logs a numbered marker line at construction, then returns the history entries after the newest
 * one whose text equals that marker.
 */
#include "logwatch.h"

#include <framework/core/logger.h>

#include <algorithm>
#include <atomic>

LogWatch::LogWatch()
{
    // Shared by all watches and atomic, so no two draw the same number, even on different threads.
    static std::atomic<int> counter{0};
    m_marker = "-- log watch " + std::to_string(counter++) + " --";
    g_logger.info(m_marker);
}

std::vector<std::string> LogWatch::lines() const
{
    const auto& history = g_logger.getHistory();
    auto entry = std::find_if(history.rbegin(), history.rend(), [this](const LogEntry& e) { return e.text == m_marker; });
    std::vector<std::string> result;
    // Without a match base() is begin(), and the whole history is copied.
    for (auto it = entry.base(); it != history.end(); ++it)
        result.push_back(it->text);
    return result;
}

bool LogWatch::saw(std::string_view text) const
{
    const std::vector<std::string> written = lines();
    return std::any_of(written.begin(), written.end(), [text](const std::string& line) { return line.find(text) != std::string::npos; });
}
