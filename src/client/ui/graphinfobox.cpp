/*
 * Lays out a graph's hover info as plain rectangles and points, drawing nothing itself. place()
 * must run first for each box: it sets the horizontal positions and saves the result. separate()
 * then starts from that saved box, so running it again does not add up shifts. Both go through
 * moveBoxTo(), which keeps text and swatch level with the box.
 */
#include "graphinfobox.h"

namespace {

// Between the line and the near side of the box.
constexpr float kLineGap = 10.0f;
// The box's width beyond the text's, and its height beyond the text's.
constexpr int kBoxExtraWidth = 24;
constexpr int kBoxExtraHeight = 8;
// From the box's right side to the text's.
constexpr int kTextRightInset = 4;
constexpr int kSwatchSize = 10;
constexpr int kInnerMarkerSize = 5;
constexpr int kOuterMarkerSize = 7;
// Between two boxes stacked by separate(), less one.
constexpr int kStackGap = 2;

} // namespace

void GraphInfoBox::place(const PointF& sample, const Size& textSize, const Rect& content)
{
    const int w = textSize.width;
    const int h = textSize.height;
    lineTop = Point(static_cast<int>(sample.x), content.top());
    lineBottom = Point(static_cast<int>(sample.x), content.bottom());

    Rect placed(0, static_cast<int>(sample.y - static_cast<float>(h + kBoxExtraHeight) * 0.5f), w + kBoxExtraWidth, h + kBoxExtraHeight);
    if (sample.x < static_cast<float>((content.right() - content.left()) / 2 + content.left()))
        placed.moveLeft(static_cast<int>(sample.x + kLineGap));
    else
        placed.moveRight(static_cast<int>(sample.x - kLineGap));
    // The tops of text and swatch stay 0 here because moveBoxTo() sets them from their heights, so
    // both must be sized before that call.
    textRect = Rect(placed.right() - w - (kTextRightInset - 1), 0, w, h);
    swatch = Rect(static_cast<int>(static_cast<float>(placed.left()) + static_cast<float>(h - 2) * 0.5f), 0, kSwatchSize, kSwatchSize);
    moveBoxTo(placed);

    const Point marker(static_cast<int>(sample.x - 3.0f), static_cast<int>(sample.y - 3.0f));
    innerMarker = Rect(marker, Size(kInnerMarkerSize, kInnerMarkerSize));
    outerMarker = Rect(marker - Point(1, 1), Size(kOuterMarkerSize, kOuterMarkerSize));
    savedBox = box;
}

void GraphInfoBox::moveBoxTo(const Rect& rect)
{
    box = rect;
    // With a box top of 100 and height 22, the middle is 110, and a text 14 high starts at 104.
    const int middle = box.top() + (box.height() - 1) / 2;
    textRect.moveTop(middle - (textRect.height() - 1) / 2);
    swatch.moveTop(middle - (swatch.height() - 1) / 2);
}

void GraphInfoBox::separate(const std::vector<GraphInfoBox*>& boxes, const Rect& content)
{
    // Boxes not placed yet in this pass count as empty.
    std::vector<Rect> placed(boxes.size(), Rect(0, 0, 0, 0));
    for (size_t i = 0; i < boxes.size(); ++i) {
        Rect rect = boxes[i]->savedBox;
        // The content limits are applied inside this loop, which is why a lone box keeps its
        // place.
        for (size_t j = 0; j < boxes.size(); ++j) {
            if (j == i)
                continue;
            const Rect& other = placed[j];
            if (rect.intersects(other))
                rect.moveBottom(other.top() - kStackGap);
            if (rect.top() < content.top())
                rect.moveTop(content.top());
            // Tested again because the clamp to the content's top may have pushed the box back
            // onto the other one. For an other box spanning 100 to 121, the new top is 123.
            if (rect.intersects(other))
                rect.moveTop(other.bottom() + kStackGap);
            if (rect.bottom() > content.bottom())
                rect.moveBottom(content.bottom());
        }
        boxes[i]->moveBoxTo(rect);
        placed[i] = rect;
    }
}
