#include "programseams.h"

#include <client/client.h>
#include <client/game/game.h>
#include <client/map/creaturecalls.h>
#include <client/map/tiletextlist.h>
#include <client/things/effectalphasource.h>
#include <client/things/thingssession.h>
#include <client/things/thingsworld.h>
#include <framework/app/graphicalapplication.h>
#include <framework/app/thingtexturesweep.h>
#include <framework/core/logger.h>
#include <framework/core/standin.h>
#include <framework/core/stats.h>
#include <framework/graphics/gl/paintershaderprogram.h>
#include <framework/graphics/gl/texturedrawtarget.h>
#include <framework/graphics/particles/particlemanager.h>
#include <framework/lua/luainterface.h>
#include <framework/net/clientversion.h>
#include <framework/net/proxyroute.h>
#include <framework/net/worldname.h>
#include <framework/resources/gameconfig.h>
#include <framework/resources/modulemanager.h>
#include <framework/resources/resourcemanager.h>
#include <framework/sound/soundmanager.h>
#include <framework/sound/soundsystem.h>
#include <framework/sound/soundworld.h>
#include <framework/ui/html/htmldocuments.h>
#include <framework/ui/html/htmllayout.h>
#include <framework/ui/userinterface.h>
#include <framework/window/platformwindow.h>

#include <array>

namespace {

template<class Service>
bool isReal(const Service& service)
{
    return &service != &standIn<Service>();
}

// The array takes its length from the rows, so adding one needs no count. A probe must capture
// nothing, since it is stored as a plain function pointer. Its return type is deduced and has to
// be exactly bool: that is why callables go through static_cast<bool>, without which the lambda
// would return the callable itself and not convert. A setter's name alone is no key, as setWorld
// stands under both client/client.h and framework/sound/soundmanager.h; header and setter together
// tell the rows apart. The setter names are plain text that the compiler does not check, so
// renaming a setter means changing its row too.
const auto kSeams = std::to_array<ProgramSeam>({
    // Installed by the globals.
    {"framework/core/logger.h", "setLogicThreadPoster", SeamState::Installed, [] { return g_logger.getLogicThreadPoster() != nullptr; },
        "the logic thread's dispatcher"},
    {"framework/core/logger.h", "setFatalDisplay", SeamState::Installed, [] { return g_logger.hasFatalDisplay(); },
        "the window's fatal-error display"},
    {"framework/lua/luainterface.h", "setScriptFiles", SeamState::Installed, [] { return g_lua.getScriptFiles() != nullptr; },
        "the virtual file system"},
    {"framework/resources/resourcemanager.h", "setCompactNameQuery", SeamState::Installed,
        [] { return static_cast<bool>(g_resources.getCompactNameQuery()); }, "the application's compact name"},
    {"framework/resources/modulemanager.h", "setAppNameQuery", SeamState::Installed,
        [] { return static_cast<bool>(g_modules.getAppNameQuery()); }, "the application's name"},
    {"framework/resources/modulemanager.h", "setWindowTitleSetter", SeamState::Installed,
        [] { return static_cast<bool>(g_modules.getWindowTitleSetter()); }, "the window's title"},
    {"framework/resources/gameconfig.h", "setFontSource", SeamState::Installed, [] { return g_gameConfig.getFontSource() != nullptr; },
        "the font manager"},
    {"framework/graphics/gl/paintershaderprogram.h", "setMultiTextureLoader", SeamState::Installed,
        [] { return static_cast<bool>(PainterShaderProgram::getMultiTextureLoader()); }, "the texture manager"},
    {"framework/graphics/gl/texturedrawtarget.h", "g_textureDrawTarget", SeamState::Installed,
        [] { return g_textureDrawTarget != nullptr; }, "the draw pools"},
    {"client/things/effectalphasource.h", "setEffectAlphaSource", SeamState::Installed, [] { return isReal(effectAlphaSource()); },
        "the client's transparency of effects and missiles"},
    {"framework/graphics/particles/particlemanager.h", "setTextureSource", SeamState::Installed,
        [] { return g_particles.getTextureSource() != nullptr; }, "the texture manager"},
    {"framework/graphics/particles/particlemanager.h", "setDrawTarget", SeamState::Installed,
        [] { return g_particles.getDrawTarget() != nullptr; }, "the draw pools"},
    {"framework/net/proxyroute.h", "setProxyRoute", SeamState::Installed, [] { return proxyRoute() != nullptr; }, "the proxy manager"},
    {"framework/core/stats.h", "setWidgetCensusTaker", SeamState::Installed,
        [] { return static_cast<bool>(g_stats.getWidgetCensusTaker()); }, "the widgets' census"},
    {"framework/app/graphicalapplication.h", "setUserInterface", SeamState::Installed, [] { return isReal(g_app.getUserInterface()); },
        "the UI manager g_ui"},
    {"framework/app/graphicalapplication.h", "setSoundSystem", SeamState::Installed, [] { return isReal(g_app.getSoundSystem()); },
        "the sound manager"},
    {"framework/resources/resourcemanager.h", "setDownloadLookup", SeamState::Installed,
        [] { return static_cast<bool>(g_resources.getDownloadLookup()); }, "the HTTP client's downloads"},
    {"framework/resources/resourcemanager.h", "setDownloadOriginQuery", SeamState::Installed,
        [] { return static_cast<bool>(g_resources.getDownloadOriginQuery()); }, "the HTTP client's downloads"},
    {"framework/net/clientversion.h", "setClientVersionSource", SeamState::Installed,
        [] { return static_cast<bool>(getClientVersionSource()); }, "the session's game version"},
    {"client/client.h", "setAssets", SeamState::Installed, [] { return isReal(g_client.getAssets()); },
        "the thing types and the sprite sheets"},
    {"client/client.h", "setWorld", SeamState::Installed, [] { return isReal(g_client.getWorld()); },
        "the map store, the minimap and the satellite map"},
    {"client/map/creaturecalls.h", "setCreatureCalls", SeamState::Installed, [] { return isReal(creatureCalls()); },
        "the creatures themselves"},
    {"client/map/tiletextlist.h", "setTileTextList", SeamState::Installed, [] { return isReal(tileTextList()); },
        "the client's main map widget"},
    {"client/things/thingsworld.h", "setThingsWorld", SeamState::Installed, [] { return isReal(thingsWorld()); },
        "the map store's tiles, attached widgets and central position"},
    {"framework/sound/soundmanager.h", "setWorld", SeamState::Installed, [] { return isReal(g_sounds.getWorld()); },
        "the map store's tiles and the session's versions"},
    {"framework/app/graphicalapplication.h", "setThingTextureSource", SeamState::Installed,
        [] { return isReal(g_app.getThingTextureSource()); }, "the thing types of g_things"},
    {"client/things/thingssession.h", "setThingsSession", SeamState::Installed, [] { return isReal(thingsSession()); },
        "the game session's player, protocol and targets"},
    {"client/client.h", "setSession", SeamState::Installed, [] { return isReal(g_client.getSession()); }, "the game session g_game"},
    {"framework/net/worldname.h", "setWorldNameSource", SeamState::Installed, [] { return static_cast<bool>(getWorldNameSource()); },
        "the game session's world name"},
    {"client/game/game.h", "setProtocolFactory", SeamState::Installed, [] { return g_game.hasProtocolFactory(); },
        "the game protocol's ProtocolGame"},
    {"framework/app/graphicalapplication.h", "setHtmlDocuments", SeamState::Installed, [] { return isReal(g_app.getHtmlDocuments()); },
        "the HTML manager g_html"},
    {"framework/ui/html/htmllayout.h", "setHtmlLayout", SeamState::Installed, [] { return htmlLayout() != nullptr; },
        "the HTML layer's page layout"},

    // Filled by their own layers, or real by default.
    {"framework/core/logger.h", "setTracebackProvider", SeamState::Provided, nullptr, "the Lua engine, while its state is open"},
    {"framework/core/stats.h", "setTimeSource", SeamState::Provided, nullptr, "the steady clock by default"},
    {"framework/resources/resourcemanager.h", "setSourcePathQuery", SeamState::Provided, nullptr,
        "the Lua engine's running script by default"},
    {"framework/platform/platform.h", "setOpener", SeamState::Provided, nullptr, "the desktop's opener by default"},
    {"framework/window/platformwindow.h", "setVulkanSwapChainResize", SeamState::Provided, nullptr,
        "GraphicalApplication::startVulkanRendering, once the Vulkan renderer runs"},
    {"framework/graphics/vulkan/vulkanbackend.h", "setVerticalSyncSource", SeamState::Provided, nullptr,
        "GraphicalApplication::startVulkanRendering: the window's setting"},
    {"framework/window/platformwindow.h", "setRenderBackendSource", SeamState::Provided, nullptr,
        "GraphicalApplication::init, from the graphics settings"},
    {"framework/sound/fadeclock.h", "setSource", SeamState::Provided, nullptr, "the live clock by default"},
    {"client/protocol/serversoundtarget.h", "setServerSoundTarget", SeamState::Provided, nullptr, "the sound manager g_sounds by default"},
});

} // namespace

// The span looks straight into the table, which lives as long as the program, and the names and
// notes in it point at string literals. A caller may therefore keep the span or any text from it
// without copying. The rows are const, so a seam's state changes by editing the table and not at
// run time.
std::span<const ProgramSeam> programSeams()
{
    // The span takes its length from the array. This holds because the array is static; a table
    // built inside the function would be gone on return.
    return kSeams;
}
