#pragma once

// A device description as scripts see it: a new table {type = ..., os = ...},
// both numbers. Pushes one value.

#include "device.h"

int luavalue_push(const Device& device);
