#include "url.h"

#include "string.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::string_view kSchemeSeparator = "://";
constexpr std::array<std::string_view, 4> kSchemes = {"http", "https", "ws", "wss"};

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Takes "scheme://" off the front of the URL. No "://" means no scheme, which
// reads as http; an unknown scheme leaves the protocol empty.
std::string takeScheme(std::string_view& url)
{
    const size_t separator = url.find(kSchemeSeparator);
    const size_t hostEnd = url.find_first_of("/ :");
    if (separator == std::string_view::npos || separator != hostEnd)
        return "http";
    std::string scheme(url.substr(0, separator));
    stdext::tolower(scheme);
    if (std::find(kSchemes.begin(), kSchemes.end(), scheme) == kSchemes.end())
        return {};
    url.remove_prefix(separator + kSchemeSeparator.size());
    return scheme;
}

}

ParsedUrl parseUrl(std::string_view url)
{
    ParsedUrl parsed;
    parsed.protocol = takeScheme(url);
    if (parsed.protocol.empty())
        return {};

    const size_t hostEnd = url.find_first_of("/ :");
    if (hostEnd == 0 || hostEnd == std::string_view::npos)
        return {};
    const std::string_view host = url.substr(0, hostEnd);
    url.remove_prefix(hostEnd);

    std::string_view port;
    if (url.front() == ':') {
        const size_t digitsEnd = std::find_if_not(url.begin() + 1, url.end(), isDigit) - url.begin();
        port = url.substr(1, digitsEnd - 1);
        url.remove_prefix(digitsEnd);
        if (port.empty())
            return {};
    }

    // The path runs to the end of the URL and holds no line break.
    if (url.empty() || url.front() != '/' || url.find_first_of("\r\n") != std::string_view::npos)
        return {};

    parsed.domain = host;
    if (!port.empty())
        parsed.port = port;
    else
        parsed.port = parsed.protocol == "https" || parsed.protocol == "wss" ? "443" : "80";
    parsed.query = url;
    return parsed;
}
