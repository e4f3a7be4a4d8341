#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct LogEntry;

// What g_logger wrote from the capture's construction on, read back from the
// logger's history: log lines only, never other output of the process.
//
// NOTE: read it on the thread that logs. The history keeps the last 1000
// lines, so a scope that logs more sees only the latest of them.
class LogCapture
{
public:
    LogCapture();

    // One entry a line, its level's prefix included; an entry that carries a
    // traceback stays one line with its line breaks inside.
    std::vector<std::string> lines() const;
    // The lines as standard output shows them, each ended by a line break.
    std::string text() const;
    // Whether a line contains the part.
    bool saw(std::string_view part) const;

private:
    // The newest entry when the capture started, known by its address and,
    // since the history drops old entries and their memory may be reused, by
    // its time and text as well.
    const LogEntry* m_last = nullptr;
    int64_t m_lastTime = 0;
    std::string m_lastText;
};
