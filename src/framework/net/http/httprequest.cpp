/*
 * Turns a request and its parsed URL into the bytes that go on the wire, and into a shorter line
 * for the log. Both texts begin with the same request line, and one test of the body picks POST or
 * GET for each. Nothing here escapes or drops characters, so unsafePart has to pass before build
 * runs, or a value could start a line of its own.
 */
#include "httprequest.h"

#include "httptext.h"

#include <framework/core/url.h>

#include <fmt/format.h>

namespace {

// Sent whatever the request.
constexpr std::string_view kFixedHeaders = "Accept: */*\r\n"
                                           "Accept-Language: en-US,en;q=0.9\r\n"
                                           "Accept-Encoding: identity\r\n"
                                           "Cache-Control: no-cache\r\n"
                                           "Connection: close\r\n";

bool isPost(const HttpRequest& request)
{
    return !request.postData.empty();
}

// The port is left out where it is the default of the connection's kind.
std::string hostHeaderValue(const ParsedUrl& url)
{
    // TLS decides, not the protocol's name: an http URL on port 443 is written without its port,
    // while https on 8443 gives "domain:8443".
    const std::string_view defaultPort = HttpRequestText::usesTls(url) ? "443" : "80";
    return url.port == defaultPort ? url.domain : url.domain + ":" + url.port;
}

std::string requestLine(const ParsedUrl& url, const HttpRequest& request)
{
    return fmt::format("{} {} HTTP/1.0\r\n", isPost(request) ? "POST" : "GET", url.query);
}

std::string_view contentType(const HttpRequest& request)
{
    return request.json ? "Content-Type: application/json\r\n" : "Content-Type: application/x-www-form-urlencoded\r\n";
}

}

namespace HttpRequestText {

bool usesTls(const ParsedUrl& url)
{
    return url.protocol == "https" || url.protocol == "wss" || url.port == "443";
}

// The body is not checked: it follows the blank line and is measured by Content-Length, so a line
// break in it ends nothing.
std::optional<std::string> unsafePart(const HttpRequest& request)
{
    if (HttpText::breaksLine(request.url))
        return "a line break or NUL in the URL";
    if (HttpText::breaksLine(request.userAgent))
        return "a line break or NUL in the user agent";
    for (const auto& [name, value] : request.customHeaders) {
        if (HttpText::breaksLine(name) || HttpText::breaksLine(value))
            return "a line break or NUL in a custom header";
    }
    return std::nullopt;
}

std::string build(const ParsedUrl& url, const HttpRequest& request)
{
    std::string text = requestLine(url, request);
    text += fmt::format("Host: {}\r\n", hostHeaderValue(url));
    text += fmt::format("User-Agent: {}\r\n", request.userAgent);
    text += kFixedHeaders;
    for (const auto& [name, value] : request.customHeaders) {
        text += name;
        text += value;
        text += HttpText::kLineEnd;
    }
    if (isPost(request)) {
        text += contentType(request);
        text += fmt::format("Content-Length: {}\r\n", request.postData.size());
    }
    // The empty line that ends the head, needed with or without a body.
    text += HttpText::kLineEnd;
    text += request.postData;
    return text;
}

std::string logged(const ParsedUrl& url, const HttpRequest& request)
{
    std::string line = requestLine(url, request);
    // Drops the line end that requestLine wrote, so the entry stays on one line of the log.
    line.resize(line.size() - HttpText::kLineEnd.size());
    line += " with Host, User-Agent, Accept, Accept-Language, Accept-Encoding, Cache-Control, Connection";
    // A header stored wholly in its name, as "X-Key: abc" with no value, is still cut to "X-Key".
    for (const auto& [name, value] : request.customHeaders) {
        // A name stored with its ": " is shown without it.
        const size_t colon = name.find(':');
        line += ", ";
        line += colon == std::string::npos ? name : name.substr(0, colon);
    }
    if (isPost(request))
        line += fmt::format(", Content-Type, Content-Length ({} bytes of body)", request.postData.size());
    return line;
}

}
