/*
 * Batches the refreshes of widgets into one deferred pass. The flag m_passPosted stays set while
 * the pass runs, so a widget pushed from inside a refresh joins the queue without posting a second
 * pass; runPass clears it only once the queue is empty, and otherwise posts itself again.
 */
#include "htmlrefreshqueue.h"

#include <framework/ui/widget/uiwidget.h>

#include <framework/events/eventdispatcher.h>

#include <iterator>

void HtmlRefreshQueue::push(UIWidgetPtr widget)
{
    m_queue.push_back(std::move(widget));
    if (!m_passPosted) {
        m_passPosted = true;
        g_dispatcher.deferEvent([] { g_htmlRefreshQueue.runPass(); });
    }
}

void HtmlRefreshQueue::post()
{
    g_dispatcher.deferEventEx("DeferEvent", [] { g_htmlRefreshQueue.runPass(); });
}

void HtmlRefreshQueue::runPass()
{
    size_t processed = 0;
    bool stop = false;
    for (int batches = 0; !m_queue.empty() && batches < kMaxBatches && !stop; ++batches) {
        std::vector<UIWidgetPtr> batch;
        batch.swap(m_queue);
        for (auto it = batch.begin(); it != batch.end(); ++it) {
            // With 3000 entries in the first batch, 2048 run and the other 952 wait for the next
            // pass. Null and destroyed entries count towards the limit too.
            if (processed >= kMaxEntries) {
                // The rest of this batch goes first, before what its entries queued.
                std::vector<UIWidgetPtr> rest(std::make_move_iterator(it), std::make_move_iterator(batch.end()));
                rest.insert(rest.end(), std::make_move_iterator(m_queue.begin()), std::make_move_iterator(m_queue.end()));
                m_queue = std::move(rest);
                stop = true;
                break;
            }
            if (*it && !(*it)->isDestroyed())
                (*it)->runHtmlRefresh();
            ++processed;
        }
    }
    ++m_layoutPass;
    if (m_queue.empty())
        m_passPosted = false;
    else
        post();
}
