#pragma once

#include "declarations.h"

#include <boost/unordered/unordered_flat_map.hpp>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

enum class ShaderUniform : uint8_t;

// The registry of the shader programs that scripts make: custom fragment
// shaders for items, outfits, mounts, the map, texts and the whole screen,
// looked up by name or by their one-byte id (the 1-based place in the order
// of registration, 0 for none), which is what things store.
//
// Scripts call in on the logic thread, but GL work belongs to the main
// thread: every operation that compiles, links or looks uniforms up only
// copies its arguments and posts the work to g_mainThreadDispatcher, so the
// work runs there in posting order. The registry itself is shared by those
// events, the scripts and the draw-pool recorders, under one mutex.
class ShaderManager
{
public:
    // The ids are one byte and 0 means none.
    static constexpr size_t kMaxShaders = 255;

    // Without a GL context (no window, or another renderer) these do nothing.
    // An empty, unlinked program, linked when it is first drawn with.
    void createShader(std::string_view name, bool useFramebuffer);
    // The fragment shader of a file (".frag" is appended when missing), found
    // like every file a script names, linked to the painter's vertex shader.
    void createFragmentShader(std::string_view name, std::string_view file, bool useFramebuffer);
    void createFragmentShaderFromCode(std::string_view name, std::string_view code, bool useFramebuffer);

    // Each finds where a registered program keeps its own uniforms.
    void setupMapShader(std::string_view name);
    void setupTextShader(std::string_view name);
    void setupItemShader(std::string_view name);
    void setupOutfitShader(std::string_view name);
    void setupMountShader(std::string_view name);
    void addMultiTexture(std::string_view name, std::string_view file);
    // The program applied to the whole frame when the draw pools are
    // replayed; an empty or unknown name clears it.
    void setScreenShader(std::string_view name);

    PainterShaderProgramPtr getShader(std::string_view name);
    // Null for 0 and for ids past the registered programs.
    PainterShaderProgramPtr getShaderById(uint8_t id);
    size_t getShaderCount();
    // A copy taken under the registry's mutex.
    PainterShaderProgramPtr getScreenShader();
    // Drops the screen shader and every program; ids held by things then name
    // no program.
    void clear();

private:
    struct NameHash
    {
        using is_transparent = void;
        size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    using UniformNames = std::initializer_list<std::pair<ShaderUniform, const char*>>;

    void buildFromCode(const std::string& name, const std::string& code, bool useFramebuffer);
    void buildFromFile(const std::string& name, const std::string& file, bool useFramebuffer);
    void setupUniforms(std::string_view name, UniformNames uniforms);
    void registerShader(const std::string& name, const PainterShaderProgramPtr& program);

    std::mutex m_mutex;
    boost::unordered_flat_map<std::string, PainterShaderProgramPtr, NameHash, std::equal_to<>> m_programsByName;
    std::vector<PainterShaderProgramPtr> m_programs;
    PainterShaderProgramPtr m_screenShader;
};

extern ShaderManager g_shaders;
