#pragma once

#include <framework/core/color.h>

// The plain colours that pixel tests paint and read back.
inline const Color kRed(255, 0, 0);
inline const Color kGreen(0, 255, 0);
inline const Color kBlue(0, 0, 255);
inline const Color kWhite(255, 255, 255);
