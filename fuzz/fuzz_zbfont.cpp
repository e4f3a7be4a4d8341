// Bitmap-font descriptors (".zbfont" documents): the node "Font" is read and
// the font built over a fixed glyph image, its widths measured in the cells
// the document asks for.

#include <framework/core/exception.h>
#include <framework/graphics/gl/texture.h>
#include <framework/graphics/image/image.h>
#include <framework/graphics/text/bitmapfontdescriptor.h>
#include <framework/resources/zbmldocument.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace {

ImagePtr makeGlyphImage()
{
    auto image = std::make_shared<Image>(Size(24, 20));
    for (int pixel = 0; pixel < 24 * 20; pixel += 7)
        image->getPixelData()[pixel * 4 + 3] = 255;
    return image;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const ImagePtr image = makeGlyphImage();
    static const TexturePtr texture = std::make_shared<Texture>(image, MipmapChain::None);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const ZBMLDocumentPtr document = ZBMLDocument::parseString(text, "/fonts/fuzz.zbfont", {});
        const BitmapFontDescriptor descriptor = BitmapFontDescriptor::read(*document->at("Font"));
        const BitmapFontPtr font = buildBitmapFont(descriptor, texture, image.get());
        font->getTextSize("Ag \xc9\xff\x7f\n!");
    } catch (const stdext::exception&) {}
    return 0;
}
