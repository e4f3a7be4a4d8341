#include "logger.h"

#include <chrono>
#include <cstdio>

namespace {
constexpr std::string_view kPrefixes[] = {"", "", "", "WARNING: ", "ERROR: ", "FATAL ERROR: "};
}

void Logger::log(Fw::LogLevel level, std::string_view message)
{
    if (level < Fw::LogInfo || level < m_level || level > Fw::LogFatal)
        return;

    std::string line = fmt::format("{}{}", kPrefixes[level], message);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);

    const auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    m_history.push_back({level, std::move(line), now});
    if (m_history.size() > kMaxHistory)
        m_history.pop_front();
}
