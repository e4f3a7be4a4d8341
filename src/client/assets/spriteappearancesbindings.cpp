// g_spriteAppearances: single sprites and whole sprite sheets as PNG files.

#include "luabindings.h"
#include "spriteappearances.h"

#include <framework/lua/luabinder.h>

void registerSpriteAppearancesBindings()
{
    constexpr std::string_view table = "g_spriteAppearances";
    g_lua.registerSingletonClass(table);
    // Both functions take a sprite id and a file name and act on the one global object; a script
    // gets no result back, even when nothing was written.
    g_lua.bindSingletonFunction(table, "saveSpriteToFile", &SpriteAppearances::saveSpriteToFile, &g_spriteAppearances);
    g_lua.bindSingletonFunction(table, "saveSheetToFileBySprite", &SpriteAppearances::saveSheetToFileBySprite, &g_spriteAppearances);
}
