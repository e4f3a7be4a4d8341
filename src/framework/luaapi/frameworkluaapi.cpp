#include "frameworkluaapi.h"

#include "frameworkbindings.h"

#include <framework/app/luabindings.h>
#include <framework/events/luabindings.h>
#include <framework/graphics/drawpool/luabindings.h>
#include <framework/graphics/gl/luabindings.h>
#include <framework/graphics/particles/luabindings.h>
#include <framework/graphics/text/luabindings.h>
#include <framework/html/luabindings.h>
#include <framework/net/http/luabindings.h>
#include <framework/net/luabindings.h>
#include <framework/net/proxy/luabindings.h>
#include <framework/platform/luabindings.h>
#include <framework/resources/luabindings.h>
#include <framework/sound/luabindings.h>
#include <framework/ui/luabindings.h>

// The order is fixed: a table is created before anything is added to it and
// a base class before the classes derived from it. Each subsystem registers
// its names here as it lands, at its place in the list.
void registerFrameworkLuaApi()
{
    registerGlobalBindings();
    registerPlatformBindings();
    // The first block of g_app.
    registerApplicationBindings();
    registerCryptBindings();
    registerClockBindings();
    registerConfigManagerBindings();
    registerLoggerBindings();
    registerHttpBindings();
    registerModuleManagerBindings();
    registerDispatcherBindings();
    registerResourceManagerBindings();
    registerClientUpdateBindings();
    registerStatsBindings();
    registerProxyBindings();
    registerConfigBindings();
    registerModuleBindings();
    registerEventBindings();
    registerScheduledEventBindings();
    // The second block of g_app.
    registerGraphicalApplicationBindings();
    registerWindowBindings();
    registerMouseBindings();
    registerGraphicsBindings();
    registerAtlasBindings();
    registerTextureManagerBindings();
    registerUIManagerBindings();
    registerHtmlManagerBindings();
    registerFontManagerBindings();
    registerParticleManagerBindings();
    registerShaderManagerBindings();
    registerUIWidgetBindings();
    registerUILayoutBindings();
    registerUIBoxLayoutBindings();
    registerUIVerticalLayoutBindings();
    registerUIHorizontalLayoutBindings();
    registerUIGridLayoutBindings();
    registerUIAnchorLayoutBindings();
    registerUITextEditBindings();
    registerUIQrCodeBindings();
    registerShaderProgramBindings();
    registerParticleEffectTypeBindings();
    registerUIParticlesBindings();
    registerServerBindings();
    registerConnectionBindings();
    registerProtocolBindings();
    registerInputMessageBindings();
    registerOutputMessageBindings();
    registerSoundManagerBindings();
    registerSoundSourceBindings();
    registerCombinedSoundSourceBindings();
    registerStreamSoundSourceBindings();
    registerSoundEffectBindings();
    registerSoundChannelBindings();
}
