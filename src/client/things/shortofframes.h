#pragma once

// Whether the optimised client draws below the smooth frame rate (58), at
// or under its cap: texts then live shorter and move in fewer steps.
bool isShortOfFrames();
