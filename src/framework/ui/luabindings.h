#pragma once

// The widget toolkit's tables and classes, registered in order by the framework's Lua API.

void registerUIManagerBindings();
void registerUIWidgetBindings();
void registerUILayoutBindings();
void registerUIBoxLayoutBindings();
void registerUIVerticalLayoutBindings();
void registerUIHorizontalLayoutBindings();
void registerUIGridLayoutBindings();
void registerUIAnchorLayoutBindings();
void registerUITextEditBindings();
void registerUIQrCodeBindings();
void registerUIParticlesBindings();
