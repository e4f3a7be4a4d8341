// The one-feature documents of pages/ loaded through g_html with their style
// sheets: where their boxes end up once the deferred HTML pass has drained,
// against the hand-computed table in htmlpagegeometry.h, and for the
// documents with backgrounds, the drawn frame's quads at those rects.

#include "htmlpagegeometry.h"

#include <framework/events/eventdispatcher.h>
#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/text/fontmanager.h>
#include <framework/html/htmldocument.h>
#include <framework/html/htmlmanager.h>
#include <framework/resources/zbmldocument.h>
#include <framework/ui/html/htmlrefreshqueue.h>
#include <framework/ui/layouts/uianchorlayout.h>
#include <framework/ui/uimanager.h>

#include <support/buildpaths.h>
#include <support/filecontents.h>
#include <support/poolframe.h>
#include <support/syntheticfont.h>
#include <support/vfsfixture.h>
#include <support/widgetfixture.h>

#include <algorithm>
#include <filesystem>
#include <map>

namespace {

// Loads page documents into a real widget tree and checks the resulting widget rects and drawn
// quads. load() puts a document under a fresh host of fixed size and pumps the dispatcher until
// the refresh queue is idle, and find() then turns a selector into the widget of the matching
// node. The id from load() links these steps, and each loop destroys the document and its widgets
// before loading the next. The fixture works on global managers, so what SetUp() sets there,
// TearDown() has to take back.
class HtmlPageGeometryTest : public WidgetLuaTest, public VfsFixture
{
protected:
    void SetUp() override
    {
        WidgetLuaTest::SetUp();
        mountWorkAndWriteDirs();
        // Both defaults point at the fixture's own font before any widget exists, so text sizes do
        // not depend on an installed font.
        g_fonts.setDefaultWidgetFont(m_font);
        g_fonts.setDefaultFont(m_font);
        g_ui.createRoot();
        g_ui.importStyles(ZBMLDocument::parseString("UIHTML < UIWidget\n", "stubs.zbui", {}));
        const std::filesystem::path pages = std::filesystem::path(sourceDirectory()) / "tests/framework/html/pages";
        // The iterator does not descend, so pages and their sheets must lie directly in pages/.
        for (const auto& entry : std::filesystem::directory_iterator(pages))
            writeReal("work/modules/pages/" + entry.path().filename().string(), readFileContents(entry.path()));
    }
    void TearDown() override
    {
        g_html.terminate();
        g_ui.terminate();
        // Runs what is still posted after both managers have shut down, before the base fixture
        // goes.
        drain();
        WidgetLuaTest::TearDown();
        g_fonts.setDefaultWidgetFont(nullptr);
        g_fonts.setDefaultFont(nullptr);
    }

    // The document under a fresh host, its deferred passes run.
    uint32_t load(std::string_view document)
    {
        const UIWidgetPtr host = widgets.make("host", g_ui.getRootWidget());
        host->setLayout(UIAnchorLayout::create(host));
        host->setRect(Rect(0, 0, htmlpagegeometry::kHostWidth, htmlpagegeometry::kHostHeight));
        const uint32_t id = g_html.load("pages", std::string(document), host);
        drain();
        return id;
    }
    static UIWidgetPtr find(uint32_t id, std::string_view selector)
    {
        const html::HtmlDocument* document = g_html.getDocument(id);
        const HtmlNodePtr node = document ? document->root->querySelector(selector) : nullptr;
        return node ? node->getWidget() : nullptr;
    }
    static void drain()
    {
        // The bound of 32 rounds turns a pass that keeps reposting itself into a failed comparison
        // instead of a hang.
        for (int round = 0; round < 32 && (g_htmlRefreshQueue.isPassPosted() || g_htmlRefreshQueue.size() > 0); ++round)
            g_dispatcher.poll();
        g_dispatcher.poll();
    }

    std::shared_ptr<BitmapFont> m_font = makeSyntheticFont({6, 10});
};

Rect expectedRectOf(const htmlpagegeometry::ExpectedRect& row)
{
    return Rect(row.x, row.y, row.width, row.height);
}

} // namespace

TEST_F(HtmlPageGeometryTest, everyBoxLiesWhereTheRulesOfItsSheetPutIt)
{
    for (const std::string_view document : htmlpagegeometry::kDocuments) {
        SCOPED_TRACE(document);
        const uint32_t id = load(document);
        ASSERT_NE(id, 0u);
        for (const htmlpagegeometry::ExpectedRect& row : htmlpagegeometry::kExpectedRects) {
            // The table holds the rows of all documents together, so the others are skipped here.
            if (row.document != document)
                continue;
            const UIWidgetPtr widget = find(id, row.selector);
            ASSERT_NE(widget, nullptr) << row.selector;
            EXPECT_EQ(widget->getRect(), expectedRectOf(row)) << row.selector;
        }
        g_html.destroy(id);
        widgets.destroyAll();
    }
}

TEST_F(HtmlPageGeometryTest, eachBackgroundIsDrawnOverItsBoxRect)
{
    g_drawPool.init();
    // Grouped so that a document is loaded and drawn once, however many fills it has.
    std::map<std::string_view, std::vector<htmlpagegeometry::ExpectedFill>> byDocument;
    for (const htmlpagegeometry::ExpectedFill& fill : htmlpagegeometry::kExpectedFills)
        byDocument[fill.document].push_back(fill);
    for (const auto& [document, fills] : byDocument) {
        SCOPED_TRACE(document);
        const uint32_t id = load(document);
        const std::vector<PoolFrameRect> frame =
            recordPoolFrame([&] { g_ui.getRootWidget()->draw(Rect(0, 0, 800, 600), DrawPoolType::ForegroundUI); });
        for (const htmlpagegeometry::ExpectedFill& fill : fills) {
            // A fill carries no rect of its own; it borrows the one listed under the same document
            // and selector, and fails without such a row.
            const auto row = std::find_if(std::begin(htmlpagegeometry::kExpectedRects), std::end(htmlpagegeometry::kExpectedRects),
                [&](const auto& r) { return r.document == fill.document && r.selector == fill.selector; });
            ASSERT_NE(row, std::end(htmlpagegeometry::kExpectedRects));
            // The colour is packed as 0xRRGGBB: 0x102030 splits into 16, 32 and 48.
            const Color colour(
                static_cast<int>(fill.colour >> 16), static_cast<int>((fill.colour >> 8) & 0xff), static_cast<int>(fill.colour & 0xff));
            // Comparing with a list of one also fails on a second quad of that colour, so a colour
            // must be unique within its document.
            EXPECT_EQ(rectsOfColor(frame, colour), std::vector<Rect>{expectedRectOf(*row)}) << fill.selector;
        }
        g_html.destroy(id);
        widgets.destroyAll();
    }
    g_drawPool.terminate();
}
