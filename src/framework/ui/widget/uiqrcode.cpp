/*
 * Turns a text into a QR code image and shows it as the widget's texture. The setters and the
 * style nodes all end in setCode, which encodes again on each call. It keeps the text, so a later
 * change of border has something to encode.
 */
#include "uiqrcode.h"

#include <framework/graphics/gl/texture.h>
#include <framework/graphics/image/image.h>
#include <framework/resources/zbmlnode.h>

void UIQrCode::setCode(const std::string& code, int border)
{
    if (code.empty()) {
        setImageTexture(nullptr);
        m_code.clear();
        return;
    }
    m_code = code;
    // The builder logs a text too long for any symbol.
    const ImagePtr image = Image::fromQrCode(code, border);
    // Without an image the texture is cleared, so an earlier code does not stay on show.
    setImageTexture(image ? std::make_shared<Texture>(image, MipmapChain::None) : nullptr);
}

void UIQrCode::setCodeBorder(int border)
{
    m_codeBorder = border;
    setCode(m_code, border);
}

void UIQrCode::applyCustomStyle(const ZBMLNodePtr& styleNode)
{
    for (const ZBMLNodePtr& node : styleNode->childList()) {
        if (node->isNull())
            continue;
        if (node->tag() == "code") {
            setCode(node->value<std::string>(), m_codeBorder);
        } else if (node->tag() == "code-border") {
            m_codeBorder = node->value<int>();
            setCode(m_code, m_codeBorder);
        }
    }
}
