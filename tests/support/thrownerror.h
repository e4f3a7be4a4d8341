#pragma once

#include <functional>
#include <string>

// The text of the framework exception the call threw, or "" when it threw
// nothing.
std::string errorOf(const std::function<void()>& call);
