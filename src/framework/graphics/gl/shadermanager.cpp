/*
 * Builds shader programs from script requests and keeps them under a name and a one-byte id. A
 * create call from a file or from code posts an event that compiles the fragment shader, links it
 * with the painter's vertex shader and registers the program. Setup calls are posted the same way
 * and find the program by name, so they must come after the create call they refer to. The name
 * map, the id list and the screen shader share one mutex, which is not held while shaders compile
 * or link.
 */
#include "shadermanager.h"

#include "graphics.h"
#include "paintershaderprogram.h"
#include "paintershadersources.h"

#include <framework/core/logger.h>
#include <framework/events/eventdispatcher.h>
#include <framework/resources/resourcemanager.h>

namespace {

// A program with the painter's textured vertex shader, waiting for its
// fragment shader.
PainterShaderProgramPtr makeProgram(bool useFramebuffer)
{
    auto program = std::make_shared<PainterShaderProgram>();
    program->setUseFramebuffer(useFramebuffer);
    // The main part only declares calculatePosition(); kPosition defines it, so the two are joined
    // into one source.
    std::string vertexSource(PainterShaderSources::kTexturedVertexMain);
    vertexSource += PainterShaderSources::kPosition;
    program->addShaderFromSourceCode(ShaderType::Vertex, vertexSource);
    return program;
}

}

void ShaderManager::createShader(std::string_view name, bool useFramebuffer)
{
    if (!g_graphics.hasGlContext())
        return;
    // The event outlives this call, so it owns a string instead of the caller's view.
    g_mainThreadDispatcher.addEvent([this, name = std::string(name), useFramebuffer] {
        auto program = std::make_shared<PainterShaderProgram>();
        program->setUseFramebuffer(useFramebuffer);
        registerShader(name, program);
    });
}

void ShaderManager::createFragmentShader(std::string_view name, std::string_view file, bool useFramebuffer)
{
    if (!g_graphics.hasGlContext())
        return;
    // Resolved here: a relative name is relative to the calling script.
    std::string path = g_resources.resolvePath(std::string(file));
    g_mainThreadDispatcher.addEvent(
        [this, name = std::string(name), path = std::move(path), useFramebuffer] { buildFromFile(name, path, useFramebuffer); });
}

void ShaderManager::createFragmentShaderFromCode(std::string_view name, std::string_view code, bool useFramebuffer)
{
    if (!g_graphics.hasGlContext())
        return;
    g_mainThreadDispatcher.addEvent(
        [this, name = std::string(name), code = std::string(code), useFramebuffer] { buildFromCode(name, code, useFramebuffer); });
}

void ShaderManager::buildFromCode(const std::string& name, const std::string& code, bool useFramebuffer)
{
    PainterShaderProgramPtr program = makeProgram(useFramebuffer);
    // A failure here or in the link drops the program before registration, so the name stays free
    // for another try.
    if (!program->addShaderFromSourceCode(ShaderType::Fragment, code)) {
        g_logger.error("unable to load fragment shader '{}'", name);
        return;
    }
    if (!program->link()) {
        g_logger.error("unable to link shader '{}'", name);
        return;
    }
    registerShader(name, program);
}

void ShaderManager::buildFromFile(const std::string& name, const std::string& file, bool useFramebuffer)
{
    PainterShaderProgramPtr program = makeProgram(useFramebuffer);
    const std::string path = g_resources.guessFilePath(file, "frag");
    // Built by hand because addShaderFromSourceCode() takes source text, not a path; it is
    // attached only once it has compiled.
    auto shader = std::make_shared<Shader>(ShaderType::Fragment);
    if (!shader->compileSourceFile(path)) {
        g_logger.error("failed to compile shader: {}", shader->log());
        g_logger.error("unable to load fragment shader '{}' from source file '{}'", name, path);
        return;
    }
    program->addShader(shader);
    if (!program->link()) {
        g_logger.error("unable to link shader '{}' from file '{}'", name, path);
        return;
    }
    registerShader(name, program);
}

void ShaderManager::setupMapShader(std::string_view name)
{
    g_mainThreadDispatcher.addEvent([this, name = std::string(name)] {
        // The braced list's array lives only until this call ends, so setupUniforms() must use it
        // at once and not keep it.
        setupUniforms(name,
            {{ShaderUniform::MapCenterCoord, "u_MapCenterCoord"}, {ShaderUniform::MapGlobalCoord, "u_MapGlobalCoord"},
                {ShaderUniform::WalkOffset, "u_WalkOffset"}, {ShaderUniform::MapZoom, "u_MapZoom"}});
    });
}

void ShaderManager::setupTextShader(std::string_view name)
{
    g_mainThreadDispatcher.addEvent([this, name = std::string(name)] {
        setupUniforms(name, {{ShaderUniform::TextOffset, "u_Offset"}, {ShaderUniform::TextCenter, "u_Center"}});
    });
}

void ShaderManager::setupItemShader(std::string_view name)
{
    g_mainThreadDispatcher.addEvent([this, name = std::string(name)] { setupUniforms(name, {{ShaderUniform::ItemId, "u_ItemId"}}); });
}

void ShaderManager::setupOutfitShader(std::string_view name)
{
    g_mainThreadDispatcher.addEvent([this, name = std::string(name)] { setupUniforms(name, {{ShaderUniform::OutfitId, "u_OutfitId"}}); });
}

void ShaderManager::setupMountShader(std::string_view name)
{
    g_mainThreadDispatcher.addEvent([this, name = std::string(name)] { setupUniforms(name, {{ShaderUniform::MountId, "u_MountId"}}); });
}

void ShaderManager::setupUniforms(std::string_view name, UniformNames uniforms)
{
    // getShader() locks and unlocks on its own, so the GL lookups below run without the mutex. An
    // unregistered name is skipped silently.
    const PainterShaderProgramPtr program = getShader(name);
    if (!program)
        return;
    for (const auto& [uniform, uniformName] : uniforms)
        program->bindUniformLocation(uniform, uniformName);
}

void ShaderManager::addMultiTexture(std::string_view name, std::string_view file)
{
    std::string path = g_resources.resolvePath(std::string(file));
    g_mainThreadDispatcher.addEvent([this, name = std::string(name), path = std::move(path)] {
        // Looked up when the event runs, so a program whose creation was posted earlier is found.
        if (const PainterShaderProgramPtr program = getShader(name))
            program->addMultiTexture(path);
    });
}

void ShaderManager::setScreenShader(std::string_view name)
{
    g_mainThreadDispatcher.addEvent([this, name = std::string(name)] {
        // getShader() takes the same non-recursive mutex, so the lookup has to finish before the
        // lock below.
        PainterShaderProgramPtr program = name.empty() ? nullptr : getShader(name);
        std::lock_guard lock(m_mutex);
        m_screenShader = std::move(program);
    });
}

PainterShaderProgramPtr ShaderManager::getShader(std::string_view name)
{
    std::lock_guard lock(m_mutex);
    // NameHash and std::equal_to<> are transparent, so the view is looked up without building a
    // std::string.
    const auto it = m_programsByName.find(name);
    return it != m_programsByName.end() ? it->second : nullptr;
}

PainterShaderProgramPtr ShaderManager::getShaderById(uint8_t id)
{
    std::lock_guard lock(m_mutex);
    if (id == 0 || id > m_programs.size())
        return nullptr;
    // Id 1 is index 0; with 3 programs, ids 1 to 3 pass the check and 4 gives null.
    return m_programs[id - 1];
}

size_t ShaderManager::getShaderCount()
{
    std::lock_guard lock(m_mutex);
    return m_programs.size();
}

PainterShaderProgramPtr ShaderManager::getScreenShader()
{
    std::lock_guard lock(m_mutex);
    return m_screenShader;
}

void ShaderManager::clear()
{
    // Released after the lock: dropping a program deletes its GL objects.
    PainterShaderProgramPtr screenShader;
    boost::unordered_flat_map<std::string, PainterShaderProgramPtr, NameHash, std::equal_to<>> programsByName;
    std::vector<PainterShaderProgramPtr> programs;
    // Locals are destroyed in reverse order, so the guard, declared last, unlocks before the
    // swapped-out programs go. Ids start again at 1 after this.
    std::lock_guard lock(m_mutex);
    screenShader.swap(m_screenShader);
    programsByName.swap(m_programsByName);
    programs.swap(m_programs);
}

void ShaderManager::registerShader(const std::string& name, const PainterShaderProgramPtr& program)
{
    std::lock_guard lock(m_mutex);
    // The first program under a name stays; a later one is left without an id, and nothing is
    // logged.
    if (m_programsByName.contains(name))
        return;
    // The id is one byte: a 256th program would wrap to 0, which means none.
    if (m_programs.size() >= kMaxShaders) {
        g_logger.error("unable to register shader '{}': there are already {} shader programs", name, kMaxShaders);
        return;
    }
    // Both containers change under one lock, so a program found by name is also found by id. The
    // size after the push is the id: the first program gets 1, the 255th gets 255.
    m_programsByName.emplace(name, program);
    m_programs.push_back(program);
    program->setShaderId(static_cast<uint8_t>(m_programs.size()));
}
