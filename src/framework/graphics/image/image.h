#pragma once

#include "declarations.h"

#include <framework/core/point.h>
#include <framework/core/size.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Color;

// A picture in memory: rows of pixels top to bottom, with optional
// animation frames. Every image the program makes has 4 bytes per pixel,
// red, green, blue, alpha; the pixel operations work on such images only
// and leave others untouched.
//
// Images come from PNG and APNG files (the own codec), JPEG and GIF files
// (stb_image), or are made from pixels; an image is filled by one thread and
// then only read, or handed to one other thread.
class Image
{
public:
    struct Frame
    {
        ImagePtr image;
        // Milliseconds.
        uint16_t delay;
    };

    // What a scan of a GIF file's blocks finds.
    struct GifLayout
    {
        uint32_t frameCount;
        // Plays of the animation, 0 = forever.
        uint16_t loopCount;
    };

    // The largest JPEG or GIF image, and the most pixels and frames of a GIF
    // animation.
    static constexpr uint64_t kMaxDecodedPixels = 16777216;
    static constexpr uint32_t kMaxGifFrames = 1024;

    // Zeroed pixels, then the given ones (size * bytes per pixel of them)
    // copied in. A size below zero counts as zero.
    explicit Image(const Size& size, int bytesPerPixel = 4, const uint8_t* pixels = nullptr);
    // Takes the buffer of 4-byte pixels, which must hold the size.
    Image(const Size& size, std::vector<uint8_t>&& pixels);

    // The file by name; a name without extension means a ".png" file.
    // Logs and answers null when it cannot be read or decoded.
    static ImagePtr load(const std::string& file);
    static ImagePtr loadFromFile(const std::string& path);
    // PNG or APNG, else JPEG, else GIF. Null, with the reason logged, when
    // none of them reads the bytes; sourceName names them in that line.
    static ImagePtr loadFromMemory(const uint8_t* bytes, size_t length, std::string_view sourceName = "memory");
    // Null when the bytes are not such a file; errors past the signature are
    // logged.
    static ImagePtr loadJpeg(const uint8_t* bytes, size_t length, std::string_view sourceName = "memory");
    static ImagePtr loadGif(const uint8_t* bytes, size_t length, std::string_view sourceName = "memory");
    static std::optional<GifLayout> scanGif(const uint8_t* bytes, size_t length);
    // One pixel per module, black on white, with a light border of the
    // given width in modules. Logs and answers null when the text does not
    // fit a QR code.
    static ImagePtr fromQrCode(const std::string& text, int border);

    // Throws stdext::exception when the file cannot be written.
    void savePNG(const std::string& fileName) const;

    // Pixels of the mask colour become opaque white, all others transparent black.
    void overwriteMask(const Color& maskColor);
    // Copies the other image's pixels that are not fully transparent, without
    // blending, with its top left at dest; what falls outside this image is
    // left out.
    void blit(const Point& dest, const Image& other);
    void flipVertically();
    // Halves the image in place for the next mipmap level; answers false once
    // it is 1x1.
    bool nextMipmap();
    void addFrame(const ImagePtr& image, uint16_t delay) { m_frames.push_back({image, delay}); }

    const std::vector<uint8_t>& getPixels() const { return m_pixels; }
    uint8_t* getPixelData() { return m_pixels.data(); }
    const uint8_t* getPixelData() const { return m_pixels.data(); }
    size_t getPixelCount() const { return static_cast<size_t>(m_size.width) * m_size.height; }
    const Size& getSize() const { return m_size; }
    int getWidth() const { return m_size.width; }
    int getHeight() const { return m_size.height; }
    int getBpp() const { return m_bpp; }
    // Whether any pixel is less than opaque; set when decoded.
    bool hasTransparentPixel() const { return m_transparent; }
    // For images filled by their maker, which knows what it wrote.
    void setTransparentPixel(bool transparent) { m_transparent = transparent; }
    const std::vector<Frame>& getFrames() const { return m_frames; }
    bool isAnimated() const { return !m_frames.empty(); }
    uint16_t getLoopCount() const { return m_loopCount; }
    void setLoopCount(uint16_t loopCount) { m_loopCount = loopCount; }

private:
    static bool isJpegData(const uint8_t* bytes, size_t length);
    static bool isGifData(const uint8_t* bytes, size_t length);
    bool isRgba() const { return m_bpp == 4; }
    const uint8_t* pixelAt(int x, int y) const { return &m_pixels[(static_cast<size_t>(y) * m_size.width + x) * 4]; }
    void findTransparency();

    std::vector<uint8_t> m_pixels;
    Size m_size;
    int m_bpp;
    bool m_transparent = false;
    std::vector<Frame> m_frames;
    uint16_t m_loopCount = 0;
};
