// g_fonts: the scripts' font imports. One import serves both names; scripts
// that do not give a size get the manager's default.

#include "luabindings.h"

#include <framework/graphics/text/fontmanager.h>
#include <framework/lua/luabinder.h>

namespace {

bool importFont(const std::string& file)
{
    return g_fonts.importFont(file);
}

bool importFontWithSize(const std::string& file, int size)
{
    return g_fonts.importFont(file, size);
}

}

void registerFontManagerBindings()
{
    constexpr std::string_view table = "g_fonts";
    g_lua.registerSingletonClass(table);
    g_lua.bindSingletonFunction(table, "clearFonts", &FontManager::clearFonts, &g_fonts);
    g_lua.bindSingletonFunction(table, "importFont", &importFont);
    g_lua.bindSingletonFunction(table, "importFontWithSize", &importFontWithSize);
    g_lua.bindSingletonFunction(table, "fontExists", &FontManager::fontExists, &g_fonts);
}
