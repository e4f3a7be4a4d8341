#pragma once

#include <framework/core/size.h>

#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <vector>

// A window screenshot crosses three threads: scripts ask on the logic
// thread, the main thread reads the frame's pixels, and a thread-pool worker
// encodes and writes the file, so that neither loop waits for it.
//
// NOTE: the pixels are read once a frame is drawn and before it is swapped.
// After a swap the window's back buffer holds nothing defined (EGL is free to
// destroy it), so a read at the next poll would save whatever it found.

// What a worker needs to write one screenshot: the pixels bottom row first,
// as GL reads them, 4 bytes each.
struct ScreenshotJob
{
    Size size;
    std::shared_ptr<std::vector<uint8_t>> pixels;
    std::string file;
};

// Turns the pixels upright and opaque and writes them as PNG through the
// resource manager. A failure is logged as "Can't do screenshot: ...".
void saveScreenshot(const ScreenshotJob& job);

// The screenshots asked for and not read yet. Main thread only.
class ScreenshotQueue
{
public:
    void add(std::string file) { m_pending.push_back(std::move(file)); }
    bool hasPending() const { return !m_pending.empty(); }
    // Reads the bound frame buffer's pixels over the viewport for every
    // pending screenshot and hands each to a worker.
    void readFrame(const Size& viewport);
    // Hands a frame read elsewhere, rows top first, to a worker for every
    // pending screenshot.
    void saveFrame(const Size& size, const std::vector<uint8_t>& rgbaTopFirst);
    // Forgets what was asked and never read (the window never showed a frame).
    void clear() { m_pending.clear(); }
    // Waits until the workers wrote every screenshot handed to them: they
    // write through the resource manager, which must outlive them.
    void waitForWrites();

private:
    void write(ScreenshotJob job);

    std::vector<std::string> m_pending;
    std::vector<std::future<void>> m_writes;
};
