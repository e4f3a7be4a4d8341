#include "proxyroute.h"

namespace {

ProxyRoute* g_installedRoute = nullptr;

}

void setProxyRoute(ProxyRoute* route)
{
    g_installedRoute = route;
}

ProxyRoute* proxyRoute()
{
    return g_installedRoute;
}
