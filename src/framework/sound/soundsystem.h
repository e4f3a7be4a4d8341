#pragma once

// What the application uses of the sound manager (g_sounds): the audio
// device at start and shutdown, and its share of each logic-thread poll. The
// sound subsystem installs its own (GraphicalApplication::setSoundSystem);
// until it exists the program is silent and these do nothing.
class SoundSystem
{
public:
    virtual ~SoundSystem() = default;

    // Main thread, at start: opens the configured device and makes its
    // context current.
    virtual void init() {}
    // Logic thread, once per poll: ambient, streaming and channel work.
    virtual void poll() {}
    // Main thread, at shutdown: releases every source, channel and buffer,
    // then the context and the device.
    virtual void terminate() {}
};
