#pragma once

// The game objects' singletons and classes, registered at their places by
// the client's Lua API.

// g_attachedEffects, after g_client.
void registerAttachedEffectManagerBindings();
// The class AttachableObject, after Container.
void registerAttachableObjectBindings();
// The class AttachedEffect, after Missile.
void registerAttachedEffectBindings();
