#pragma once

#include <memory>

class ThingFramePass;
class ThingShaderSlot;
class ThingWidgetSync;
class UIGameWidget;
class UIItem;
class UISprite;

using UIItemPtr = std::shared_ptr<UIItem>;
using UISpritePtr = std::shared_ptr<UISprite>;
