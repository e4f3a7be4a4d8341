#pragma once

#include <string>
#include <string_view>

struct ParsedUrl
{
    std::string protocol;
    std::string domain;
    std::string port;
    std::string query;
};

// Splits "[scheme://]host[:port]/[path]". The scheme is one of http, https, ws
// and wss in any letter case and comes back in lower case ("http" when it is
// absent); the port defaults to "443" for https and wss and to "80" otherwise;
// the query keeps its leading "/", which the URL must have. A URL of any other
// shape gives four empty texts.
ParsedUrl parseUrl(std::string_view url);
