/*
 * Runs parseUrl over a table of addresses and compares the four parts it returns. A match needs a
 * host and a slash after it, while the scheme and the port may be left out and are then filled in.
 * Without a match the parts are empty strings.
 */
#include <framework/core/url.h>

#include <gtest/gtest.h>

namespace {

struct UrlCase
{
    std::string url;
    ParsedUrl parsed; // all empty: no match
};

const UrlCase kUrlCases[] = {
    {"example.com:8080/path/file?x=1", {"http", "example.com", "8080", "/path/file?x=1"}},
    {"https://example.com/", {"https", "example.com", "443", "/"}},
    {"wss://example.com/socket", {"wss", "example.com", "443", "/socket"}},
    {"ws://example.com/socket", {"ws", "example.com", "80", "/socket"}},
    {"http://example.com/", {"http", "example.com", "80", "/"}},
    {"https://example.com:8443/a", {"https", "example.com", "8443", "/a"}},
    {"127.0.0.1/", {"http", "127.0.0.1", "80", "/"}},
    {"host/a b://c", {"http", "host", "80", "/a b://c"}},
    // The scheme is read in any case and comes back in lower case, so that a
    // TLS address keeps its port.
    {"HTTPS://Example.com/", {"https", "Example.com", "443", "/"}},
    {"WsS://h/", {"wss", "h", "443", "/"}},
    {"Http://h/", {"http", "h", "80", "/"}},
    // Only the four schemes.
    {"ww://h/", {}},
    {"tps://h/", {}},
    {"ftp://h/", {}},
    {"httpss://h/", {}},
    // Shapes without a match.
    {"https://example.com", {}},
    {"example.com", {}},
    {"exa mple.com/", {}},
    {"host:/path", {}},
    {"host:80a/path", {}},
    {"https:/host/", {}},
    {"https:///path", {}},
    {"/path", {}},
    {"", {}},
    {"host/line\r\nbreak", {}},
};

TEST(ParseUrl, splitsSchemeHostPortAndQuery)
{
    for (const UrlCase& row : kUrlCases) {
        SCOPED_TRACE(row.url);
        const ParsedUrl parsed = parseUrl(row.url);
        EXPECT_EQ(parsed.protocol, row.parsed.protocol);
        EXPECT_EQ(parsed.domain, row.parsed.domain);
        EXPECT_EQ(parsed.port, row.parsed.port);
        EXPECT_EQ(parsed.query, row.parsed.query);
    }
}

TEST(ParseUrl, handlesVeryLongInputWithoutRecursion)
{
    // A matcher that recurses for each character, as some std::regex implementations do, could run
    // out of stack on a path of 1,048,576 letters.
    const std::string url = "https://example.com/" + std::string(1 << 20, 'a');
    const ParsedUrl parsed = parseUrl(url);
    EXPECT_EQ(parsed.domain, "example.com");
    // The one extra character is the leading slash, which belongs to the query.
    EXPECT_EQ(parsed.query.size(), (1u << 20) + 1);
}

}
