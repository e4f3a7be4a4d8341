#pragma once

#include "declarations.h"

#include <cstdint>
#include <string>
#include <string_view>

// The two kinds of GL shader, by their GL values.
enum class ShaderType : uint32_t {
    Fragment = 0x8B30,
    Vertex = 0x8B31,
};

// One OpenGL ES shader object, compiled from GLSL source. Made, compiled and
// used on the main thread; it may be dropped on any thread, which posts the
// deletion of its GL object to the main thread.
class Shader
{
public:
    // Put in front of every source: GLSL ES wants a default float precision,
    // and drivers without high precision in fragment shaders get medium.
    static constexpr std::string_view kPrecisionHeader =
        "#ifndef GL_FRAGMENT_PRECISION_HIGH\n#define highp mediump\n#endif\nprecision highp float;\n";

    explicit Shader(ShaderType type);
    ~Shader();
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    // True when the driver compiled the source; its messages are in log().
    bool compileSourceCode(std::string_view source);
    // Reads the file through the resource manager; an unreadable file is
    // logged and gives false.
    bool compileSourceFile(const std::string& path);
    // The driver's whole info log; empty when it has nothing to say.
    std::string log() const;

    uint32_t getShaderId() const { return m_shaderId; }
    ShaderType getShaderType() const { return m_type; }

private:
    uint32_t m_shaderId = 0;
    ShaderType m_type;
};
