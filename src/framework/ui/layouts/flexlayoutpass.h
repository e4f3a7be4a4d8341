#pragma once

// The general pass of the CSS flexible box layout, which serves every
// container, in named steps: items from the children (sorted by order),
// lines, the sizes along the main axis, their places on both axes, and the
// rectangles.

#include "flexpass.h"

class FlexLayoutPass : public FlexPass
{
public:
    // Takes over a pass that is prepared already (whose fused steps found
    // that they could not serve the container).
    explicit FlexLayoutPass(const FlexPass& prepared) : FlexPass(prepared) {}

    void run();

private:
    void collectItems();
    void buildItem(UIWidget& child, int index);
    void measureCrossFromContent(UIWidget& child, const FlexItem& item);
    void buildLines();
    void placeLines();
    void applyRect(FlexItem& item, int64_t originX, int64_t originY) const;
    void applyRects();
    void relayoutChangedItems();
};
