#pragma once

// One frame at 60 frames a second: the step the particle tests advance by.
constexpr float kStep = 0.0166f;
