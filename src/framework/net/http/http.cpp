/*
 * Runs HTTP requests and WebSocket connections on one asio thread and hands their outcomes to Lua
 * as dispatcher events. A call on the logic thread takes the next id, copies what the work needs
 * and posts a handler; that handler builds a session, whose callback queues the events. The tables
 * in Io are touched on the I/O thread alone and need no lock, while the downloads in Shared are
 * read from other threads and have one. Posted work starts moving once init has started the
 * thread, and terminate closes the sessions and joins the thread before the object goes away.
 */
#include "http.h"

#include "httprequest.h"
#include "httpsession.h"
#include "httptext.h"
#include "websocketsession.h"

#include <framework/core/crc32.h>
#include <framework/core/logger.h>
#include <framework/events/eventdispatcher.h>
#include <framework/lua/luainterface.h>
#include <framework/net/httpdefaults.h>

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>

#include <openssl/evp.h>

#include <fmt/format.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

const std::string kTable = "g_http";
constexpr std::chrono::seconds kTimeoutForZero{2};

std::chrono::milliseconds timeoutOf(int seconds)
{
    return seconds == 0 ? kTimeoutForZero : std::chrono::seconds(seconds);
}

// The key of a download: the path without one leading "/".
std::string downloadKey(std::string_view path)
{
    // Removes one slash at most: "/a.lua" and "a.lua" share a key, while "//a.lua" becomes
    // "/a.lua".
    if (path.starts_with('/'))
        path.remove_prefix(1);
    return std::string(path);
}

std::array<uint8_t, 32> sha256Of(std::string_view bytes)
{
    std::array<uint8_t, 32> digest{};
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_sha256(), nullptr);
    return digest;
}

}

struct Http::Io
{
    // Declared first and so destroyed last, after the guard and the sessions in the table below,
    // which use it.
    asio::io_context context;
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> guard;
    std::thread thread;
    // The I/O thread's, as is everything below.
    std::unordered_map<int, HttpResultPtr> operations;
    std::unordered_map<int, std::shared_ptr<WebsocketSession>> websockets;
    RequestObserver observer;
};

// Queued events hold this by shared pointer instead of holding the Http object. Its working flag
// is also the on/off switch that init and terminate exchange.
struct Http::Shared
{
    // Cleared by terminate: the events then reach no script.
    std::atomic<bool> working{false};
    std::mutex downloadsMutex;
    std::unordered_map<std::string, std::shared_ptr<const Download>> downloads;

    void store(const std::string& path, std::shared_ptr<const Download> download)
    {
        std::lock_guard lock(downloadsMutex);
        // A later download under the same key replaces the entry; a reader that already has the
        // earlier one keeps it through its own shared pointer.
        downloads[downloadKey(path)] = std::move(download);
    }
};

Http::Http() : m_io(std::make_unique<Io>()), m_shared(std::make_shared<Shared>()), m_userAgent(HttpDefaults::kUserAgent) {}

Http::~Http()
{
    // Destroying a std::thread that is still joinable ends the program, so the thread is joined
    // here at the latest. After an earlier terminate this does nothing.
    terminate();
}

void Http::init()
{
    // The exchange lets one call through, so a second init cannot start another thread over the
    // running one.
    if (m_shared->working.exchange(true))
        return;
    // After a terminate the context is still in its stopped state, and run would return at once
    // without this.
    m_io->context.restart();
    // Keeps run from returning while no operation is pending.
    m_io->guard.emplace(asio::make_work_guard(m_io->context));
    m_io->thread = std::thread([this] {
        // NOTE: an error that escapes a handler ends that handler only; the
        // loop runs on until it is stopped.
        for (;;) {
            try {
                m_io->context.run();
                return;
            } catch (const std::exception& e) {
                g_logger.error("HTTP I/O thread: {}", e.what());
            }
        }
    });
}

void Http::terminate()
{
    // Cleared before the sessions are closed, so the events that closing queues find it false and
    // call no script, unless init has set it again by then.
    if (!m_shared->working.exchange(false))
        return;
    // Posted, since the tables belong to the I/O thread. The stop sits in the same handler so that
    // it cannot come before the closing.
    asio::post(m_io->context, [this] {
        closeEverything();
        m_io->context.stop();
    });
    m_io->guard.reset();
    // The posted handlers use a bare pointer to this object, so the thread must have ended before
    // it may be destroyed. A call from the I/O thread itself would wait for its own end.
    m_io->thread.join();
}

int Http::get(const std::string& url, int timeout)
{
    HttpRequest request;
    request.url = url;
    request.timeout = timeoutOf(timeout);
    return startRequest(Kind::Get, std::move(request), {});
}

int Http::post(const std::string& url, const std::string& data, int timeout, bool isJson, bool checkContentLength)
{
    if (data.empty()) {
        g_logger.error("Invalid post request for {}, empty data, use get instead", url);
        return -1;
    }
    HttpRequest request;
    request.url = url;
    request.postData = data;
    request.timeout = timeoutOf(timeout);
    request.json = isJson;
    request.lengthRequired = checkContentLength;
    return startRequest(Kind::Post, std::move(request), {});
}

int Http::download(const std::string& url, const std::string& path, int timeout)
{
    HttpRequest request;
    request.url = url;
    request.timeout = timeoutOf(timeout);
    return startRequest(Kind::Download, std::move(request), path);
}

int Http::ws(const std::string& url, int timeout)
{
    const int operationId = m_nextOperationId++;
    // The flag and the time-out are copied at the call, so a later setEnableTimeOutOnReadWrite
    // does not affect this connection.
    asio::post(m_io->context, [this, operationId, url, flag = m_timeOutOnReadWrite, duration = timeoutOf(timeout)] {
        runWebsocket(operationId, url, flag, duration);
    });
    return operationId;
}

bool Http::wsSend(int operationId, const std::string& message)
{
    // The table may be read on the I/O thread only, so the lookup happens there. The true returned
    // below means that the send was queued, not that the id was found or the message sent.
    asio::post(m_io->context, [this, operationId, message] {
        const auto found = m_io->websockets.find(operationId);
        if (found != m_io->websockets.end())
            found->second->send(message);
    });
    return true;
}

bool Http::cancel(int operationId)
{
    // As with wsSend, the result says nothing about whether the id exists.
    asio::post(m_io->context, [this, operationId] { cancelOnIoThread(operationId); });
    return true;
}

void Http::setUserAgent(const std::string& userAgent)
{
    // The value becomes part of a header line, which a line break would end early. A refused value
    // leaves the earlier one in force.
    if (HttpText::breaksLine(userAgent)) {
        g_logger.error("Refusing a user agent with a line break or NUL in it");
        return;
    }
    m_userAgent = userAgent;
}

void Http::setEnableTimeOutOnReadWrite(bool enable)
{
    m_timeOutOnReadWrite = enable;
}

void Http::addCustomHeader(const std::string& name, const std::string& value)
{
    if (HttpText::breaksLine(name) || HttpText::breaksLine(value)) {
        g_logger.error("Refusing a custom header with a line break or NUL in its name or value");
        return;
    }
    m_customHeaders[name] = value;
}

std::shared_ptr<const Http::Download> Http::findDownload(std::string_view path) const
{
    // The lock covers the lookup alone; the returned pointer keeps the contents alive even if the
    // entry is replaced afterwards.
    std::lock_guard lock(m_shared->downloadsMutex);
    const auto found = m_shared->downloads.find(downloadKey(path));
    return found != m_shared->downloads.end() ? found->second : nullptr;
}

void Http::setRequestObserver(RequestObserver observer)
{
    // Swapped on the I/O thread, so it cannot change while runRequest is calling it.
    asio::post(m_io->context, [this, observer = std::move(observer)]() mutable { m_io->observer = std::move(observer); });
}

int Http::startRequest(Kind kind, HttpRequest request, std::string path)
{
    const int operationId = m_nextOperationId++;
    // The settings in force now travel with the operation: the I/O thread
    // never reads the logic thread's.
    request.userAgent = m_userAgent;
    request.customHeaders = m_customHeaders;
    request.timeoutOnReadWrite = m_timeOutOnReadWrite;
    asio::post(m_io->context,
        [this, operationId, kind, request = std::move(request), path = std::move(path)] { runRequest(operationId, kind, request, path); });
    return operationId;
}

void Http::runRequest(int operationId, Kind kind, const HttpRequest& request, const std::string& path)
{
    auto result = std::make_shared<HttpResult>();
    result->url = request.url;
    result->operationId = operationId;
    result->postData = request.postData;
    // Entered before anything can report, because the finishing report is what erases the entry.
    m_io->operations[operationId] = result;
    try {
        // An observer that throws ends in the catch below, and the request is reported as failed
        // with the exception's text.
        if (m_io->observer)
            m_io->observer(request);
        auto session = std::make_shared<HttpSession>(
            m_io->context, request, result, [this, kind, path](const HttpResultPtr& reported) { report(kind, path, reported); });
        // Held weakly: the table does not keep a session alive, and cancelOnIoThread and
        // closeEverything must lock the pointer and accept null.
        result->session = session;
        session->start();
    } catch (const std::exception& e) {
        // The session may have made its final report before the exception got here; a second one
        // would call the script twice for one operation.
        if (result->finished)
            return;
        result->error = fmt::format("HttpSession error {}: {}", request.url, e.what());
        result->finished = true;
        report(kind, path, result);
    }
}

// Each event carries the values of its report, copied now: the session may
// write the result again before the event runs.
void Http::report(Kind kind, const std::string& path, const HttpResultPtr& result)
{
    if (kind == Kind::Download) {
        reportDownload(path, result);
        return;
    }
    const int id = result->operationId;
    const bool get = kind == Kind::Get;
    if (!result->finished) {
        g_dispatcher.addEvent([shared = m_shared, get, id, url = result->url, progress = result->progress] {
            // Tested when the event runs, not when it is queued, so events still waiting at
            // terminate are dropped.
            if (shared->working)
                g_lua.callGlobalField(kTable, get ? "onGetProgress" : "onPostProgress", id, url, progress);
        });
        return;
    }
    // Erased before the event runs: a cancel that arrives in between finds nothing, and the script
    // still gets its result.
    m_io->operations.erase(id);
    // The body is moved, not copied, as this is the operation's last report.
    g_dispatcher.addEvent([shared = m_shared, get, id, url = result->url, error = result->error, response = std::move(result->response)] {
        if (shared->working)
            g_lua.callGlobalField(kTable, get ? "onGet" : "onPost", id, url, error, response);
    });
}

void Http::reportDownload(const std::string& path, const HttpResultPtr& result)
{
    const int id = result->operationId;
    if (!result->finished) {
        g_dispatcher.addEvent([shared = m_shared, id, url = result->url, progress = result->progress, speed = result->speed] {
            if (shared->working)
                g_lua.callGlobalField(kTable, "onDownloadProgress", id, url, progress, speed);
        });
        return;
    }
    m_io->operations.erase(id);
    // The checksum and the digest must be taken before the body is moved into the download below.
    // Doing this on the I/O thread spares the logic thread the hashing of a large body.
    const std::string checksum = stdext::crc32Hex(result->response);
    auto download = std::make_shared<Download>();
    download->sha256 = sha256Of(result->response);
    download->verifiedTls = result->verifiedTls;
    download->contents = std::make_shared<const std::string>(std::move(result->response));
    g_dispatcher.addEvent([shared = m_shared, id, url = result->url, error = result->error, path, checksum, download] {
        if (!shared->working)
            return;
        // A failed download is not kept; its checksum is reported all the same.
        if (error.empty())
            shared->store(path, download);
        // Called after the store, so a script can already find the file from inside onDownload.
        g_lua.callGlobalField(kTable, "onDownload", id, url, error, path, checksum);
    });
}

void Http::runWebsocket(int operationId, const std::string& url, bool timeoutOnReadWrite, std::chrono::milliseconds timeout)
{
    auto result = std::make_shared<HttpResult>();
    result->url = url;
    result->operationId = operationId;
    m_io->operations[operationId] = result;
    auto session = std::make_shared<WebsocketSession>(
        m_io->context, url, timeoutOnReadWrite, timeout, result, [this, operationId](WebsocketCallbackType type, const std::string& text) {
            // Indexed by the numeric value of WebsocketCallbackType, so the names must stay in the
            // order of that enum.
            static constexpr const char* kFields[] = {"onWsOpen", "onWsMessage", "onWsError", "onWsClose"};
            // A message waits for the logic thread until its event runs; the
            // session reads no more while too many wait.
            std::weak_ptr<WebsocketSession> reader;
            // The other callback types leave the reader empty, and the event then has nothing to
            // give back. It is weak so that a queued message does not keep a closed session alive.
            if (type == WebsocketCallbackType::Message)
                if (const auto found = m_io->websockets.find(operationId); found != m_io->websockets.end())
                    reader = found->second;
            g_dispatcher.addEvent([shared = m_shared, operationId, field = kFields[static_cast<size_t>(type)], text, reader] {
                if (!shared->working)
                    return;
                // Gives back the size of this message before the callback runs, so the session's
                // count falls even if the script is slow. Note that this call into the session
                // comes from the logic thread.
                if (const auto waiting = reader.lock())
                    waiting->consumed(text.size());
                g_lua.callGlobalField(kTable, field, operationId, text);
            });
            // The close report is a session's last.
            if (type == WebsocketCallbackType::Close) {
                // Both tables have an entry under this id, and both must go, or a later cancel
                // would still find the finished connection.
                m_io->operations.erase(operationId);
                m_io->websockets.erase(operationId);
            }
        });
    // Entered before start, because the callback looks the session up here to count messages and
    // erases it on close.
    m_io->websockets[operationId] = session;
    session->start();
}

void Http::cancelOnIoThread(int operationId)
{
    if (const auto websocket = m_io->websockets.find(operationId); websocket != m_io->websockets.end()) {
        // Held: its close report takes it out of the table.
        const std::shared_ptr<WebsocketSession> session = websocket->second;
        session->close();
    }
    // A WebSocket has an entry here too, but runWebsocket stores no session in its result, so the
    // lock below gives null for it. Requests already marked as canceled are not closed again.
    const auto found = m_io->operations.find(operationId);
    if (found == m_io->operations.end() || found->second->canceled)
        return;
    if (const auto session = found->second->session.lock())
        session->close();
}

void Http::closeEverything()
{
    // Closing reports, and the report takes the operation out of the table.
    std::vector<std::shared_ptr<WebsocketSession>> websockets;
    // Copied first, since a close that reports at once erases from the table and would invalidate
    // the loop's iterator. The copies also keep each session alive through its own close.
    for (const auto& [id, session] : m_io->websockets)
        websockets.push_back(session);
    for (const auto& session : websockets)
        session->close();
    m_io->websockets.clear();
    std::vector<std::shared_ptr<HttpSession>> sessions;
    for (const auto& [id, result] : m_io->operations) {
        // Skips results whose session has already gone, and those of WebSockets, which were closed
        // above.
        if (auto session = result->session.lock())
            sessions.push_back(std::move(session));
    }
    for (const auto& session : sessions)
        session->close();
    // Drops the entries whose sessions have not reported, so a later init starts with an empty
    // table.
    m_io->operations.clear();
}
