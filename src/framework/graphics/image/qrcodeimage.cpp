// QR codes as images, encoded by qrcodegen.
#include "image.h"

#include <framework/core/logger.h>

#include <exception>
#include <stdexcept>

#include <fmt/format.h>
#include <qrcodegen.hpp>

namespace {

// Keeps a script's border from asking for an image of absurd size.
constexpr int kMaxQrSide = 4096;

}

// Draws each module as one pixel, dark modules black and everything else, border included, opaque
// white. A standard exception is logged and becomes a null result, so callers must test for it.
ImagePtr Image::fromQrCode(const std::string& text, int border)
{
    try {
        const qrcodegen::QrCode code = qrcodegen::QrCode::encodeText(text.c_str(), qrcodegen::QrCode::Ecc::MEDIUM);
        const int modules = code.getSize();
        // Halving the limit instead of doubling the border keeps a huge border from overflowing
        // int. With 21 modules the largest border is (4096 - 21) / 2 = 2037, for a side of 4095.
        if (border < 0 || border > (kMaxQrSide - modules) / 2)
            throw std::invalid_argument(fmt::format("border {} is not between 0 and {}", border, (kMaxQrSide - modules) / 2));

        const int side = modules + 2 * border;
        auto image = std::make_shared<Image>(Size(side, side));
        uint8_t* pixel = image->getPixelData();
        for (int y = 0; y < side; ++y) {
            // The pointer runs on across row ends, which relies on rows being stored without
            // padding.
            for (int x = 0; x < side; ++x, pixel += 4) {
                const bool inside = x >= border && x < border + modules && y >= border && y < border + modules;
                const uint8_t level = inside && code.getModule(x - border, y - border) ? 0 : 255;
                pixel[0] = pixel[1] = pixel[2] = level;
                pixel[3] = 255;
            }
        }
        return image;
    } catch (const std::exception& error) {
        g_logger.error("Failed to encode qr-code: '{}': {}", text, error.what());
        return nullptr;
    }
}
