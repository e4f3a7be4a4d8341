// UISprite: a widget showing one sprite of the sprite file.

#include "luabindings.h"
#include "uisprite.h"

#include <framework/lua/luabinder.h>
#include <framework/lua/luageometrycasts.h>
#include <framework/ui/nativewidgetcreates.h>

// Makes the sprite widget usable from Lua, with the class registered before its factory and
// methods. Scripts should ask hasSprite() whether an image was loaded, because getSpriteId() keeps
// the id of a sprite that failed to load.
void registerUISpriteBindings()
{
    g_lua.registerClass<UISprite, UIWidget>();
    NativeWidgetCreates::bind<UISprite>([] { return std::make_shared<UISprite>(); });
    g_lua.bindClassMemberFunction<UISprite>("setSpriteId", &UISprite::setSpriteId);
    g_lua.bindClassMemberFunction<UISprite>("clearSprite", &UISprite::clearSprite);
    g_lua.bindClassMemberFunction<UISprite>("getSpriteId", &UISprite::getSpriteId);
    g_lua.bindClassMemberFunction<UISprite>("setSpriteColor", &UISprite::setSpriteColor);
    g_lua.bindClassMemberFunction<UISprite>("hasSprite", &UISprite::hasSprite);
}
