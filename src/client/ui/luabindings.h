#pragma once

// The game widgets' classes, registered at their places by the client's Lua API.

// The class UIItem, first of the widget classes, after Tile.
void registerUIItemBindings();
// The class UIEffect, after UIItem.
void registerUIEffectBindings();
// The class UIMissile, after UIEffect.
void registerUIMissileBindings();
// The class UISprite, after UIMissile.
void registerUISpriteBindings();
// The class UICreature, after UISprite.
void registerUICreatureBindings();
// The class UIMap, after UICreature.
void registerUIMapBindings();
// The class UIMinimap, after g_sounds.getDebugSnapshot.
void registerUIMinimapBindings();
// The class UIProgressRect, after UIMinimap.
void registerUIProgressRectBindings();
// The class UIGraph, after UIProgressRect.
void registerUIGraphBindings();
// The class UIMapAnchorLayout, last of the client's classes.
void registerUIMapAnchorLayoutBindings();
