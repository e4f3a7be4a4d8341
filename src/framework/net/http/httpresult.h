#pragma once

// The state and result of one HTTP or WebSocket operation, shared by the
// manager, the operation's session and the reports that carry it to the
// logic thread.
//
// NOTE: the session writes it on the I/O thread; a report hands the logic
// thread copies of the values it carries, never this record to read later.

#include <cstdint>
#include <memory>
#include <string>

class HttpSession;

struct HttpResult
{
    std::string url;
    int32_t operationId = 0;
    // The body's Content-Length, 0 when the response gives none.
    int32_t size = 0;
    int32_t progress = 0;
    // Bytes per millisecond at the latest progress report.
    int32_t speed = 0;
    // Set with the final report, whether it carries the body or an error.
    bool finished = false;
    bool canceled = false;
    // Whether the response came over TLS whose peer passed verification.
    bool verifiedTls = false;
    std::string postData;
    std::string response;
    // Empty when the operation succeeded.
    std::string error;
    std::weak_ptr<HttpSession> session;
};

using HttpResultPtr = std::shared_ptr<HttpResult>;
