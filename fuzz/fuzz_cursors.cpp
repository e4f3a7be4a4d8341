// Cursor documents, loaded as scripts load them: the input is the document,
// its entries naming the images of a small work directory (a cursor, an
// animated one, one of three channels, one beyond the largest cursor, and
// a file that is no image). A window that keeps no pixels checks that no
// load makes more cursors, or larger ones, than the limits allow.

#include "fuzzworkdirectory.h"

#include <framework/ui/mouse.h>
#include <framework/ui/windowimages.h>
#include <framework/core/exception.h>
#include <framework/core/logger.h>
#include <framework/graphics/image/pngencoder.h>
#include <framework/resources/resourcemanager.h>
#include <framework/window/platformwindow.h>
#include <framework/window/windowimage.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

class CursorCountingWindow : public PlatformWindow
{
public:
    void init() override {}
    void terminate() override {}
    void move(const Point&) override {}
    void resize(const Size&) override {}
    void show() override {}
    void hide() override {}
    void maximize() override {}
    void poll() override {}
    void swapBuffers() override {}
    void showMouse() override {}
    void hideMouse() override {}
    Size getDisplaySize() const override { return {1920, 1080}; }
    std::string getPlatformType() const override { return "fuzz"; }
    int createMouseCursor(const std::vector<CursorFrame>& frames, const Point&) override
    {
        for (const CursorFrame& frame : frames) {
            const Size size = frame.image.size;
            if (size.width > WindowImages::kMaxCursorExtent || size.height > WindowImages::kMaxCursorExtent ||
                frame.image.pixels.size() != static_cast<size_t>(size.width) * size.height * 4)
                __builtin_trap();
        }
        return cursors++;
    }
    void setMouseCursor(int cursorId) override
    {
        if (cursorId < 0 || cursorId >= cursors)
            __builtin_trap();
    }
    void restoreMouseCursor() override {}
    void setTitle(std::string_view) override {}
    void setMinimumSize(const Size&) override {}
    void setFullscreen(bool) override {}
    void setVerticalSync(bool) override {}
    void setIcon(const WindowImage&) override {}
    void setClipboardText(std::string_view) override {}
    std::string getClipboardText() const override { return {}; }

    int cursors = 0;
};

void writePng(const std::string& name, int width, int height, int channels)
{
    const std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * channels, 200);
    std::ofstream out(fuzzwork::directory() / name, std::ios::binary);
    savePng(out, static_cast<uint32_t>(width), static_cast<uint32_t>(height), channels, pixels.data());
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzwork::open();
    writePng("arrow.png", 16, 16, 4);
    writePng("rgb.png", 4, 4, 3);
    writePng("large.png", WindowImages::kMaxCursorExtent + 1, 8, 4);
    std::ofstream(fuzzwork::directory() / "text.png") << "no image";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzwork::writeFile("cursors.zbml", data, size);
    CursorCountingWindow window;
    Mouse mouse(window);
    try {
        mouse.loadCursors("/cursors");
    } catch (const stdext::exception&) {
        // Markup errors end a load; they are answers, not findings.
    }
    if (window.cursors > Mouse::kMaxCursorsPerDocument)
        __builtin_trap();
    mouse.pushCursor("default");
    mouse.popCursor("");
    return 0;
}
