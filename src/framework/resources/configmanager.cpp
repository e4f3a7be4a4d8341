/*
 * Keeps one settings document, a list of further documents found by file name, and the graphics
 * settings read from an ini file. load() and create() add to the list, get() searches it and
 * unload() takes from it, so repeated loads of one name share a document. The settings document
 * exists between init() and terminate() and is not in the list, so get() does not find it. A new
 * render backend goes to memory first and then to the ini file on disk.
 */
#include "configmanager.h"

#include "resourcemanager.h"

#include <framework/core/logger.h>

#include <algorithm>

namespace {

// loadPublicConfig() reads the name it is given, but setRenderBackend() writes to this one, so the
// two must agree.
constexpr std::string_view kPublicConfigName = "config.ini";

}

void ConfigManager::init()
{
    m_settings = Config::create();
}

void ConfigManager::terminate()
{
    if (m_settings) {
        m_settings->save();
        m_settings->unload();
        // From here on loadSettings() answers null and saveSettings() does nothing, until init()
        // runs again.
        m_settings = nullptr;
    }
    for (const ConfigPtr& config : m_configs)
        config->unload();
    m_configs.clear();
}

ConfigPtr ConfigManager::loadSettings(const std::string& file)
{
    if (file.empty()) {
        g_logger.error("Must provide a configuration file to load.");
        return nullptr;
    }
    if (!m_settings)
        return nullptr;
    return m_settings->load(file) ? m_settings : nullptr;
}

void ConfigManager::saveSettings()
{
    if (m_settings)
        m_settings->save();
}

// Names are compared exactly as Config reports them, so two spellings of one path count as two
// documents.
ConfigPtr ConfigManager::get(const std::string& file) const
{
    const auto it =
        std::find_if(m_configs.begin(), m_configs.end(), [&file](const ConfigPtr& config) { return config->getFileName() == file; });
    return it == m_configs.end() ? nullptr : *it;
}

ConfigPtr ConfigManager::load(const std::string& file)
{
    if (file.empty()) {
        g_logger.error("Must provide a configuration file to load.");
        return nullptr;
    }
    if (ConfigPtr config = get(file))
        return config;

    // Added to the list only after it has loaded, so a failed load leaves nothing behind for get()
    // to find.
    ConfigPtr config = Config::create();
    if (!config->load(file))
        return nullptr;
    m_configs.push_back(config);
    return config;
}

ConfigPtr ConfigManager::create(const std::string& file)
{
    if (ConfigPtr config = load(file))
        return config;
    // load() has logged why the file does not parse; saving an empty document
    // over it would lose whatever it holds.
    if (!file.empty() && g_resources.fileExists(file))
        return nullptr;

    ConfigPtr config = Config::create();
    config->load(file);
    config->save();
    m_configs.push_back(config);
    return config;
}

bool ConfigManager::unload(const std::string& file)
{
    // Holds its own reference, so the document outlives its removal from the list.
    const ConfigPtr config = get(file);
    if (!config)
        return false;
    config->unload();
    m_configs.remove(config);
    return true;
}

void ConfigManager::loadPublicConfig(const std::string& fileName)
{
    try {
        const std::string text = g_resources.readFileContents(fileName);
        if (!m_graphics.readIni(text))
            g_logger.error("Failed to read config zbml '{}''", fileName);
    } catch (const std::exception& e) {
        g_logger.error("Failed to parse public config '{}': {}", fileName, e.what());
    }
}

void ConfigManager::setRenderBackend(const std::string& name)
{
    // The match is exact: "GL" is ignored with a warning, and neither the value nor the file
    // changes.
    if (name != "gl" && name != "vulkan") {
        g_logger.warning("[config] unknown render backend '{}' - ignoring", name);
        return;
    }
    // Set before the file is written, so getRenderBackend() answers the new name even when the
    // write fails.
    m_graphics.renderBackend = name;

    const std::string path = publicConfigPath();
    switch (rewriteRenderBackend(path, name)) {
    case IniRewrite::CannotOpen: g_logger.warning("[config] cannot open {} to write the backend", path); break;
    case IniRewrite::CannotWrite: g_logger.warning("[config] cannot write {}", path); break;
    case IniRewrite::Written:
        g_logger.info("[config] render backend set to '{}' ({}) - takes effect after a client restart", name, path);
        break;
    }
}

// The real file the program read: in the folder (or package) that holds it,
// else in the work directory, else beside the executable.
std::string ConfigManager::publicConfigPath() const
{
    std::string directory = g_resources.getRealDir(fmt::format("/{}", kPublicConfigName));
    if (!directory.empty()) {
        if (!directory.ends_with('/') && !directory.ends_with('\\'))
            directory += '/';
        return directory + std::string(kPublicConfigName);
    }
    // Joined without a separator, so the work directory must already end in one.
    if (!g_resources.getWorkDir().empty())
        return g_resources.getWorkDir() + std::string(kPublicConfigName);

    const std::string executable = g_resources.getExecutablePath().string();
    const size_t separator = executable.find_last_of("/\\");
    if (separator == std::string::npos)
        return std::string(kPublicConfigName);
    // The separator is kept: for "/opt/app/client" it is at 8, and the first 9 characters,
    // "/opt/app/", go before the file name.
    return executable.substr(0, separator + 1) + std::string(kPublicConfigName);
}
