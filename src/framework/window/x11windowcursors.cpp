// The mouse cursors of the X11 window: image cursors made through Xcursor,
// one X cursor per animation frame, the system's cursors from X's cursor
// font, and the mouse hidden behind a blank cursor.

#include "x11window.h"

#include "windowimage.h"
#include "x11systemcursors.h"

#include <framework/core/clock.h>
#include <framework/core/logger.h>
#include <framework/events/eventdispatcher.h>

#include <X11/Xcursor/Xcursor.h>
#include <X11/Xlib.h>
#include <X11/cursorfont.h>

#include <algorithm>

namespace {

// The largest side Xcursor takes.
constexpr int kLargestCursorSide = 0x7fff;

// Adding 127 rounds to the nearest value: 200 at alpha 200 is 40127 / 255 = 157, where plain
// division would give 156. Alpha 255 leaves a channel as it is, and alpha 0 makes it 0.
uint32_t premultiplied(uint8_t channel, uint8_t alpha)
{
    return (static_cast<uint32_t>(channel) * alpha + 127) / 255;
}

// None when the picture is empty, too large or the server refuses it.
Cursor createImageCursor(Display* display, const WindowImage& image, const Point& hotSpot)
{
    const Size size = image.size;
    // Comes before anything is read, because the loop below walks four bytes for each pixel of the
    // stated size and the clamps need sides of at least 1.
    if (!image.holdsItsSize() || size.width > kLargestCursorSide || size.height > kLargestCursorSide)
        return None;
    XcursorImage* cursorImage = XcursorImageCreate(size.width, size.height);
    if (!cursorImage)
        return None;
    // The server refuses a hot spot outside the picture; one on its edge is
    // what the user sees anyway.
    cursorImage->xhot = static_cast<XcursorDim>(std::clamp(hotSpot.x, 0, size.width - 1));
    // A hot spot at y 40 in a picture 32 high becomes 31, and a negative one becomes 0.
    cursorImage->yhot = static_cast<XcursorDim>(std::clamp(hotSpot.y, 0, size.height - 1));
    // Xcursor's pixels are ARGB words with premultiplied alpha.
    const uint8_t* rgba = image.pixels.data();
    for (size_t pixel = 0; pixel < static_cast<size_t>(size.width) * static_cast<size_t>(size.height); ++pixel, rgba += 4) {
        const uint8_t alpha = rgba[3];
        // Red 200 at alpha 128 becomes 100, which makes the word 0x80640000.
        cursorImage->pixels[pixel] = static_cast<uint32_t>(alpha) << 24 | premultiplied(rgba[0], alpha) << 16 |
            premultiplied(rgba[1], alpha) << 8 | premultiplied(rgba[2], alpha);
    }
    const Cursor cursor = XcursorImageLoadCursor(display, cursorImage);
    // The cursor lives on in the server, so the client's copy of the picture can go whether or not
    // loading succeeded.
    XcursorImageDestroy(cursorImage);
    return cursor;
}

}

void X11Window::setUpCursor()
{
    // Must come first: no cursor is chosen yet, so defineShownCursor falls back on this arrow.
    m_arrowCursor = systemCursor(XC_left_ptr);
    defineShownCursor();
}

// All or nothing: one frame that fails releases the frames already made, and an empty list counts
// as a failure too. On success m_cursors takes over the handles, and releaseCursors frees them at
// the end.
int X11Window::createMouseCursor(const std::vector<CursorFrame>& frames, const Point& hotSpot)
{
    std::vector<LoadedCursors::Frame> made;
    for (const CursorFrame& frame : frames) {
        const Cursor cursor = m_display ? createImageCursor(m_display, frame.image, hotSpot) : None;
        if (cursor == None)
            break;
        made.push_back({cursor, frame.duration});
    }
    if (made.empty() || made.size() != frames.size()) {
        for (const LoadedCursors::Frame& frame : made)
            XFreeCursor(m_display, frame.handle);
        g_logger.error("Failed to create colored cursor");
        return LoadedCursors::kNone;
    }
    return m_cursors.add(std::move(made));
}

void X11Window::setMouseCursor(int cursorId)
{
    g_mainThreadDispatcher.addEvent([this, cursorId] {
        if (!m_window)
            return;
        // An empty answer leaves the present cursor, and the hidden state of the mouse, untouched.
        if (const std::optional<LoadedCursors::Handle> cursor = m_cursors.show(cursorId, g_clock.millis()))
            showCursor(*cursor);
    });
}

void X11Window::restoreMouseCursor()
{
    g_mainThreadDispatcher.addEvent([this] {
        // With the arrow already showing there is nothing to restore, and returning here keeps a
        // hidden mouse hidden, which showCursor would undo.
        if (!m_window || !m_shownCursor.load())
            return;
        m_cursors.stopShowing();
        showCursor(0);
    });
}

void X11Window::setSystemCursor(const std::string& name)
{
    // The name is resolved before queuing, so the event carries a number and does not depend on
    // the caller's string.
    g_mainThreadDispatcher.addEvent([this, shape = systemCursorShape(name)] {
        if (!m_window)
            return;
        const Cursor cursor = systemCursor(shape);
        if (cursor == None)
            return;
        m_cursors.stopShowing();
        showCursor(cursor);
    });
}

void X11Window::showCursor(unsigned long cursor)
{
    // Takes 0 for the arrow. The lock below is held only for the flag, because defineShownCursor
    // takes the same mutex, which is not recursive, and would deadlock.
    m_shownCursor.store(cursor);
    {
        // Setting a cursor shows the mouse again, as it does on every desktop.
        const std::lock_guard lock(m_cursorDefinition);
        m_mouseHidden = false;
    }
    defineShownCursor();
}

void X11Window::defineShownCursor()
{
    const std::lock_guard lock(m_cursorDefinition);
    if (!m_window || m_mouseHidden)
        return;
    // Read under the lock, so the flag test and the definition cannot interleave with hideMouse
    // and bring the cursor back over a hidden mouse.
    const unsigned long shown = m_shownCursor.load();
    XDefineCursor(m_display, m_window, shown ? shown : m_arrowCursor);
    XFlush(m_display);
}

void X11Window::animateCursor()
{
    if (const std::optional<LoadedCursors::Handle> cursor = m_cursors.advance(g_clock.millis())) {
        // Does not go through showCursor, which would unhide the mouse at every frame. While
        // hidden, the animation still moves on, and showMouse picks up the current frame.
        m_shownCursor.store(*cursor);
        defineShownCursor();
    }
}

unsigned long X11Window::systemCursor(unsigned int shape)
{
    const auto made =
        std::find_if(m_systemCursors.begin(), m_systemCursors.end(), [shape](const auto& entry) { return entry.first == shape; });
    if (made != m_systemCursors.end())
        return made->second;
    const Cursor cursor = XCreateFontCursor(m_display, shape);
    // A refused cursor is not remembered, so the next request for that shape tries again.
    if (cursor != None)
        m_systemCursors.emplace_back(shape, cursor);
    return cursor;
}

void X11Window::showMouse()
{
    {
        const std::lock_guard lock(m_cursorDefinition);
        m_mouseHidden = false;
    }
    defineShownCursor();
}

void X11Window::hideMouse()
{
    const std::lock_guard lock(m_cursorDefinition);
    if (!m_window)
        return;
    // m_shownCursor stays as it is, so showMouse can bring back the same cursor.
    m_mouseHidden = true;
    if (!m_blankCursor) {
        static const char noBits[1] = {};
        // The single zero bit serves as picture and mask alike; a mask without set bits draws
        // nothing, so the colour given does not matter.
        const Pixmap blank = XCreateBitmapFromData(m_display, m_window, noBits, 1, 1);
        XColor black{};
        m_blankCursor = XCreatePixmapCursor(m_display, blank, blank, &black, &black, 0, 0);
        // The cursor no longer needs the pixmap once it is made. It is created on the first hide
        // and kept for later ones.
        XFreePixmap(m_display, blank);
    }
    XDefineCursor(m_display, m_window, m_blankCursor);
    XFlush(m_display);
}

void X11Window::releaseCursors()
{
    // terminate calls this before it destroys the window, so the window can still let go of its
    // cursor here.
    if (m_window)
        XUndefineCursor(m_display, m_window);
    for (const LoadedCursors::Handle cursor : m_cursors.releaseAll())
        XFreeCursor(m_display, cursor);
    for (const auto& [shape, cursor] : m_systemCursors)
        XFreeCursor(m_display, cursor);
    m_systemCursors.clear();
    if (m_blankCursor)
        XFreeCursor(m_display, m_blankCursor);
    m_blankCursor = 0;
    // Only cleared, not freed: the arrow came from systemCursor, so the loop over m_systemCursors
    // has freed it already.
    m_arrowCursor = 0;
    m_shownCursor.store(0);
    const std::lock_guard lock(m_cursorDefinition);
    m_mouseHidden = false;
}
