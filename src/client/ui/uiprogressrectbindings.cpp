// UIProgressRect: a percentage shown as a clock sweep or a frame charge,
// with a timer of its own.

#include "luabindings.h"
#include "uiprogressrect.h"

#include <framework/lua/luabinder.h>
#include <framework/ui/nativewidgetcreates.h>

// Makes the progress widget and its timer usable from Lua. Scripts normally set the duration and
// the look, then call start(), as setDuration() alone starts nothing. The two progress callbacks
// are not bound here: the widget looks them up as Lua fields on itself, so a script just assigns
// functions under those names. The quoted names are the script interface and must stay as they
// are.
void registerUIProgressRectBindings()
{
    g_lua.registerClass<UIProgressRect, UIWidget>();
    NativeWidgetCreates::bind<UIProgressRect>([] { return std::make_shared<UIProgressRect>(); });
    g_lua.bindClassMemberFunction<UIProgressRect>("setPercent", &UIProgressRect::setPercent);
    g_lua.bindClassMemberFunction<UIProgressRect>("getPercent", &UIProgressRect::getPercent);
    // Raises no onProgressFinish, so a script that stops the timer does its own follow-up work.
    g_lua.bindClassMemberFunction<UIProgressRect>("stop", &UIProgressRect::stop);
    g_lua.bindClassMemberFunction<UIProgressRect>("setDuration", &UIProgressRect::setDuration);
    // The first onProgressUpdate arrives before this call returns, so callbacks should be assigned
    // beforehand.
    g_lua.bindClassMemberFunction<UIProgressRect>("start", &UIProgressRect::start);
    g_lua.bindClassMemberFunction<UIProgressRect>("showTime", &UIProgressRect::showTime);
    g_lua.bindClassMemberFunction<UIProgressRect>("showProgress", &UIProgressRect::showProgress);
    g_lua.bindClassMemberFunction<UIProgressRect>("setProgressStyle", &UIProgressRect::setProgressStyle);
    g_lua.bindClassMemberFunction<UIProgressRect>("getProgressStyle", &UIProgressRect::getProgressStyle);
    g_lua.bindClassMemberFunction<UIProgressRect>("setFrameOnly", &UIProgressRect::setFrameOnly);
    g_lua.bindClassMemberFunction<UIProgressRect>("isFrameOnly", &UIProgressRect::isFrameOnly);
    g_lua.bindClassMemberFunction<UIProgressRect>("setHoldCompleteFrame", &UIProgressRect::setHoldCompleteFrame);
    g_lua.bindClassMemberFunction<UIProgressRect>("isHoldCompleteFrame", &UIProgressRect::isHoldCompleteFrame);
    g_lua.bindClassMemberFunction<UIProgressRect>("getTimeElapsed", &UIProgressRect::getTimeElapsed);
    g_lua.bindClassMemberFunction<UIProgressRect>("getDuration", &UIProgressRect::getDuration);
}
