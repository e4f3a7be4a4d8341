#pragma once

// The HTTP and WebSocket client that scripts reach as g_http. Every call
// returns an operation id at once (ids from 1, shared by every kind) and
// posts the work to the client's own I/O thread; progress and results come
// back as events on the logic thread's dispatcher, where they raise the
// callbacks of the Lua table "g_http" ("onGet", "onGetProgress", "onPost",
// "onPostProgress", "onDownload", "onDownloadProgress", and for WebSocket
// connections "onWsOpen", "onWsMessage", "onWsError", "onWsClose").
//
// Threads: scripts call it on the logic thread, which alone reads and
// writes the settings and the next id; an operation takes the settings in
// force at its call to the I/O thread, which alone keeps the table of
// operations. The downloads table is written by the events and read from
// any thread under its lock. After terminate, nothing reaches scripts.

#include "httpresult.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

struct HttpRequest;

class Http
{
public:
    // A finished download, as the resource layer serves it under "/downloads".
    struct Download
    {
        std::shared_ptr<const std::string> contents;
        std::array<uint8_t, 32> sha256;
        // Only such a download may become program code.
        bool verifiedTls = false;
    };
    // Sees each request as the I/O thread gets it, before its session starts.
    using RequestObserver = std::function<void(const HttpRequest& request)>;

    Http();
    ~Http();
    Http(const Http&) = delete;
    Http& operator=(const Http&) = delete;

    // Starts the I/O thread; again after terminate, the tables kept.
    void init();
    // Ends every operation on the I/O thread, then stops and joins it.
    void terminate();

    // Time-outs in seconds; 0 stands for 2.
    int get(const std::string& url, int timeout);
    // -1, with a logged error, for empty data.
    int post(const std::string& url, const std::string& data, int timeout, bool isJson, bool checkContentLength);
    // The body is kept under the path, without one leading "/".
    int download(const std::string& url, const std::string& path, int timeout);
    // A WebSocket connection; its close report, the last, ends the operation.
    int ws(const std::string& url, int timeout);
    // Nothing for an id that is no open WebSocket's.
    bool wsSend(int operationId, const std::string& message);
    // Ends the operation of the id, a request or a WebSocket; nothing for
    // an id unknown or finished.
    bool cancel(int operationId);

    void setUserAgent(const std::string& userAgent);
    void setEnableTimeOutOnReadWrite(bool enable);
    // A name already present gets the new value. Sent to every host.
    void addCustomHeader(const std::string& name, const std::string& value);

    // Any thread.
    std::shared_ptr<const Download> findDownload(std::string_view path) const;

    void setRequestObserver(RequestObserver observer);

private:
    enum class Kind {
        Get,
        Post,
        Download,
    };
    struct Io;

    int startRequest(Kind kind, HttpRequest request, std::string path);
    // On the I/O thread, from here on.
    void runRequest(int operationId, Kind kind, const HttpRequest& request, const std::string& path);
    void report(Kind kind, const std::string& path, const HttpResultPtr& result);
    void reportDownload(const std::string& path, const HttpResultPtr& result);
    void runWebsocket(int operationId, const std::string& url, bool timeoutOnReadWrite, std::chrono::milliseconds timeout);
    void cancelOnIoThread(int operationId);
    void closeEverything();
    // On the logic thread.

    // What the events reach on the logic thread; they hold it, so an event
    // that outlives its manager finds it still.
    struct Shared;

    std::unique_ptr<Io> m_io;
    std::shared_ptr<Shared> m_shared;
    // The logic thread's.
    int m_nextOperationId = 1;
    bool m_timeOutOnReadWrite = false;
    std::string m_userAgent;
    std::map<std::string, std::string> m_customHeaders;
};

extern Http g_http;
