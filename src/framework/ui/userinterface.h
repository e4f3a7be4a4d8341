#pragma once

#include <framework/core/size.h>
#include <framework/graphics/drawpool/drawpooltype.h>

#include <atomic>

struct InputEvent;

// What the application and the game client use of the user-interface
// toolkit (its UIManager, g_ui): the root widget, input, the recording of the
// widget tree into a draw pool, the dragging state and the teardown.
//
// The toolkit installs its own (GraphicalApplication::setUserInterface).
// Until it exists this one stands in: an empty root of the window's size,
// which takes input and records an empty frame, so that the interface pool
// is recorded and replayed every frame as it will be with widgets in it.
//
// Threads: render runs on a recording task of the logic thread; the rest on
// the logic thread, and on the main thread before the main loop starts.
class UserInterface
{
public:
    virtual ~UserInterface() = default;

    // A new root widget (id "root", position relative) that the manager's
    // focus and hover slots also point at.
    virtual void createRoot() {}
    // The root's rectangle takes this size, its top-left corner kept.
    virtual void resizeRoot(const Size& size) { m_rootSize.store(size, std::memory_order_relaxed); }
    // Dispatches one input event to the widgets.
    virtual void inputEvent(const InputEvent& event) { (void)event; }
    // Records the whole widget tree into the pool through
    // DrawPoolManager::preDraw, over the viewport.
    virtual void render(DrawPoolType type);
    // Whether a widget is being dragged.
    virtual bool isDragging() const { return false; }
    // Destroys the root and releases every widget and style.
    virtual void terminate() {}

    Size getRootSize() const { return m_rootSize.load(std::memory_order_relaxed); }

private:
    std::atomic<Size> m_rootSize{Size()};
};
