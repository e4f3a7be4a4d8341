#pragma once

// The game objects' singletons and classes, registered at their places by
// the client's Lua API.

// g_attachedEffects, after g_client.
void registerAttachedEffectManagerBindings();
// g_paperdolls, after g_attachedEffects.
void registerPaperdollManagerBindings();
// getOutfitColor, getAngleFromPos and getDirectionFromPos, after g_paperdolls.
void registerThingsGlobalFunctions();
// The class Container, after ProtocolGame.
void registerContainerBindings();
// The class AttachableObject, after Container.
void registerAttachableObjectBindings();
// The class Thing, after AttachableObject.
void registerThingBindings();
// The class Creature, after Thing.
void registerCreatureBindings();
// The classes Item, Effect and Missile, after ThingType.
void registerItemBindings();
void registerEffectBindings();
void registerMissileBindings();
// The class AttachedEffect, after Missile.
void registerAttachedEffectBindings();
// The class Paperdoll, after AttachedEffect.
void registerPaperdollBindings();
// The classes StaticText and AnimatedText, after Paperdoll.
void registerStaticTextBindings();
void registerAnimatedTextBindings();
// The classes Player, Npc and Monster, after AnimatedText.
void registerPlayerBindings();
void registerNpcBindings();
void registerMonsterBindings();
// The class LocalPlayer, after Monster.
void registerLocalPlayerBindings();
