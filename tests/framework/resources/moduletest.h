#pragma once

#include <framework/lua/luainterface.h>
#include <framework/resources/module.h>
#include <framework/resources/modulemanager.h>

#include <support/luafixture.h>
#include <support/vfsfixture.h>

#include <sstream>
#include <string>

// Modules in a fresh work directory, with a fresh Lua state and an empty
// registry. The scripts the tests write record what ran in the global list
// "events"; events() reads it back as one text.
class ModuleTest : public LuaFixture, public VfsFixture
{
protected:
    void SetUp() override
    {
        LuaFixture::SetUp();
        run("events = {}");
    }

    void TearDown() override
    {
        // The modules hold references into the state: they go first.
        g_modules.clear();
        LuaFixture::TearDown();
    }

    // "work/<directory>/<file>.zbmod" naming the module `name`, with `keys`
    // (one per line, written at the top level of the node) below its name.
    void writeDescriptor(const std::string& directory, const std::string& file, const std::string& name, const std::string& keys = {}) const
    {
        std::string text = "Module\n  name: " + name + "\n";
        std::istringstream lines(keys);
        for (std::string line; std::getline(lines, line);)
            text += "  " + line + "\n";
        writeReal("work/" + directory + "/" + file + ".zbmod", text);
    }

    // A module in its own folder whose one script, "<name>.lua", records its name.
    void writeModule(const std::string& name, const std::string& keys = {}) const
    {
        writeDescriptor(name, name, name, "scripts: [" + name + "]\n" + keys);
        writeRecordingScript(name + "/" + name + ".lua", name);
    }

    // A script, by its path below the work directory, that records `event`.
    void writeRecordingScript(const std::string& path, const std::string& event) const
    {
        writeReal("work/" + path, "events[#events + 1] = '" + event + "'\n");
    }

    static std::string events() { return text("table.concat(events, ' ')"); }

    static std::string moduleOrder()
    {
        std::string order;
        for (const ModulePtr& module : g_modules.getModules())
            order += (order.empty() ? "" : " ") + module->getName();
        return order;
    }

    // Discovers and loads one module by its descriptor.
    static ModulePtr discover(const std::string& descriptor) { return g_modules.discoverModule("/" + descriptor + ".zbmod"); }
};
