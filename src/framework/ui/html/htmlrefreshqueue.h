#pragma once

// The widgets of HTML documents waiting for their box layout or their flow
// placement, handled together by one deferred pass on the logic thread. The
// pass takes the queue batch by batch (a widget queued while a batch runs
// waits for the next one) and stops after a bounded amount of work, posting
// itself again for the rest, so that a layout that keeps queueing itself
// cannot hold up the dispatcher.

#include <framework/ui/declarations.h>

#include <cstddef>
#include <cstdint>
#include <vector>

class HtmlRefreshQueue
{
public:
    static constexpr int kMaxBatches = 48;
    static constexpr size_t kMaxEntries = 2048;

    // Appends the widget and posts the pass unless one is waiting.
    void push(UIWidgetPtr widget);
    // The pass itself, as the dispatcher runs it.
    void runPass();

    size_t size() const { return m_queue.size(); }
    bool isPassPosted() const { return m_passPosted; }
    // Counts the finished passes; a size resolved in this pass carries it.
    uint32_t getLayoutPass() const { return m_layoutPass; }

private:
    void post();

    std::vector<UIWidgetPtr> m_queue;
    bool m_passPosted = false;
    uint32_t m_layoutPass = 0;
};

extern HtmlRefreshQueue g_htmlRefreshQueue;
