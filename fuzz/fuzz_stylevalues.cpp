// The style value readers over any text: the first byte picks a property,
// the rest is its value, applied to a widget under a parent with an anchor
// layout as a style would apply it; the translators and CSS readers read
// the same text.

#include <framework/core/logger.h>
#include <framework/resources/zbmlnode.h>
#include <framework/ui/styles/cssvalues.h>
#include <framework/ui/uitranslator.h>
#include <framework/ui/widget/uiwidget.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

constexpr std::array<const char*, 40> kProperties = {"margin", "padding", "border", "width", "height", "min-width", "display", "flex",
    "flex-flow", "flex-basis", "flex-grow", "order", "gap", "row-gap", "top", "left", "line-height", "overflow", "position",
    "justify-items", "icon-align", "auto-focus", "anchors.top", "anchors.fill", "anchors.centerIn", "layout", "events", "opacity",
    "rotation", "color", "background-color", "rect", "size", "pos", "background-draw-order", "border-width", "margin-left",
    "visibility", "float", "x"};

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Every value that does not read logs an error line.
    g_logger.setLevel(Fw::LogFatal);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string property = kProperties[data[0] % kProperties.size()];
    const std::string value(reinterpret_cast<const char*>(data + 1), size - 1);

    (void)Fw::parseAlignment(value);
    (void)Fw::parseAnchorEdge(value);
    (void)Fw::parseAutoFocusPolicy(value);
    (void)Fw::parseGapLength(value);
    (void)Fw::parseFlexBasis(value);
    (void)Fw::parseJustifyContent(value);
    (void)stdext::parseWholeFloat(value);
    (void)stdext::parseWholeInt(value);

    const UIWidgetPtr parent = UIWidget::create();
    parent->setRect(Rect(0, 0, 100, 100));
    const UIWidgetPtr widget = UIWidget::create();
    parent->addChild(widget);
    const UIWidgetPtr sibling = UIWidget::create();
    sibling->setId("sibling");
    parent->addChild(sibling);

    const ZBMLNodePtr style = ZBMLNode::create("Style");
    const ZBMLNodePtr node = ZBMLNode::create(property, true);
    node->setValue(value);
    style->addChild(node);
    widget->applyStyle(style);
    parent->destroy();
    return 0;
}
