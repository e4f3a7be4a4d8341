#pragma once

#include "declarations.h"
#include "shader.h"

#include <framework/lua/luaobject.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class Matrix3;

// The slots of a program's uniform-location table. The painter's standard
// uniforms come first; the shader manager's setups fill the later ones.
enum class ShaderUniform : uint8_t {
    ProjectionMatrix = 0,
    TextureMatrix = 1,
    Color = 2,
    Opacity = 3,
    Time = 4,
    Tex0 = 5,
    Tex1 = 6,
    Tex2 = 7,
    Tex3 = 8,
    Resolution = 9,
    TransformMatrix = 10,
    ItemId = 11,
    OutfitId = 12,
    MountId = 13,
    MapCenterCoord = 14,
    MapGlobalCoord = 15,
    WalkOffset = 16,
    MapZoom = 17,
    TextOffset = 18,
    TextCenter = 19,
};

// One OpenGL ES program object: compiled shaders are attached and linked into
// it. GL work happens on the main thread; the object may be dropped on any
// thread, which posts the deletion of its GL program to the main thread.
//
// The program in use is tracked process-wide, so that binding a program that
// is already current sends nothing to GL.
class ShaderProgram : public LuaObject
{
public:
    static constexpr size_t kUniformSlots = 30;
    static constexpr int kNoLocation = -1;

    ShaderProgram();
    ~ShaderProgram() override;
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // Compiles the source into a new shader and attaches it; a source that
    // does not compile is logged with the compiler's messages and dropped.
    bool addShaderFromSourceCode(ShaderType type, std::string_view source);
    // Attaches an already compiled shader.
    void addShader(const ShaderPtr& shader);

    // Links what is attached; true at once when already linked. A failed
    // link is reported with the driver's log.
    virtual bool link();
    // Makes the program current, linking it first when needed; false, with
    // nothing bound, when it does not link.
    bool bind();
    // Leaves GL without a program in use.
    static void release();

    void bindAttributeLocation(int location, const char* name);
    // Looks the uniform up by name and keeps its location (kNoLocation when
    // the program has no such uniform) in the slot.
    void bindUniformLocation(ShaderUniform uniform, const char* name);
    int getUniformLocation(ShaderUniform uniform) const { return m_uniformLocations[static_cast<size_t>(uniform)]; }

    // Upload to a slot's uniform; the program is bound first.
    void setUniformValue(ShaderUniform uniform, int value);
    void setUniformValue(ShaderUniform uniform, float value);
    void setUniformValue(ShaderUniform uniform, float x, float y);
    void setUniformValue(ShaderUniform uniform, const Matrix3& matrix);

    // The driver's whole link log; empty when it has nothing to say.
    std::string log() const;

    bool isLinked() const { return m_linked; }
    uint32_t getProgramId() const { return m_programId; }
    // Follows the GL name: 0 until a shader is attached.
    uint64_t getProgramHash() const { return m_programHash; }
    const std::vector<ShaderPtr>& getShaders() const { return m_shaders; }

    // The GL name of the program in use, 0 for none (main thread).
    static uint32_t getProgramInUse();

protected:
    // Binding without the link attempt, for a program known to be linked.
    void useProgram();

private:
    static uint64_t hashProgramName(uint32_t programId);

    bool m_linked = false;
    uint32_t m_programId = 0;
    uint64_t m_programHash = 0;
    std::vector<ShaderPtr> m_shaders;
    std::array<int, kUniformSlots> m_uniformLocations;
};
