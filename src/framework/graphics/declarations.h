/*
 * Forward declarations and shared-pointer names for the graphics classes, so that headers can
 * mention them without including their full definitions.
 */
#pragma once

#include <memory>

class CoordsBuffer;
class Graphics;
class Image;
class Painter;
class PainterShaderProgram;
class Shader;
class ShaderManager;
class ShaderProgram;

using CoordsBufferPtr = std::shared_ptr<CoordsBuffer>;
using ImagePtr = std::shared_ptr<Image>;
using PainterShaderProgramPtr = std::shared_ptr<PainterShaderProgram>;
using ShaderPtr = std::shared_ptr<Shader>;
using ShaderProgramPtr = std::shared_ptr<ShaderProgram>;
