// The image style properties: "image-smooth" first, so that a texture the
// style loads is filtered as the style says wherever the key stands.

#include <framework/ui/widget/uiwidget.h>

#include <framework/ui/styles/stylepasskeys.h>

#include <framework/core/path.h>
#include <framework/core/string.h>
#include <framework/resources/zbmlnode.h>

namespace widgetimagestyle {
namespace {

// "none", a path (resolved against the style's file), or "base64:<data>".
void applyImageSource(UIWidget& widget, const ZBMLNode& node)
{
    const std::vector<std::string> parts = stdext::split<std::string>(node.value<std::string>(), ":");
    const std::string source = parts.empty() ? "none" : parts.size() == 1 ? parts[0] : parts[1];
    const bool base64 = parts.size() >= 2 && parts[0] == "base64";
    if (source.empty() || source == "none")
        widget.setImageSource({}, false);
    else if (base64)
        widget.setImageSource(source, true);
    else
        widget.setImageSource(stdext::resolvePath(source, node.source()), false);
}

}
}

bool mayNameImageStyleKey(std::string_view tag)
{
    return tag.starts_with("image-");
}

void UIWidget::parseImageStyle(const ZBMLNodePtr& styleNode)
{
    for (const ZBMLNodePtr& node : styleNode->childList()) {
        if (!node->isNull() && std::string_view(node->tag()) == "image-smooth")
            setImageSmooth(node->value<bool>());
    }
    for (const ZBMLNodePtr& node : styleNode->childList()) {
        if (node->isNull())
            continue;
        // A view, so that each compare checks the length before the bytes.
        const std::string_view tag = node->tag();
        if (!mayNameImageStyleKey(tag))
            continue;
        if (tag == "image-source")
            widgetimagestyle::applyImageSource(*this, *node);
        else if (tag == "image-offset-x")
            setImageOffsetX(node->value<int>());
        else if (tag == "image-offset-y")
            setImageOffsetY(node->value<int>());
        else if (tag == "image-offset")
            setImageOffset(node->value<Point>());
        else if (tag == "image-width")
            setImageWidth(node->value<int>());
        else if (tag == "image-height")
            setImageHeight(node->value<int>());
        else if (tag == "image-size")
            setImageSize(node->value<Size>());
        else if (tag == "image-rect")
            setImageRect(node->value<Rect>());
        else if (tag == "image-clip")
            setImageClip(node->value<Rect>());
        else if (tag == "image-fixed-ratio")
            setImageFixedRatio(node->value<bool>());
        else if (tag == "image-repeated")
            setImageRepeated(node->value<bool>());
        else if (tag == "image-color")
            setImageColor(node->value<Color>());
        else if (tag == "image-border-top")
            setImageBorderTop(node->value<int>());
        else if (tag == "image-border-right")
            setImageBorderRight(node->value<int>());
        else if (tag == "image-border-bottom")
            setImageBorderBottom(node->value<int>());
        else if (tag == "image-border-left")
            setImageBorderLeft(node->value<int>());
        else if (tag == "image-border")
            setImageBorder(node->value<int>());
        else if (tag == "image-auto-resize")
            setImageAutoResize(node->value<bool>());
        else if (tag == "image-individual-animation")
            setImageIndividualAnimation(node->value<bool>());
    }
}
