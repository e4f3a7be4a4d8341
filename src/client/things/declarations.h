/*
 * Names the classes of the game's things without defining them, and gives shared-pointer and list
 * aliases for many of them. A header that only passes these pointers around can include this one
 * instead of the class headers, so classes can refer to each other without an include cycle. Code
 * that calls a member or creates an object still needs the full definition.
 */
#pragma once

#include <memory>
#include <vector>

class AnimatedText;
class AttachableObject;
class AttachedEffect;
class AttachedEffectManager;
class Container;
class Creature;
class Effect;
class SessionState;
class StaticText;
class Item;
class LocalPlayer;
class Missile;
class Monster;
class Npc;
class Paperdoll;
class Player;
class PaperdollManager;
class Thing;
class ThingsWorld;

using AnimatedTextPtr = std::shared_ptr<AnimatedText>;
using AttachableObjectPtr = std::shared_ptr<AttachableObject>;
using AttachedEffectPtr = std::shared_ptr<AttachedEffect>;
using AttachedEffectList = std::vector<AttachedEffectPtr>;
using ContainerPtr = std::shared_ptr<Container>;
using CreaturePtr = std::shared_ptr<Creature>;
using EffectPtr = std::shared_ptr<Effect>;
using ItemPtr = std::shared_ptr<Item>;
using LocalPlayerPtr = std::shared_ptr<LocalPlayer>;
using MissilePtr = std::shared_ptr<Missile>;
using MonsterPtr = std::shared_ptr<Monster>;
using NpcPtr = std::shared_ptr<Npc>;
using PaperdollPtr = std::shared_ptr<Paperdoll>;
using PlayerPtr = std::shared_ptr<Player>;
using StaticTextPtr = std::shared_ptr<StaticText>;
using ThingPtr = std::shared_ptr<Thing>;
using ThingList = std::vector<ThingPtr>;
