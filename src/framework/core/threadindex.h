#pragma once

#include <cstdint>

namespace stdext {

// A small number per thread, handed out on the thread's first request from a
// process-wide counter: the first thread to ask gets 0, the next 1, and so on.
int16_t getThreadIndex();

}

// The index of the thread that ran start-up construction (the main thread).
extern int16_t g_mainThreadIndex;
