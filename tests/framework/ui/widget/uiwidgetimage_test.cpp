// A widget's image: its sources, its size, and the quads it draws as
// recorded draws (nine-slice pieces, fixed-ratio crops, tiling).

#include <support/widgetfixture.h>

#include <framework/core/base64.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/gl/coordsbuffer.h>
#include <framework/graphics/gl/texture.h>
#include <framework/graphics/gl/texturemanager.h>
#include <framework/graphics/image/pngencoder.h>
#include <framework/resources/zbmldocument.h>
#include <framework/resources/zbmlnode.h>

#include <support/logcapture.h>
#include <support/poolframe.h>
#include <support/recordinghtmllayout.h>
#include <support/testhtmlnode.h>
#include <support/texturedrawrecorder.h>
#include <support/vfsfixture.h>

#include <sstream>

namespace {

// Returns the encoded bytes of a white picture: four channels, all 0xff, so it is opaque
// throughout. The string holds binary data and can be written to a file or encoded as base64.
std::string opaquePng(int width, int height)
{
    const std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 0xff);
    std::ostringstream out;
    savePng(out, static_cast<uint32_t>(width), static_cast<uint32_t>(height), 4, pixels.data());
    return out.str();
}

// Files written under work/ are loaded from the root of the virtual file system, so
// work/images/wide.png becomes /images/wide.png. The three pictures differ in size, so a texture
// can be recognised by its size.
class WidgetImageTest : public WidgetTest, public VfsFixture
{
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        g_drawPool.init();
        writeReal("work/images/wide.png", opaquePng(200, 100));
        writeReal("work/images/square.png", opaquePng(30, 30));
        writeReal("work/ui/small.png", opaquePng(4, 2));
    }
    void TearDown() override
    {
        WidgetTest::TearDown();
        g_drawPool.terminate();
        // The texture cache is global. Emptying it keeps a test from being handed a texture loaded
        // from an earlier test's files.
        g_textures.clearCache();
    }

    // Wraps the properties in a one-node document and applies that node. Each property line must
    // be indented by two spaces and end in a newline. The path given to the parser is what a
    // relative image source is resolved against.
    static void applyStyle(const UIWidgetPtr& widget, const std::string& properties)
    {
        const ZBMLDocumentPtr document = ZBMLDocument::parseString("Style\n" + properties, "/ui/style.zbui", {});
        widget->applyStyle(document->childList().front());
    }

    // The image quads of one frame.
    std::vector<float> drawnImage(const UIWidgetPtr& widget)
    {
        // The recorder collects over the whole test, so without this a second call would return
        // the quads of the first.
        recorder.clearDraws();
        recordPoolFrame([&] { widget->drawSelf(DrawPoolType::ForegroundUI); });
        // Returns the vertices of the first draw alone, or an empty list when the widget drew no
        // image. Comparing vertices checks both the place on screen and the part of the texture.
        return recorder.coordsDraws().empty() ? std::vector<float>() : recorder.coordsDraws()[0].coords->getVertices();
    }

    TextureDrawRecorder recorder;
};

TEST_F(WidgetImageTest, theImageSourceFormsLoadResolveOrClear)
{
    const std::string data = Base64::encode(opaquePng(4, 2));
    const struct
    {
        const char* name;
        std::string value;
        // The size of the loaded texture, with 0 x 0 meaning that the widget has none.
        Size texture;
        // The path the widget reports afterwards. Base64 data has no path, so it is empty there
        // even though a texture was loaded.
        std::string source;
    } cases[] = {
        {"relative to the style file", "small.png", Size(4, 2), "/ui/small.png"},
        {"from the root", "/images/square.png", Size(30, 30), "/images/square.png"},
        {"base64 data", "base64:" + data, Size(4, 2), ""},
        {"none", "none", Size(0, 0), ""},
        {"bad base64", "base64:not*base64", Size(0, 0), ""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const UIWidgetPtr widget = make();
        const LogCapture log;
        applyStyle(widget, "  image-source: " + row.value + "\n");
        EXPECT_EQ(widget->getImageSource(), row.source);
        EXPECT_EQ(Size(widget->getImageTextureWidth(), widget->getImageTextureHeight()), row.texture);
        // Having no image is a normal state: undecodable data must neither log an error nor draw
        // anything.
        if (row.texture.width == 0) {
            EXPECT_FALSE(log.saw("ERROR"));
            EXPECT_TRUE(drawnImage(widget).empty());
        }
    }

    const UIWidgetPtr widget = make();
    widget->setImageSource("/images/square.png");
    // An empty source has to drop the texture loaded just before as well as the stored path.
    widget->setImageSource("");
    EXPECT_EQ(widget->getImageTexture(), nullptr);
    EXPECT_EQ(widget->getImageSource(), "");
}

TEST_F(WidgetImageTest, aWidgetWithoutSizeTakesTheImagesUnlessAutoResizeSaysAlways)
{
    const UIWidgetPtr unsized = make();
    // The widget has no size yet, so it takes the 30 x 30 of the picture.
    unsized->setImageSource("/images/square.png");
    EXPECT_EQ(unsized->getSize(), Size(30, 30));

    const UIWidgetPtr sized = make();
    sized->setRect(Rect(0, 0, 10, 10));
    sized->setImageSource("/images/square.png");
    EXPECT_EQ(sized->getSize(), Size(10, 10));
    // Set between the two sources: the first load leaves the 10 x 10 widget alone, and the next
    // one resizes it to 200 x 100.
    sized->setImageAutoResize(true);
    sized->setImageSource("/images/wide.png");
    EXPECT_EQ(sized->getSize(), Size(200, 100));
}

// An HTML widget sized by its image changes the content of the boxes around
// it: the content-sized heights above, the flex container that holds it
// (unless it is placed absolutely), and the placement of its siblings.
TEST_F(WidgetImageTest, anHtmlWidgetSizedByItsImageAsksForTheLayoutsAroundIt)
{
    RecordingHtmlLayout layout;
    // The expected order runs from the inner box outwards, then to the placement of the image and
    // of its sibling.
    const std::vector<std::string> aroundTheRow{"boxLayout:row", "boxLayout:outer", "placement:image", "placement:sibling"};
    const struct
    {
        const char* name;
        bool html;
        DisplayType rowDisplay;
        const char* rowHeight;
        uint8_t positionType;
        std::vector<std::string> expected;
    } cases[] = {
        {"in a block of content height", true, DisplayBlock, "fit-content", 0, aroundTheRow},
        {"in a flex row of fixed height", true, DisplayFlex, "40px", 0, aroundTheRow},
        {"placed absolutely there", true, DisplayFlex, "40px", 1, {"boxLayout:outer", "placement:image", "placement:sibling"}},
        {"outside a document", false, DisplayFlex, "fit-content", 0, {}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Links the widget and its node in both directions and returns the widget, so that
        // creating and linking fit in one expression.
        const auto html = [](const UIWidgetPtr& widget) {
            const auto node = makeTestHtmlNode();
            node->widget = widget;
            widget->setHtmlNode(node);
            return widget;
        };
        const UIWidgetPtr outer = html(make("outer"));
        const UIWidgetPtr box = html(make("row", outer));
        const UIWidgetPtr image = make("image", box);
        if (row.html)
            html(image);
        html(make("sibling", box));
        outer->setHeight("fit-content");
        box->setDisplay(row.rowDisplay);
        box->setHeight(row.rowHeight);
        image->setPositionType(row.positionType);
        // The set-up has requested layouts of its own. They are run and then cleared, so the calls
        // compared below come from loading the image alone.
        g_dispatcher.poll();
        layout.calls.clear();
        image->setImageSource("/images/square.png");
        // The size changes at once, whereas the layout requests show up after the dispatcher pass
        // that follows.
        EXPECT_EQ(image->getSize(), Size(30, 30));
        g_dispatcher.poll();
        EXPECT_EQ(layout.calls, row.expected);
        // The rows share one recorder, so the widgets of this row must be gone before the next one
        // counts its calls.
        widgets.destroyAll();
    }
}

TEST_F(WidgetImageTest, aBorderedImageTilesItsNinePiecesAndStaysTiled)
{
    const UIWidgetPtr widget = make();
    widget->setRect(Rect(0, 0, 100, 40));
    widget->setImageSource("/images/square.png");
    widget->setImageBorder(5);

    // The list is compared vertex by vertex, so the order of the pieces matters: the centre first,
    // then the top row, the two sides and the bottom row.
    CoordsBuffer expected;
    // In each pair the place in the widget comes first and the part of the 30 x 30 texture second.
    // Corners are 5 x 5 in both. The centre covers 90 x 30 pixels from a 20 x 20 source, so it is
    // repeated 4.5 times across and 1.5 times down, not stretched.
    const std::pair<Rect, Rect> pieces[] = {
        {Rect(Point(5, 5), Point(94, 34)), Rect(Point(5, 5), Point(24, 24))},
        {Rect(Point(0, 0), Point(4, 4)), Rect(Point(0, 0), Point(4, 4))},
        {Rect(Point(5, 0), Point(94, 4)), Rect(Point(5, 0), Point(24, 4))},
        {Rect(Point(95, 0), Point(99, 4)), Rect(Point(25, 0), Point(29, 4))},
        {Rect(Point(0, 5), Point(4, 34)), Rect(Point(0, 5), Point(4, 24))},
        {Rect(Point(95, 5), Point(99, 34)), Rect(Point(25, 5), Point(29, 24))},
        {Rect(Point(0, 35), Point(4, 39)), Rect(Point(0, 25), Point(4, 29))},
        {Rect(Point(5, 35), Point(94, 39)), Rect(Point(5, 25), Point(24, 29))},
        {Rect(Point(95, 35), Point(99, 39)), Rect(Point(25, 25), Point(29, 29))},
    };
    for (const auto& [dest, src] : pieces)
        expected.addRepeatedRects(dest, src);
    EXPECT_EQ(drawnImage(widget), expected.getVertices());

    // Taking the border away does not bring back a single stretched quad. The whole 30 x 30
    // texture is now repeated over the 100 x 40 widget.
    widget->setImageBorder(0);
    CoordsBuffer tiled;
    tiled.addRepeatedRects(Rect(0, 0, 100, 40), Rect(0, 0, 30, 30));
    EXPECT_EQ(drawnImage(widget), tiled.getVertices());
}

TEST_F(WidgetImageTest, aFixedRatioCropsTheMiddleOfTheTexture)
{
    const struct
    {
        const char* name;
        Size widget;
        Rect crop;
    } cases[] = {
        {"square", Size(50, 50), Rect(Point(50, 0), Point(149, 99))},
        {"wider", Size(100, 25), Rect(Point(0, 25), Point(199, 74))},
        {"same ratio", Size(20, 10), Rect(0, 0, 200, 100)},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const UIWidgetPtr widget = make();
        widget->setRect(Rect(Point(10, 10), row.widget));
        widget->setImageSource("/images/wide.png");
        // A clip that would show a single pixel, set to prove that the fixed ratio replaces it.
        widget->setImageClip(Rect(0, 0, 1, 1));
        widget->setImageFixedRatio(true);
        CoordsBuffer expected;
        expected.addRect(Rect(Point(10, 10), row.widget), row.crop);
        EXPECT_EQ(drawnImage(widget), expected.getVertices());
    }
}

TEST_F(WidgetImageTest, theImageRectPlacesAndClipsWhatIsDrawn)
{
    const UIWidgetPtr widget = make();
    widget->setRect(Rect(100, 100, 60, 60));
    widget->setImageSource("/images/square.png");
    applyStyle(widget, "  image-rect: 0 0 50 50\n  image-offset-x: 10\n  image-clip: 2 2 8 8\n  image-color: #ff0000\n");
    // The x offset moves the left edge from 0 to 10 while the right edge stays at 49, so the image
    // becomes 40 wide.
    EXPECT_EQ(widget->getImageRect(), Rect(Point(10, 0), Point(49, 49)));
    CoordsBuffer expected;
    // The image rect is relative to the widget at (100, 100), so it is drawn from (110, 100) to
    // (149, 149). The 8 x 8 clip is stretched over it as one quad.
    expected.addRect(Rect(Point(110, 100), Point(149, 149)), Rect(2, 2, 8, 8));
    EXPECT_EQ(drawnImage(widget), expected.getVertices());
    // Reads the draw left in the recorder by the drawnImage call above.
    EXPECT_EQ(recorder.coordsDraws()[0].color, Color(255, 0, 0));
}

}
