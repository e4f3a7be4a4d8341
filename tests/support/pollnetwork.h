#pragma once

#include <chrono>
#include <functional>

// Runs the ready handlers of the game I/O context, as the logic thread does,
// until the condition holds: false when it still fails after the time-out.
bool pollNetworkUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(5));
