// The exact bytes of a request, line by line, and the log line that stands
// for it without its secrets.

#include <framework/core/url.h>
#include <framework/net/http/httprequest.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Each line brings its own CRLF, so a case adds only what follows: content or custom headers, then
// the empty line that ends the head. As a string_view it has to become a std::string before it can
// be joined with +.
constexpr std::string_view kFixed = "Accept: */*\r\n"
                                    "Accept-Language: en-US,en;q=0.9\r\n"
                                    "Accept-Encoding: identity\r\n"
                                    "Cache-Control: no-cache\r\n"
                                    "Connection: close\r\n";

// An empty `postData` makes the request a GET and any other a POST; `json` only picks the
// Content-Type. The fixed user agent lets the expected texts spell it out.
HttpRequest request(std::string url, std::string postData = {}, bool json = false)
{
    HttpRequest made;
    made.url = std::move(url);
    made.userAgent = "Agent/1";
    made.postData = std::move(postData);
    made.json = json;
    return made;
}

TEST(HttpRequestTextTest, ExactBytes)
{
    struct Case
    {
        const char* name;
        HttpRequest request;
        std::string expected;
    };
    HttpRequest withHeaders = request("http://example.com/a");
    withHeaders.customHeaders = {{"Authorization: ", "Bearer t"}, {"X-Joined", "value"}};
    const Case cases[] = {
        {"GET", request("http://example.com/a?b=1"),
            "GET /a?b=1 HTTP/1.0\r\nHost: example.com\r\nUser-Agent: Agent/1\r\n" + std::string(kFixed) + "\r\n"},
        {"form POST", request("http://example.com/f", "a=1&b=2"),
            "POST /f HTTP/1.0\r\nHost: example.com\r\nUser-Agent: Agent/1\r\n" + std::string(kFixed) +
                "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 7\r\n\r\na=1&b=2"},
        {"JSON POST", request("http://example.com/j", "{}", true),
            "POST /j HTTP/1.0\r\nHost: example.com\r\nUser-Agent: Agent/1\r\n" + std::string(kFixed) +
                "Content-Type: application/json\r\nContent-Length: 2\r\n\r\n{}"},
        // Written as stored: the name's own ": ", or none.
        {"custom headers", withHeaders,
            "GET /a HTTP/1.0\r\nHost: example.com\r\nUser-Agent: Agent/1\r\n" + std::string(kFixed) +
                "Authorization: Bearer t\r\nX-Joinedvalue\r\n\r\n"},
        {"other port", request("http://example.com:8080/"),
            "GET / HTTP/1.0\r\nHost: example.com:8080\r\nUser-Agent: Agent/1\r\n" + std::string(kFixed) + "\r\n"},
        {"https default port", request("https://example.com/"),
            "GET / HTTP/1.0\r\nHost: example.com\r\nUser-Agent: Agent/1\r\n" + std::string(kFixed) + "\r\n"},
        {"https other port", request("https://example.com:8443/"),
            "GET / HTTP/1.0\r\nHost: example.com:8443\r\nUser-Agent: Agent/1\r\n" + std::string(kFixed) + "\r\n"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Comparing the whole text pins the order of the headers as well as their content; a
        // header moved or added in the builder has to be changed here too.
        EXPECT_EQ(HttpRequestText::build(parseUrl(row.request.url), row.request), row.expected);
    }
}

TEST(HttpRequestTextTest, TlsByScheme)
{
    struct Case
    {
        const char* url;
        bool tls;
    };
    const Case cases[] = {
        {"https://h/", true},
        {"https://h:8443/", true},
        {"wss://h:9000/", true},
        {"http://h:443/", true},
        {"ws://h:443/", true},
        {"http://h/", false},
        {"http://h:8443/", false},
        {"ws://h/", false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.url);
        EXPECT_EQ(HttpRequestText::usesTls(parseUrl(row.url)), row.tls);
    }
}

TEST(HttpRequestTextTest, RefusesLineBreaks)
{
    struct Case
    {
        const char* name;
        HttpRequest request;
        const char* part;
    };
    HttpRequest agent = request("http://h/");
    // Written as it stands, this value would end the User-Agent line and begin a header of its
    // own.
    agent.userAgent = "a\r\nX-Injected: 1";
    // Each request spoils a single field, so the part named can only come from that field. Here a
    // lone "\n", without "\r", is already refused.
    HttpRequest name = request("http://h/");
    name.customHeaders = {{"X-A\n", "v"}};
    HttpRequest value = request("http://h/");
    // The explicit length of 3 keeps the NUL and the "w" after it; built from the literal alone,
    // the string would stop at "v" and hold nothing to refuse.
    value.customHeaders = {{"X-A: ", std::string("v\0w", 3)}};
    const Case cases[] = {
        {"URL", request("http://h/a\r\nHost: evil/"), "a line break or NUL in the URL"},
        {"user agent", agent, "a line break or NUL in the user agent"},
        {"header name", name, "a line break or NUL in a custom header"},
        {"header value", value, "a line break or NUL in a custom header"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(HttpRequestText::unsafePart(row.request), row.part);
    }
    // No value means the request may be written.
    EXPECT_EQ(HttpRequestText::unsafePart(request("http://h/")), std::nullopt);
}

TEST(HttpRequestTextTest, LoggedLineHoldsNoValues)
{
    HttpRequest secret = request("http://h/login", "password=hunter2");
    secret.customHeaders = {{"Authorization: ", "Bearer s3cr3t"}};
    const std::string logged = HttpRequestText::logged(parseUrl(secret.url), secret);
    // Only the start is compared, which leaves the wording after the first header names free.
    EXPECT_TRUE(logged.starts_with("POST /login HTTP/1.0 with Host, User-Agent,")) << logged;
    // The header's name stays in the line for diagnosis; its value and the post data, checked
    // next, must not.
    EXPECT_NE(logged.find("Authorization"), std::string::npos);
    EXPECT_EQ(logged.find("s3cr3t"), std::string::npos);
    EXPECT_EQ(logged.find("hunter2"), std::string::npos);
}

} // namespace
