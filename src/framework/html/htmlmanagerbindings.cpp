// g_html: module documents loaded as widgets, fragments inserted into them,
// and the global style sheets.

#include "luabindings.h"

#include "htmlmanager.h"

#include <framework/lua/luabinder.h>
#include <framework/ui/widget/uiwidget.h>

void registerHtmlManagerBindings()
{
    constexpr std::string_view table = "g_html";
    g_lua.registerSingletonClass(table);
    g_lua.bindSingletonFunction(table, "load", &html::HtmlManager::load, &g_html);
    g_lua.bindSingletonFunction(table, "destroy", &html::HtmlManager::destroy, &g_html);
    g_lua.bindSingletonFunction(table, "addGlobalStyle", &html::HtmlManager::addGlobalStyle, &g_html);
    g_lua.bindSingletonFunction(table, "getRootWidget", &html::HtmlManager::getRootWidget, &g_html);
    // The fourth argument is optional to scripts: without it the text is the
    // program's own.
    g_lua.bindSingletonFunction(table, "createWidgetFromHTML", &html::HtmlManager::createWidgetFromHTML, &g_html);
}
