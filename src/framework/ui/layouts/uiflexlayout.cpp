/*
 * Runs one flex pass for a container and keeps its bookkeeping straight. layOut() guards against
 * re-entry and deep nesting, then runPasses() tries the fused steps and falls back to the general
 * ones. The work queued for this depth runs last, while the container still counts as running.
 */
#include "uiflexlayout.h"

#include "flexlayoutpass.h"
#include "fusedflexpass.h"

#include <framework/core/logger.h>

// The mark sits on the widget, not beside the memo, so clearing it withdraws the kept reads
// without touching them.
bool UIFlexLayout::holdsKeptItems() const
{
    return m_container.hasFlag(UIWidget::FlagFlexItemsKept);
}

void UIFlexLayout::setItemsKept(bool kept)
{
    m_container.setFlag(UIWidget::FlagFlexItemsKept, kept);
}

void UIFlexLayout::layOut()
{
    if (m_container.hasFlag(UIWidget::FlagFlexLayoutRunning))
        return;
    FlexThreadContext& context = flexContext();
    if (context.depth >= kMaxFlexDepth) {
        g_logger.warning("layoutFlex: maximum nesting depth ({}) exceeded, skipping layout", kMaxFlexDepth);
        return;
    }
    // Declared before the scope and so destroyed after it: the scope's destructor still needs the
    // widget, even if the pass drops the last other reference.
    const UIWidgetPtr keepAlive = m_container.self();
    // Ends the pass also when a step of the HTML layout throws.
    struct PassScope
    {
        UIWidget& widget;
        FlexThreadContext& context;
        ~PassScope()
        {
            widget.setFlag(UIWidget::FlagFlexLayoutRunning, false);
            --context.depth;
        }
    };
    m_container.setFlag(UIWidget::FlagFlexLayoutRunning, true);
    ++context.depth;
    const PassScope scope{m_container, context};
    runPasses(context.depth, context.scratch[static_cast<size_t>(context.depth)]);
    FlexPass::runQueue(context.depth);
}

void UIFlexLayout::runPasses(int depth, FlexScratch& scratch)
{
    FusedFlexPass fused(*this, m_container, depth, scratch);
    // Needed even when the general steps are forced, because FlexLayoutPass is built from this
    // prepared object.
    fused.prepare();
    FlexThreadContext& context = flexContext();
    const bool fusedServed = !context.generalForced && fused.run();
    if (!fusedServed) {
        setItemsKept(false);
        FlexLayoutPass(fused).run();
    }
    if (HtmlLayout* layout = htmlLayout())
        layout->layoutAbsoluteChildren(m_container);
    // The scratch belongs to the context and outlives this pass, so its child list is emptied for
    // the next one at this depth.
    scratch.children.clear();
    context.lastPass = fusedServed ? FlexPassKind::Fused : FlexPassKind::General;
    context.lastPassKeptItems = fused.tookKeptItems();
}
