// UIQrCode: a widget showing a QR code of its text.

#include <framework/ui/luabindings.h>

#include "uiqrcode.h"
#include <framework/ui/nativewidgetcreates.h>

#include <framework/lua/luabinder.h>

void registerUIQrCodeBindings()
{
    // The class comes first, with UIWidget as its base, and then its factory and methods. The text
    // and the border can both be read back by scripts, unlike the texture made from them.
    g_lua.registerClass<UIQrCode, UIWidget>();
    NativeWidgetCreates::bind<UIQrCode>([] { return std::make_shared<UIQrCode>(); });
    g_lua.bindClassMemberFunction<UIQrCode>("getCode", &UIQrCode::getCode);
    g_lua.bindClassMemberFunction<UIQrCode>("getCodeBorder", &UIQrCode::getCodeBorder);
    g_lua.bindClassMemberFunction<UIQrCode>("setCode", &UIQrCode::setCode);
    g_lua.bindClassMemberFunction<UIQrCode>("setCodeBorder", &UIQrCode::setCodeBorder);
}
