// g_proxy: the relay proxies that game connections to the host "proxy" go
// through; the maps come back as tables keyed by "host:port".

#include "luabindings.h"

#include <framework/lua/luabinder.h>
#include <framework/net/proxy/proxymanager.h>

void registerProxyBindings()
{
    constexpr std::string_view table = "g_proxy";
    g_lua.registerSingletonClass(table);
    g_lua.bindSingletonFunction(table, "addProxy", &ProxyManager::addProxy, &g_proxy);
    g_lua.bindSingletonFunction(table, "removeProxy", &ProxyManager::removeProxy, &g_proxy);
    g_lua.bindSingletonFunction(table, "clear", &ProxyManager::clear, &g_proxy);
    g_lua.bindSingletonFunction(table, "setMaxActiveProxies", &ProxyManager::setMaxActiveProxies, &g_proxy);
    g_lua.bindSingletonFunction(table, "getProxies", &ProxyManager::getProxies, &g_proxy);
    g_lua.bindSingletonFunction(table, "getProxiesDebugInfo", &ProxyManager::getProxiesDebugInfo, &g_proxy);
    g_lua.bindSingletonFunction(table, "getPing", &ProxyManager::getPing, &g_proxy);
}
