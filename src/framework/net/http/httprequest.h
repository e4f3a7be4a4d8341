#pragma once

// What one HTTP request asks for, and the exact HTTP/1.0 text that carries
// it. A custom header is written as stored: its name, then its value, with
// nothing between them, so the caller writes the ": " itself.

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>

struct ParsedUrl;

struct HttpRequest
{
    std::string url;
    std::string userAgent;
    // Written in the map's order.
    std::map<std::string, std::string> customHeaders;
    // Takes a POST body; a request without one is a GET.
    std::string postData;
    std::chrono::milliseconds timeout{std::chrono::seconds(2)};
    // Re-arms the time-out at each body chunk instead of lifting it for the body.
    bool timeoutOnReadWrite = false;
    // POST only: "application/json" instead of a form body.
    bool json = false;
    // A plain-HTTP response must give its length (a Content-Length or a
    // chunked body).
    bool lengthRequired = true;
};

namespace HttpRequestText {

// Whether the URL asks for TLS: an https or wss URL on any port, and any
// URL on port 443.
bool usesTls(const ParsedUrl& url);
// Which part of the request would break out of its line (a CR, LF or NUL
// in the URL, the user agent or a custom header), or nothing when none.
std::optional<std::string> unsafePart(const HttpRequest& request);
// The whole request: the request line, the headers and the POST body.
std::string build(const ParsedUrl& url, const HttpRequest& request);
// For the log: the request line and the names of the headers, never their
// values or the body, which may carry secrets.
std::string logged(const ParsedUrl& url, const HttpRequest& request);

}
