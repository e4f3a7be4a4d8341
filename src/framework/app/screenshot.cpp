/*
 * Turns drawn frames into PNG files without holding up the calling thread for the encoding.
 * readFrame and saveFrame both give each pending name its own pixel buffer, bottom row first, and
 * pass it to write, which submits saveScreenshot to the thread pool and keeps the future.
 * waitForWrites blocks on the futures kept so far.
 */
#include "screenshot.h"

#include <framework/core/logger.h>
#include <framework/core/threadpool.h>
#include <framework/graphics/gl/glfunctions.h>
#include <framework/graphics/image/image.h>

#include <algorithm>
#include <chrono>
#include <exception>

namespace {

constexpr size_t kRgbaBytes = 4;

}

void saveScreenshot(const ScreenshotJob& job)
{
    // Failures are caught and logged here because the queue only waits on the futures and never
    // calls get, so an exception stored in one would go unnoticed.
    try {
        Image image(job.size, kRgbaBytes, job.pixels->data());
        image.flipVertically();
        uint8_t* bytes = image.getPixelData();
        // Alpha is the last of each pixel's four bytes, at offsets 3, 7, 11 and so on.
        for (size_t alpha = 3; alpha < image.getPixelCount() * kRgbaBytes; alpha += kRgbaBytes)
            bytes[alpha] = 255;
        image.savePNG(job.file);
    } catch (const std::exception& e) {
        g_logger.error("Can't do screenshot: {}", e.what());
    }
}

void ScreenshotQueue::readFrame(const Size& viewport)
{
    // Leaving before the size check keeps a frame without requests from logging an error.
    if (m_pending.empty())
        return;
    if (viewport.width <= 0 || viewport.height <= 0) {
        g_logger.error("Can't do screenshot: the viewport of {}x{} has no pixels", viewport.width, viewport.height);
        m_pending.clear();
        return;
    }
    for (std::string& file : m_pending) {
        auto pixels = std::make_shared<std::vector<uint8_t>>(
            static_cast<size_t>(viewport.width) * static_cast<size_t>(viewport.height) * kRgbaBytes, 0);
        g_gl.readPixels(0, 0, viewport.width, viewport.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels->data());
        write(ScreenshotJob{viewport, std::move(pixels), std::move(file)});
    }
    m_pending.clear();
}

void ScreenshotQueue::saveFrame(const Size& size, const std::vector<uint8_t>& rgbaTopFirst)
{
    const size_t rowBytes = static_cast<size_t>(std::max(size.width, 0)) * kRgbaBytes;
    const size_t rows = static_cast<size_t>(std::max(size.height, 0));
    // A negative side was counted as 0 above and ends here too. The sizes must match exactly,
    // since the copy below trusts them: a frame of 2x3 needs 24 bytes.
    if (rowBytes * rows != rgbaTopFirst.size() || rgbaTopFirst.empty()) {
        g_logger.error("Can't do screenshot: the frame of {}x{} has no pixels", size.width, size.height);
        m_pending.clear();
        return;
    }
    // Row r is copied to row rows - 1 - r, so of three rows the first lands last.
    for (std::string& file : m_pending) {
        // The workers take GL's order, bottom row first.
        auto pixels = std::make_shared<std::vector<uint8_t>>(rgbaTopFirst.size());
        for (size_t row = 0; row < rows; ++row)
            std::copy_n(rgbaTopFirst.begin() + static_cast<ptrdiff_t>(row * rowBytes), rowBytes,
                pixels->begin() + static_cast<ptrdiff_t>((rows - 1 - row) * rowBytes));
        write(ScreenshotJob{size, std::move(pixels), std::move(file)});
    }
    m_pending.clear();
}

void ScreenshotQueue::write(ScreenshotJob job)
{
    // Only the writes still running are kept.
    std::erase_if(m_writes, [](const std::future<void>& write) { return write.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    // The task owns the job, so the pixels live until the file is written, whatever happens to the
    // queue's lists.
    m_writes.push_back(g_threadPool.submit([job = std::move(job)] { saveScreenshot(job); }));
}

void ScreenshotQueue::waitForWrites()
{
    for (std::future<void>& write : m_writes)
        write.wait();
    m_writes.clear();
}
