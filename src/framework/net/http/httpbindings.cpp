// g_http: HTTP requests, downloads and WebSocket connections on the
// client's own I/O thread; their reports come back as the table's "on..."
// callbacks.

#include "luabindings.h"

#include <framework/lua/luabinder.h>
#include <framework/net/http/http.h>

void registerHttpBindings()
{
    constexpr std::string_view table = "g_http";
    g_lua.registerSingletonClass(table);
    g_lua.bindSingletonFunction(table, "setUserAgent", &Http::setUserAgent, &g_http);
    g_lua.bindSingletonFunction(table, "setEnableTimeOutOnReadWrite", &Http::setEnableTimeOutOnReadWrite, &g_http);
    g_lua.bindSingletonFunction(table, "addCustomHeader", &Http::addCustomHeader, &g_http);
    g_lua.bindSingletonFunction(table, "get", &Http::get, &g_http);
    g_lua.bindSingletonFunction(table, "post", &Http::post, &g_http);
    g_lua.bindSingletonFunction(table, "download", &Http::download, &g_http);
    g_lua.bindSingletonFunction(table, "ws", &Http::ws, &g_http);
    g_lua.bindSingletonFunction(table, "wsSend", &Http::wsSend, &g_http);
    // One function under two names.
    g_lua.bindSingletonFunction(table, "wsClose", &Http::cancel, &g_http);
    g_lua.bindSingletonFunction(table, "cancel", &Http::cancel, &g_http);
}
