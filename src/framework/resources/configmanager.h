#pragma once

#include "config.h"
#include "graphicssettings.h"

#include <list>

// The program's configuration: the settings document that scripts load and
// that is saved when the program ends, the further documents scripts load
// and create by file name, and the graphics settings of "config.ini".
class ConfigManager
{
public:
    // Starts with a fresh, empty settings document.
    void init();
    // Saves and drops the settings document; drops the others unsaved.
    void terminate();

    const ConfigPtr& getSettings() const { return m_settings; }
    ConfigPtr loadSettings(const std::string& file);
    void saveSettings();

    ConfigPtr get(const std::string& file) const;
    ConfigPtr load(const std::string& file);
    // load(), or for a file that does not exist, a new empty document saved
    // to it. A file that exists but does not parse is left alone.
    ConfigPtr create(const std::string& file);
    bool unload(const std::string& file);

    // Reads "config.ini"; what it lacks keeps the built-in values.
    void loadPublicConfig(const std::string& fileName);
    // Takes effect at the next start: the value changes now, the file is
    // rewritten for the next run.
    void setRenderBackend(const std::string& name);
    const std::string& getRenderBackend() const { return m_graphics.renderBackend; }

    uint16_t getMaxAtlasSize() const { return m_graphics.maxAtlasSize; }
    uint16_t getMapAtlasSize() const { return m_graphics.mapAtlasSize; }
    uint16_t getForegroundAtlasSize() const { return m_graphics.foregroundAtlasSize; }
    const std::string& getWidgetFont() const { return m_graphics.widgetFont; }
    const std::string& getStaticTextFont() const { return m_graphics.staticTextFont; }
    const std::string& getAnimatedTextFont() const { return m_graphics.animatedTextFont; }
    const std::string& getCreatureTextFont() const { return m_graphics.creatureTextFont; }

private:
    std::string publicConfigPath() const;

    ConfigPtr m_settings;
    std::list<ConfigPtr> m_configs;
    GraphicsSettings m_graphics;
};

extern ConfigManager g_configs;
