// The text forms of colours, points, sizes and rectangles, as styles, markup
// and the script globals (tocolor, torect, ...) read them.

#include <framework/core/cast.h>
#include <framework/core/color.h>
#include <framework/core/exception.h>
#include <framework/core/point.h>
#include <framework/core/rect.h>
#include <framework/core/size.h>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string_view>

namespace {

// A value read from text is written back as text and read again.
template<typename T>
void readAndWrite(std::string_view text)
{
    T value{};
    if (!stdext::readWholeText(text, value))
        return;
    std::ostringstream out;
    out << value;
    T again{};
    (void)stdext::readWholeText(out.str(), again);
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    readAndWrite<Color>(text);
    readAndWrite<Point>(text);
    readAndWrite<PointF>(text);
    readAndWrite<Size>(text);
    readAndWrite<SizeF>(text);
    readAndWrite<Rect>(text);
    try {
        (void)Color::fromText(text);
    } catch (const stdext::exception&) {
        // Not a colour: an answer, not a finding.
    }
    Rect rect;
    (void)stdext::readWholeText(text, rect);
    // What the layout code asks of a rectangle read from a style.
    (void)rect.isNull();
    (void)rect.center();
    (void)rect.intersection(Rect(0, 0, 100, 100));
    return 0;
}
