#include <client/client.h>
#include <framework/app/applicationcontext.h>
#include <framework/app/graphicalapplication.h>
#include <framework/app/selfupdate.h>
#include <framework/app/startupoptions.h>
#include <framework/app/usage.h>
#include <framework/core/logger.h>
#include <framework/graphics/vulkan/vulkanloader.h>
#include <framework/graphics/vulkan/vulkanprobe.h>
#include <framework/lua/luainterface.h>
#include <framework/luaapi/frameworkluaapi.h>
#include <framework/net/http/http.h>
#include <framework/platform/executablepath.h>
#include <framework/platform/platform.h>
#include <framework/platform/platformidentity.h>
#include <framework/resources/configmanager.h>
#include <framework/resources/gameconfigdefaults.h>
#include <framework/resources/resourcemanager.h>
#include <framework/window/platformwindow.h>

#include <cstdio>
#include <memory>

namespace {

// Remembers where the running executable is, and starts a newer copy of it
// when one was saved beside it.
bool startedNewerExecutable(const std::vector<std::string>& arguments)
{
    const auto executable = currentExecutablePath();
    if (!executable)
        return false;
    g_resources.setExecutablePath(*executable);
    return startNewerExecutable(*executable, arguments).has_value();
}

// "renderBackend = vulkan" brings the Vulkan renderer up; when it cannot
// start, the window gets the GL context it went without. Any other renderer
// only has the probe log what the machine's Vulkan offers.
void chooseRenderBackend()
{
    if (g_configs.getRenderBackend() != PlatformWindow::kVulkanBackend) {
        (void)VulkanProbe::run(VulkanLoader::instance());
        return;
    }
    if (g_app.startVulkanRendering())
        return;
    g_logger.info("[vulkan] backend unavailable, rendering with OpenGL");
    if (!g_window.hasGLContext())
        g_app.restoreGLRendering();
}

} // namespace

int main(int argc, char* argv[])
{
    const std::vector<std::string> arguments = collectArguments(argc, argv);
    g_platform.setDevice(kHostDevice);
    g_resources.init(arguments.front().c_str());

    if (startedNewerExecutable(arguments))
        return 0;

    if (!g_resources.discoverWorkDir("init.lua"))
        g_logger.fatal("Unable to find work directory, the application cannot be initialized.");

    if (isHelpRequested(arguments)) {
        std::fputs(usageText(arguments.front()).c_str(), stdout);
        return 0;
    }

    // The game configuration is read later, by the client's start hook; until
    // then its sprite size is the default. The client is a global: the
    // handle given to the application never deletes it.
    const std::shared_ptr<Client> client(std::shared_ptr<Client>(), &g_client);
    g_app.init(
        arguments, std::make_unique<GraphicalApplicationContext>(GameConfigDefaults::kSpriteSize.value, client, registerFrameworkLuaApi));
    g_client.init();
    g_http.init();

    if (!g_lua.safeRunScript("init.lua"))
        g_logger.fatal("Unable to run script init.lua!");

    chooseRenderBackend();
    g_app.run();

    g_app.deinit();
    g_client.terminate();
    g_app.terminate();
    g_http.terminate();
    return 0;
}
