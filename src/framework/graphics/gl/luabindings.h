#pragma once

// The GL backend's tables and classes, registered in order by the framework's Lua API.

void registerGraphicsBindings();
void registerTextureManagerBindings();
void registerShaderManagerBindings();
void registerShaderProgramBindings();
