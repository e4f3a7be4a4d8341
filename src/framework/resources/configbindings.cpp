// Config: a configuration document bound to its file, as g_configs hands it
// out. Subtrees cross as markup tables.

#include "luabindings.h"

#include <framework/lua/luabinder.h>
#include <framework/resources/config.h>
#include <framework/resources/luazbmlcasts.h>
#include <framework/resources/zbmlnode.h>

// Exposes Config to scripts as a class whose methods keep their C++ names. Scripts call them on
// documents that the g_configs functions return, so a script first gets a document there and then
// reads or changes it here. Changes stay in the document until save() is called. Config's own
// load() and unload() are not bound: opening and dropping a document goes through g_configs, which
// keeps its list of open documents in step.
void registerConfigBindings()
{
    g_lua.registerClass<Config>();
    g_lua.bindClassMemberFunction<Config>("save", &Config::save);
    g_lua.bindClassMemberFunction<Config>("setValue", &Config::setValue);
    g_lua.bindClassMemberFunction<Config>("setList", &Config::setList);
    g_lua.bindClassMemberFunction<Config>("getValue", &Config::getValue);
    g_lua.bindClassMemberFunction<Config>("getList", &Config::getList);
    g_lua.bindClassMemberFunction<Config>("exists", &Config::exists);
    g_lua.bindClassMemberFunction<Config>("remove", &Config::remove);
    g_lua.bindClassMemberFunction<Config>("setNode", &Config::setNode);
    g_lua.bindClassMemberFunction<Config>("getNode", &Config::getNode);
    g_lua.bindClassMemberFunction<Config>("getNodeSize", &Config::getNodeSize);
    g_lua.bindClassMemberFunction<Config>("getOrCreateNode", &Config::getOrCreateNode);
    g_lua.bindClassMemberFunction<Config>("mergeNode", &Config::mergeNode);
    g_lua.bindClassMemberFunction<Config>("getFileName", &Config::getFileName);
    g_lua.bindClassMemberFunction<Config>("clear", &Config::clear);
}
