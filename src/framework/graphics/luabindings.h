#pragma once

// The graphics layer's tables and classes, registered in order by the framework's Lua API.

void registerGraphicsBindings();
void registerAtlasBindings();
void registerTextureManagerBindings();
void registerFontManagerBindings();
void registerShaderManagerBindings();
void registerShaderProgramBindings();
