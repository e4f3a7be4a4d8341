/*
 * Names the GL classes and their shared pointer types without defining them, so that headers can
 * refer to each other's types without including each other; code that uses an object's members
 * still needs the class's own header.
 */
#pragma once

#include <framework/graphics/image/declarations.h>

#include <memory>

struct AtlasRegion;
class CoordsBuffer;
class FrameBuffer;
class Graphics;
class Matrix3;
class Painter;
class PainterShaderProgram;
class Shader;
class ShaderManager;
class ShaderProgram;
class Texture;
class TextureAtlas;
class TextureAtlasManager;
class TextureMatrixTable;

using CoordsBufferPtr = std::shared_ptr<CoordsBuffer>;
using FrameBufferPtr = std::shared_ptr<FrameBuffer>;
using PainterShaderProgramPtr = std::shared_ptr<PainterShaderProgram>;
using ShaderPtr = std::shared_ptr<Shader>;
using ShaderProgramPtr = std::shared_ptr<ShaderProgram>;
using TexturePtr = std::shared_ptr<Texture>;
using TextureAtlasPtr = std::shared_ptr<TextureAtlas>;
