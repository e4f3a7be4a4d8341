#pragma once

#include <framework/core/const.h>
#include <framework/core/point.h>

#include <deque>
#include <string>
#include <unordered_map>

class PlatformWindow;

// What scripts make of the mouse pointer (g_mouse): named cursors, loaded
// from a cursor document or one by one, and a stack of cursor requests, so
// that nested users (a drag, a resize handle, a busy state) each push their
// cursor and pop it later without knowing who else changed it. The window
// makes and shows the cursors; the cursor named "default" is the look when
// nobody asks for another.
//
// Runs on the logic thread, where scripts call it. Showing a cursor is posted
// to the window's thread, so shows take effect in the order they were asked.
class Mouse
{
public:
    static constexpr std::string_view kDefaultCursor = "default";
    // More than a cursor theme holds; the entries past it are refused.
    static constexpr int kMaxCursorsPerDocument = 128;

    explicit Mouse(PlatformWindow& window) : m_window(window) {}

    // Forgets the names before the window releases the cursors they name.
    void terminate();

    // A ZBML document whose node "Cursors" holds one child per cursor, its
    // tag the name, with "image" (relative to the document) and "hot-spot".
    // A cursor that fails to load is logged and left out; markup errors
    // end the load and are thrown, the cursors before them staying loaded.
    // Each image file is decoded once, however many cursors name it.
    void loadCursors(const std::string& file);
    // The file as it is named, neither resolved nor given an extension.
    void addCursor(const std::string& name, const std::string& file, const Point& hotSpot);
    // False, and no change, for a name that is not loaded.
    bool pushCursor(const std::string& name);
    // Removes the topmost entry of the named cursor, or the top entry when
    // the name is empty or not loaded.
    void popCursor(const std::string& name);
    bool isCursorChanged() const { return !m_cursorStack.empty(); }
    // -1 for a name that is not loaded.
    int getCursorId(const std::string& name) const;
    // For no button, whether any button is held.
    bool isPressed(Fw::MouseButton button) const;

    void setUseNativeCursor(bool use) { m_useNativeCursor = use; }
    bool isUsingNativeCursor() const { return m_useNativeCursor; }

private:
    void addLoadedCursor(const std::string& name, int cursorId);
    // The cursor at the top of the stack, else "default", else the arrow.
    void showTopCursor();

    PlatformWindow& m_window;
    std::unordered_map<std::string, int> m_cursors;
    // The top is at the back.
    std::deque<int> m_cursorStack;
    bool m_useNativeCursor = false;
};

extern Mouse g_mouse;
