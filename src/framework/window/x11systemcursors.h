#pragma once

#include <string_view>

// The shape in X's cursor font that stands for a system cursor's name, as
// scripts name them ("hand", "text", "sizewe", ...). Names match exactly,
// case included; any other name is the arrow.
unsigned int systemCursorShape(std::string_view name);
