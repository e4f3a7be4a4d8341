// ShaderProgram and PainterShaderProgram, as g_shaders.getShader hands them
// out. Scripts see a painter program as a plain object: its base is
// registered without members, and the painter program names LuaObject as
// its base.

#include "luabindings.h"

#include <framework/graphics/gl/paintershaderprogram.h>
#include <framework/lua/luabinder.h>

void registerShaderProgramBindings()
{
    g_lua.registerClass<ShaderProgram>();
    g_lua.registerClass<PainterShaderProgram>();
    g_lua.bindClassMemberFunction<PainterShaderProgram>("addMultiTexture", &PainterShaderProgram::addMultiTexture);
}
