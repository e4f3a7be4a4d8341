/*
 * Names the widget classes and their shared pointers so that headers can mention them without
 * including the full definitions.
 */
#pragma once

#include <memory>

/* A shared_ptr to a class that is only declared can be stored and passed on, but reaching its
   members needs the class's own header. */
class MinimapGrid;
class ThingFramePass;
class ThingShaderSlot;
class ThingWidgetSync;
class UICreature;
class UIEffect;
class UIGameWidget;
class UIGraph;
class UIItem;
class UIMap;
class UIMapAnchorLayout;
class UIMinimap;
class UIMissile;
class UIPositionAnchor;
class UIProgressRect;
class UISprite;
class UIThingWidget;

using UICreaturePtr = std::shared_ptr<UICreature>;
using UIEffectPtr = std::shared_ptr<UIEffect>;
using UIGraphPtr = std::shared_ptr<UIGraph>;
using UIItemPtr = std::shared_ptr<UIItem>;
using UIMapPtr = std::shared_ptr<UIMap>;
using UIMapAnchorLayoutPtr = std::shared_ptr<UIMapAnchorLayout>;
using UIMinimapPtr = std::shared_ptr<UIMinimap>;
using UIMissilePtr = std::shared_ptr<UIMissile>;
using UIProgressRectPtr = std::shared_ptr<UIProgressRect>;
using UISpritePtr = std::shared_ptr<UISprite>;
