#pragma once

#include <memory>
#include <vector>

class AttachableObject;
class AttachedEffect;
class AttachedEffectManager;
class Container;
class Creature;
class Effect;
class SessionState;
class Item;
class Missile;
class Thing;
class ThingsWorld;

using AttachableObjectPtr = std::shared_ptr<AttachableObject>;
using AttachedEffectPtr = std::shared_ptr<AttachedEffect>;
using AttachedEffectList = std::vector<AttachedEffectPtr>;
using ContainerPtr = std::shared_ptr<Container>;
using CreaturePtr = std::shared_ptr<Creature>;
using EffectPtr = std::shared_ptr<Effect>;
using ItemPtr = std::shared_ptr<Item>;
using MissilePtr = std::shared_ptr<Missile>;
using ThingPtr = std::shared_ptr<Thing>;
using ThingList = std::vector<ThingPtr>;
