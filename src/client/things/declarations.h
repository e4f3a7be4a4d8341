#pragma once

#include <memory>

class Item;
class Creature;

using ItemPtr = std::shared_ptr<Item>;
using CreaturePtr = std::shared_ptr<Creature>;
