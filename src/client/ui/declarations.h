#pragma once

#include <memory>

class ThingFramePass;
class ThingShaderSlot;
class ThingWidgetSync;
class UIGameWidget;
class UIItem;
class UIMap;
class UISprite;

using UIItemPtr = std::shared_ptr<UIItem>;
using UIMapPtr = std::shared_ptr<UIMap>;
using UISpritePtr = std::shared_ptr<UISprite>;
