#pragma once

#include <string>
#include <string_view>
#include <vector>

// Watches what the logger writes from its construction on.
class LogWatch
{
public:
    LogWatch();

    std::vector<std::string> lines() const;
    // Whether a line written since then contains the text.
    bool saw(std::string_view text) const;

private:
    std::string m_marker;
};

