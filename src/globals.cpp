// Every global manager of the program is built here, before main, in one
// fixed order, and destroyed after main returns in the reverse order.
// NOTE: the order within this file is the order of construction; a manager
// that reads another during construction must come after it.

#include <client/assets/spriteappearances.h>
#include <client/assets/spritemanager.h>
#include <client/assets/thingtexturesource.h>
#include <client/assets/thingtypemanager.h>
#include <client/client.h>
#include <client/clientassets.h>
#include <client/clientsession.h>
#include <client/clienttiletexts.h>
#include <client/clientworld.h>
#include <client/game/game.h>
#include <client/game/gamethingssession.h>
#include <client/map/creatureobjectcalls.h>
#include <client/map/map.h>
#include <client/map/mapsoundworld.h>
#include <client/map/mapthingsworld.h>
#include <client/map/minimap/minimap.h>
#include <client/map/satellite/satellitemap.h>
#include <client/protocol/protocolgame.h>
#include <client/things/attachedeffectmanager.h>
#include <client/things/effectalphasource.h>
#include <client/things/paperdollmanager.h>
#include <framework/app/graphicalapplication.h>
#include <framework/core/clock.h>
#include <framework/core/logger.h>
#include <framework/core/stats.h>
#include <framework/core/threadindex.h>
#include <framework/core/threadpool.h>
#include <framework/core/time.h>
#include <framework/core/timer.h>
#include <framework/events/eventdispatcher.h>
#include <framework/graphics/drawpool/drawpooldrawtarget.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/gl/glfunctions.h>
#include <framework/graphics/gl/graphics.h>
#include <framework/graphics/gl/painter.h>
#include <framework/graphics/gl/shadermanager.h>
#include <framework/graphics/gl/textureatlasmanager.h>
#include <framework/graphics/gl/texturedrawtarget.h>
#include <framework/graphics/gl/texturemanager.h>
#include <framework/graphics/gl/texturemanagermultitextures.h>
#include <framework/graphics/gl/texturematrixtable.h>
#include <framework/graphics/particles/particlemanager.h>
#include <framework/graphics/particles/texturemanagersource.h>
#include <framework/graphics/text/fontmanager.h>
#include <framework/graphics/text/fontmanagergamefontsource.h>
#include <framework/html/htmlmanager.h>
#include <framework/html/htmlpagelayout.h>
#include <framework/html/parsing/htmlparsernames.h>
#include <framework/lua/luainterface.h>
#include <framework/net/clientversion.h>
#include <framework/net/crypt.h>
#include <framework/net/http/http.h>
#include <framework/net/iocontext.h>
#include <framework/net/outputbufferpool.h>
#include <framework/net/proxy/proxymanager.h>
#include <framework/net/proxyroute.h>
#include <framework/net/worldname.h>
#include <framework/platform/platform.h>
#include <framework/platform/platformnames.h>
#include <framework/resources/configmanager.h>
#include <framework/resources/gameconfig.h>
#include <framework/resources/modulemanager.h>
#include <framework/resources/resourcemanager.h>
#include <framework/resources/vfsscriptfiles.h>
#include <framework/sound/reverbpresets.h>
#include <framework/sound/soundmanager.h>
#include <framework/ui/html/htmlnames.h>
#include <framework/ui/html/htmlrefreshqueue.h>
#include <framework/ui/mouse.h>
#include <framework/ui/text/eventlistenernames.h>
#include <framework/ui/uimanager.h>
#include <framework/ui/widgetcensus.h>
#include <framework/window/x11window.h>

#include <asio/io_context.hpp>
#include <openssl/crypto.h>

#include <functional>
#include <utility>

// Fixed data: these hold their starting values before any code runs, and
// outlive every global built below.
constinit LuaInterface g_lua;
constinit std::atomic<int16_t> g_luaThreadIndex{-1};
constinit GlFunctions g_gl;
// Set by g_graphics while it holds a painter.
constinit Painter* g_painter = nullptr;
// Fonts, texts, animated textures and particles draw into g_drawPool's
// current pool.
constinit DrawPoolDrawTarget g_drawPoolDrawTarget;
constinit TextureDrawTarget* g_textureDrawTarget = &g_drawPoolDrawTarget;

namespace {

// OpenSSL frees its own state at exit, from a handler that its first start
// registers; each thread's state is freed by that thread as it ends. Started
// before every global, it goes after them all: after g_crypt's keys, and
// after the thread pool's workers, among them the logic thread that uses it.
// (A start with no option at all does nothing, hence the error texts.)
[[maybe_unused]] const bool g_cryptoLibraryStarted = OPENSSL_init_crypto(OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr) == 1;

} // namespace

// NOTE: the logger and the statistics are built first, out of their places in
// the order, so that they outlive everything that may log or time itself
// while being destroyed, the thread pool's last tasks included.
Logger g_logger;
Stats g_stats;

// The platform holds fixed data and reads no other global while it is built
// or destroyed; built early, it outlives every global that may ask it for
// something.
Platform g_platform;

// The game I/O context outlives every manager that may hold a connection,
// whose sockets belong to it.
asio::io_context g_ioContext;
OutputBufferPool g_outputBufferPool;

Client g_client;
Game g_game;
GameVersion& g_gameVersion = g_game;
SessionState& g_sessionState = g_game;
ThreadPool g_threadPool(ThreadPool::defaultWorkerCount());
ConfigManager g_configs;
EventDispatcher g_dispatcher;
EventDispatcher g_foregroundMapDispatcher;
EventDispatcher g_mainThreadDispatcher;
int16_t g_mainThreadIndex = stdext::getThreadIndex();

namespace {

// A tie made when it is built and undone when it is destroyed, just before
// the global it ties to goes, so that no lower layer calls into that global
// during the rest of the shutdown.
class ScopedTie
{
public:
    ScopedTie(const std::function<void()>& make, std::function<void()> undo) : m_undo(std::move(undo)) { make(); }
    ~ScopedTie() { m_undo(); }
    ScopedTie(const ScopedTie&) = delete;
    ScopedTie& operator=(const ScopedTie&) = delete;

private:
    std::function<void()> m_undo;
};

// The message framing follows the client version the session speaks.
const ScopedTie g_clientVersionTied(
    [] { setClientVersionSource([] { return g_gameVersion.getClientVersion(); }); }, [] { setClientVersionSource({}); });

// The ties between layers that a lower layer cannot make itself: the logger
// re-posts through the logic thread's dispatcher, and the Lua engine reads
// scripts from the virtual file system. Made as soon as both sides exist.
VfsScriptFiles g_vfsScriptFiles;
[[maybe_unused]] const bool g_layersTied = [] {
    g_logger.setLogicThreadPoster(postToLogicThread);
    g_lua.setScriptFiles(&g_vfsScriptFiles);
    return true;
}();

} // namespace
Timer g_luaGcTimer;
Timer g_textureCacheTimer;
Timer g_thingTextureTimer;
GraphicalApplication g_app;
ModuleManager g_modules;
ResourceManager g_resources;
namespace {

// The user's folders are named after the application, and the live reload
// names it in the window's title (tied to the window below).
const ScopedTie g_applicationNameTied(
    [] {
        g_resources.setCompactNameQuery([] { return g_app.getCompactName(); });
        g_modules.setAppNameQuery([] { return g_app.getName(); });
    },
    [] {
        g_resources.setCompactNameQuery(nullptr);
        g_modules.setAppNameQuery(nullptr);
    });

} // namespace
// Textures of every thread find their matrices here; the atlases, idle until
// the graphics context exists, come after the context they draw with.
TextureMatrixTable g_textureMatrices;
Graphics g_graphics;
TextureAtlasManager g_atlas;
// The pools take their atlases from g_atlas when they are built, and hold
// the screen shader that g_shaders sets.
DrawPoolManager g_drawPool;
// Idle until the graphics context initialises it.
TextureManager g_textures;
// Fonts hold their textures; they go before the texture manager.
FontManager g_fonts;
namespace {

// The game configuration loads its fonts from g_fonts, through a source
// that outlives it.
FontManagerGameFontSource g_gameFontSource(g_fonts);

} // namespace
GameConfig g_gameConfig;
namespace {

[[maybe_unused]] const bool g_gameFontsTied = [] {
    g_gameConfig.setFontSource(&g_gameFontSource);
    return true;
}();

} // namespace
namespace {

// Particles take their textures from g_textures, through a source that
// outlives the manager that holds it.
TextureManagerSource g_particleTextureSource;

} // namespace
ParticleManager g_particles;
namespace {

[[maybe_unused]] const bool g_particleTexturesTied = [] {
    g_particles.setTextureSource(&g_particleTextureSource);
    g_particles.setDrawTarget(&g_drawPoolDrawTarget);
    return true;
}();

} // namespace
ShaderManager g_shaders;
namespace {

// Programs take their multi-textures from g_textures.
const ScopedTie g_multiTexturesTied([] { PainterShaderProgram::setMultiTextureLoader(loadMultiTextureFromTextureManager); },
    [] { PainterShaderProgram::setMultiTextureLoader(nullptr); });

} // namespace
// Thing types hold textures of their own; they go before the texture manager.
ThingTypeManager g_things;
SpriteAppearances g_spriteAppearances;
SpriteManager g_sprites;
// Its templates hold textures; they go before the texture manager.
AttachedEffectManager g_attachedEffects;
PaperdollManager g_paperdolls;
namespace {

// The client's hooks reach the assets through them, and the application's
// texture clean-up the thing types.
ClientAssets g_clientAssets;
const ScopedTie g_effectAlphaSourceTied([] { setEffectAlphaSource(&g_client); }, [] { setEffectAlphaSource(nullptr); });
const ScopedTie g_clientAssetsTied([] { g_client.setAssets(&g_clientAssets); }, [] { g_client.setAssets(nullptr); });
ThingTypeTextureSource g_thingTypeTextures;
const ScopedTie g_thingTexturesTied(
    [] { g_app.setThingTextureSource(&g_thingTypeTextures); }, [] { g_app.setThingTextureSource(nullptr); });

} // namespace
Minimap g_minimap;
SatelliteMap g_satelliteMap;
Map g_map;
namespace {

// The game objects reach the map's tiles and attached widgets through it.
MapThingsWorld g_mapThingsWorld;
const ScopedTie g_mapThingsWorldTied([] { setThingsWorld(&g_mapThingsWorld); }, [] { setThingsWorld(nullptr); });

// The tiles ask the creatures on them through it.
CreatureObjectCalls g_creatureObjectCalls;
const ScopedTie g_creatureObjectCallsTied([] { setCreatureCalls(&g_creatureObjectCalls); }, [] { setCreatureCalls(nullptr); });

// The client's stop hook empties the world through it.
ClientWorld g_clientWorld;
const ScopedTie g_clientWorldTied([] { g_client.setWorld(&g_clientWorld); }, [] { g_client.setWorld(nullptr); });

// The tiles that show a text or a timer join the list of the client's main
// map widget through it.
ClientTileTexts g_clientTileTexts{g_client};
const ScopedTie g_clientTileTextsTied([] { setTileTextList(&g_clientTileTexts); }, [] { setTileTextList(nullptr); });

// The game objects reach the session's player, protocol and targets through
// it; the client's hooks reset the session through the other, and a
// protocol announces the session's world name.
GameThingsSession g_gameThingsSession;
const ScopedTie g_gameThingsSessionTied([] { setThingsSession(&g_gameThingsSession); }, [] { setThingsSession(nullptr); });
ClientSession g_clientSession;
const ScopedTie g_clientSessionTied([] { g_client.setSession(&g_clientSession); }, [] { g_client.setSession(nullptr); });
const ScopedTie g_worldNameTied([] { setWorldNameSource([] { return g_game.getWorldName(); }); }, [] { setWorldNameSource({}); });
// Each log-in or playback of the session makes its game connection here.
const ScopedTie g_protocolFactoryTied(
    [] { g_game.setProtocolFactory([] { return ProtocolGame::create(); }); }, [] { g_game.setProtocolFactory(nullptr); });

} // namespace
Crypt g_crypt;
// Idle until main starts its I/O thread. The resource layer serves its
// downloads, and asks it which of them came over verified TLS.
Http g_http;
namespace {

[[maybe_unused]] const bool g_downloadsTied = [] {
    g_resources.setDownloadLookup([](std::string_view path) -> std::shared_ptr<const std::string> {
        const auto download = g_http.findDownload(path);
        return download ? download->contents : nullptr;
    });
    g_resources.setDownloadOriginQuery([](std::string_view path) {
        const auto download = g_http.findDownload(path);
        return download && download->verifiedTls;
    });
    return true;
}();

} // namespace
// Idle until the application starts its thread. Protocols connected to the
// host "proxy" take their route through it.
ProxyManager g_proxy;
namespace {

[[maybe_unused]] const bool g_proxyRouteTied = [] {
    setProxyRoute(&g_proxy);
    return true;
}();

} // namespace
const HtmlNameMap imageAttributeAliases = makeImageAttributeAliases();
const HtmlNameSet inheritedCssProperties = makeInheritedCssProperties();
const HtmlNameSet voidElements = makeVoidElements();
const HtmlNameSet paragraphClosers = makeParagraphClosers();
const HtmlNameSet textCollectingElements = makeTextCollectingElements();
const DeviceNameMap deviceNames = makeDeviceNames();
const OsNameMap osNames = makeOsNames();
// Only state until the application opens it.
X11Window g_x11Window;
PlatformWindow& g_window = g_x11Window;
namespace {

// Fatal messages are shown through the window, and the live reload's title
// goes to it.
const ScopedTie g_windowTied(
    [] {
        g_logger.setFatalDisplay([](std::string_view message) { g_window.displayFatalError(message); });
        g_modules.setWindowTitleSetter([](const std::string& title) { g_window.setTitle(title); });
    },
    [] {
        g_logger.setFatalDisplay(nullptr);
        g_modules.setWindowTitleSetter(nullptr);
    });

} // namespace
Mouse g_mouse(g_window);
UIManager g_ui(g_window);
HtmlRefreshQueue g_htmlRefreshQueue;
// Its documents hold widgets of g_ui; the application drops them before the
// interface goes.
html::HtmlManager g_html;
namespace {

// The widgets make their HTML through the layer's layout, and the
// application releases the documents.
html::HtmlPageLayout g_htmlPageLayout;
const ScopedTie g_htmlTied(
    [] {
        setHtmlLayout(&g_htmlPageLayout);
        g_app.setHtmlDocuments(&g_html);
    },
    [] {
        g_app.setHtmlDocuments(nullptr);
        setHtmlLayout(nullptr);
    });

} // namespace
namespace {

// The interface is the widget toolkit's, and the statistics report counts
// the widgets its tree reaches.
[[maybe_unused]] const bool g_widgetCensusTied = [] {
    g_stats.setWidgetCensusTaker(takeUIWidgetCensus);
    g_app.setUserInterface(&g_ui);
    return true;
}();

} // namespace
const ReverbPresetTable g_reverbPresets = makeReverbPresets();
// Effects read the presets; the application runs the sound hooks.
SoundManager g_sounds;
namespace {

[[maybe_unused]] const bool g_soundTied = [] {
    g_app.setSoundSystem(&g_sounds);
    // Widgets play their click and display sounds on the interface channel.
    g_ui.setSoundPlayer([](int soundId) { g_sounds.playSoundById(soundId); });
    return true;
}();
// The ambience reads the map's tiles and the session's versions.
MapSoundWorld g_mapSoundWorld;
const ScopedTie g_mapSoundWorldTied([] { g_sounds.setWorld(&g_mapSoundWorld); }, [] { g_sounds.setWorld(nullptr); });

} // namespace
const std::chrono::steady_clock::time_point stdext::g_startTime = std::chrono::steady_clock::now();
const EventListenerNameMap eventListenerNames = makeEventListenerNames();
