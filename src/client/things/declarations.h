#pragma once

#include <memory>
#include <vector>

class AttachableObject;
class AttachedEffect;
class AttachedEffectManager;
class Creature;
class Item;
class ThingsWorld;

using AttachableObjectPtr = std::shared_ptr<AttachableObject>;
using AttachedEffectPtr = std::shared_ptr<AttachedEffect>;
using AttachedEffectList = std::vector<AttachedEffectPtr>;
using CreaturePtr = std::shared_ptr<Creature>;
using ItemPtr = std::shared_ptr<Item>;
