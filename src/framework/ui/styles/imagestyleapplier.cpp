// The image style properties: "image-smooth" first, so that a texture the
// style loads is filtered as the style says wherever the key stands.

#include "imagestyleapplier.h"

#include "stylepasskeys.h"

#include <framework/ui/widget/uiwidget.h>

#include <framework/core/path.h>
#include <framework/core/string.h>
#include <framework/resources/zbmlnode.h>

namespace widgetimagestyle {
namespace {

// "none", a path (resolved against the style's file), or "base64:<data>".
void applyImageSource(UIWidget& widget, const ZBMLNode& node)
{
    // The text is cut at its colons. "base64:abc" gives the source "abc" with base64 set, while
    // "ui/box" is one part and is the path itself. Behind another prefix the second part is taken
    // as the path, and parts after the second are not used.
    const std::vector<std::string> parts = stdext::split<std::string>(node.value<std::string>(), ":");
    const std::string source = parts.empty() ? "none" : parts.size() == 1 ? parts[0] : parts[1];
    const bool base64 = parts.size() >= 2 && parts[0] == "base64";
    // This test comes before the base64 one, so "base64:none" also clears the image.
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
    // The prefix admits more than the keys apply() handles; a tag such as "image-draw-order"
    // passes here and then matches no branch. ResolvedStyle asks this just for tags that are no
    // base property, to learn whether the whole pass can be skipped.
    return tag.starts_with("image-");
}

void ImageStyleApplier::apply(const ZBMLNodePtr& styleNode)
{
    // A pass of its own, since the next loop may load the texture through setImageSource. With the
    // key given twice, the last one stands.
    for (const ZBMLNodePtr& node : styleNode->childList()) {
        if (!node->isNull() && std::string_view(node->tag()) == "image-smooth")
            m_widget.setImageSmooth(node->value<bool>());
    }
    // The setters run in document order, so of two keys that touch the same field the later one
    // stands. A value that fails to read throws out of the loop: the keys before it stay applied
    // and those after it are not reached.
    for (const ZBMLNodePtr& node : styleNode->childList()) {
        if (node->isNull())
            continue;
        // A view, so that each compare checks the length before the bytes.
        const std::string_view tag = node->tag();
        if (!mayNameImageStyleKey(tag))
            continue;
        if (tag == "image-source")
            widgetimagestyle::applyImageSource(m_widget, *node);
        else if (tag == "image-offset-x")
            m_widget.setImageOffsetX(node->value<int>());
        else if (tag == "image-offset-y")
            m_widget.setImageOffsetY(node->value<int>());
        else if (tag == "image-offset")
            m_widget.setImageOffset(node->value<Point>());
        else if (tag == "image-width")
            m_widget.setImageWidth(node->value<int>());
        else if (tag == "image-height")
            m_widget.setImageHeight(node->value<int>());
        else if (tag == "image-size")
            m_widget.setImageSize(node->value<Size>());
        else if (tag == "image-rect")
            m_widget.setImageRect(node->value<Rect>());
        else if (tag == "image-clip")
            m_widget.setImageClip(node->value<Rect>());
        else if (tag == "image-fixed-ratio")
            m_widget.setImageFixedRatio(node->value<bool>());
        else if (tag == "image-repeated")
            m_widget.setImageRepeated(node->value<bool>());
        else if (tag == "image-color")
            m_widget.setImageColor(node->value<Color>());
        else if (tag == "image-border-top")
            m_widget.setImageBorderTop(node->value<int>());
        else if (tag == "image-border-right")
            m_widget.setImageBorderRight(node->value<int>());
        else if (tag == "image-border-bottom")
            m_widget.setImageBorderBottom(node->value<int>());
        else if (tag == "image-border-left")
            m_widget.setImageBorderLeft(node->value<int>());
        else if (tag == "image-border")
            m_widget.setImageBorder(node->value<int>());
        else if (tag == "image-auto-resize")
            m_widget.setImageAutoResize(node->value<bool>());
        else if (tag == "image-individual-animation")
            m_widget.setImageIndividualAnimation(node->value<bool>());
    }
}
