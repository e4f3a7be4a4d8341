/*
 * Checks how Mouse turns cursor documents into numbered cursors and how its stack of pushed names
 * decides which one is shown. The tests write images and markup to a temporary file tree, load
 * them through a Mouse bound to a FakeWindow, and read back the ids, the log and what the window
 * was told to create and show. An id of -1 stands for an unknown name on the Mouse side and for
 * the window's own arrow in shownCursor.
 */
#include <framework/ui/mouse.h>
#include <framework/resources/zbmlexception.h>

#include <support/fakewindow.h>
#include <support/logcapture.h>
#include <support/pngbuilder.h>
#include <support/vfsfixture.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Holds a fresh window and mouse for each test, along with three small cursor images in the folder
// that the tests address as "/cursors/".
class MouseTest : public testing::Test, public VfsFixture
{
protected:
    void SetUp() override
    {
        // One opaque pixel is enough, as these tests never look at the picture itself.
        const Bytes image = PngBuilder::rgbaImage(1, 1, std::vector<uint8_t>{1, 2, 3, 255});
        for (const char* name : {"arrow", "text", "hand"})
            writeReal(std::string("work/cursors/") + name + ".png", std::string(image.begin(), image.end()));
    }

    // Names the cursors of the files in "/cursors/", in this order.
    static void addCursors(Mouse& target, const std::vector<std::string>& names)
    {
        // There is no image called "default", so that name borrows the arrow's.
        for (const std::string& name : names)
            target.addCursor(name, "/cursors/" + (name == "default" ? std::string("arrow") : name) + ".png", {0, 0});
    }

    // The window must stay declared before the mouse, which is constructed from it; members are
    // destroyed in reverse, so the mouse also goes first.
    FakeWindow window;
    Mouse mouse{window};
};

// Ids count from 0 in document order. The relative "arrow.png" is looked up beside the document,
// and the document's own extension may be left out. Showing the default does not count as a
// change, because nothing was pushed.
TEST_F(MouseTest, aCursorDocumentNamesItsCursorsAndShowsTheDefault)
{
    writeReal("work/cursors/cursors.zbml",
        "Cursors\n"
        "  default\n"
        "    image: arrow.png\n"
        "    hot-spot: 1 2\n"
        "  text\n"
        "    image: /cursors/text.png\n"
        "    hot-spot: 3 4\n");
    mouse.loadCursors("/cursors/cursors");
    EXPECT_EQ(mouse.getCursorId("default"), 0);
    EXPECT_EQ(mouse.getCursorId("text"), 1);
    EXPECT_EQ(mouse.getCursorId("hand"), -1);
    // An assertion that ends the test, because the next lines index into the list.
    ASSERT_EQ(window.createdCursors.size(), 2u);
    EXPECT_EQ(window.createdCursors[0].hotSpot, Point(1, 2));
    EXPECT_EQ(window.createdCursors[1].hotSpot, Point(3, 4));
    EXPECT_EQ(window.shownCursor, 0);
    EXPECT_FALSE(mouse.isCursorChanged());
}

// The entry that fails uses up no id, so "hand" becomes 0 although it comes second.
TEST_F(MouseTest, aCursorThatDoesNotLoadIsLeftOutAndTheOthersLoad)
{
    writeReal("work/cursors.zbml",
        "Cursors\n"
        "  default\n"
        "    image: cursors/missing.png\n"
        "    hot-spot: 0 0\n"
        "  hand\n"
        "    image: cursors/hand.png\n"
        "    hot-spot: 0 0\n");
    const LogCapture log;
    mouse.loadCursors("cursors.zbml");
    EXPECT_TRUE(log.saw("ERROR: unable to load cursor image file /cursors/missing.png"));
    EXPECT_TRUE(log.saw("ERROR: unable to load cursor default"));
    EXPECT_EQ(mouse.getCursorId("default"), -1);
    EXPECT_EQ(mouse.getCursorId("hand"), 0);
    EXPECT_EQ(window.shownCursor, -1) << "no default, nothing shown";
}

// The first document has the wrong root tag. In the second, "hand" lacks its hot-spot, which
// throws after "text" has been added; that cursor stays, as nothing is rolled back.
TEST_F(MouseTest, markupErrorsEndTheLoadWithTheCursorsBeforeThemLoaded)
{
    writeReal("work/none.zbml", "Pointers\n  default\n    image: cursors/arrow.png\n    hot-spot: 0 0\n");
    EXPECT_THROW(mouse.loadCursors("/none"), ZBMLException);

    writeReal("work/broken.zbml",
        "Cursors\n"
        "  text\n"
        "    image: cursors/text.png\n"
        "    hot-spot: 0 0\n"
        "  hand\n"
        "    image: cursors/hand.png\n");
    EXPECT_THROW(mouse.loadCursors("/broken"), ZBMLException);
    EXPECT_EQ(mouse.getCursorId("text"), 0);
    EXPECT_EQ(mouse.getCursorId("hand"), -1);
}

// A document naming one 4096 x 4096 image forty times kept the logic
// thread decoding for minutes: each file is decoded once now, and an image
// beyond the largest cursor is refused entry by entry.
TEST_F(MouseTest, aDocumentNamingOneLargeImageManyTimesDecodesItOnceAndRefusesEachEntry)
{
    // Four times the 256 px a side that a cursor may have.
    constexpr uint32_t kSide = 1024;
    const Bytes large = PngBuilder::rgbaImage(kSide, kSide, std::vector<uint8_t>(kSide * kSide * 4, 255));
    writeReal("work/cursors/large.png", std::string(large.begin(), large.end()));
    std::string document = "Cursors\n";
    // Each round adds a "c" entry with the oversized image and an "m" entry with a missing one, so
    // both kinds of failure repeat 40 times.
    for (int i = 0; i < 40; ++i)
        document += "  c" + std::to_string(i) + "\n    image: large.png\n    hot-spot: 0 0\n" + "  m" + std::to_string(i) +
            "\n    image: missing.png\n    hot-spot: 0 0\n";
    writeReal("work/cursors/large.zbml", document);

    const LogCapture log;
    mouse.loadCursors("/cursors/large");
    EXPECT_TRUE(window.createdCursors.empty());
    EXPECT_EQ(mouse.getCursorId("c39"), -1);
    int refusedForSize = 0;
    int unreadable = 0;
    // Each comparison adds 0 or 1. The size message comes once for each of the 40 entries, while
    // the missing file is reported once for the whole load, though its entries still fail one by
    // one, down to m39.
    for (const std::string& line : log.lines()) {
        refusedForSize += line == "ERROR: the cursor image is 1024x1024 pixels, more than 256 a side";
        unreadable += line.starts_with("ERROR: unable to load cursor image file /cursors/missing.png");
    }
    EXPECT_EQ(refusedForSize, 40);
    EXPECT_EQ(unreadable, 1) << "a file is read once a load";
    EXPECT_TRUE(log.saw("ERROR: unable to load cursor m39"));
}

// Two entries more than the limit of 128: c0 to c127 get the ids 0 to 127, and c128 and c129 are
// refused without ending the load.
TEST_F(MouseTest, entriesBeyondTheCursorsADocumentMayHoldAreRefusedOneByOne)
{
    std::string document = "Cursors\n";
    for (int i = 0; i < Mouse::kMaxCursorsPerDocument + 2; ++i)
        document += "  c" + std::to_string(i) + "\n    image: arrow.png\n    hot-spot: 0 0\n";
    writeReal("work/cursors/many.zbml", document);

    const LogCapture log;
    mouse.loadCursors("/cursors/many");
    EXPECT_EQ(window.createdCursors.size(), size_t{Mouse::kMaxCursorsPerDocument});
    EXPECT_EQ(mouse.getCursorId("c127"), 127);
    EXPECT_EQ(mouse.getCursorId("c128"), -1);
    // Comparing the whole log also proves that the accepted entries reported nothing.
    EXPECT_EQ(log.lines(),
        (std::vector<std::string>{
            "ERROR: unable to load cursor c128: /cursors/many.zbml holds more than the 128 cursors a document may",
            "ERROR: unable to load cursor c129: /cursors/many.zbml holds more than the 128 cursors a document may",
        }));
}

TEST_F(MouseTest, pushesAndPopsFollowTheStack)
{
    struct Case
    {
        const char* name;
        bool withDefault;
        std::vector<std::string> pushes;
        std::vector<std::string> pops;
        // The stack afterwards, bottom first, and the cursor shown.
        std::vector<std::string> stack;
        std::string shown;
    };
    // In the first case the stack is text, hand, text; popping "text" takes the upper one, so
    // "hand" is on top and shown. A known name that is not on the stack leaves it alone, while an
    // empty or unknown name removes the top entry.
    const Case cases[] = {
        {"the topmost entry of a name goes", false, {"text", "hand", "text"}, {"text"}, {"text", "hand"}, "hand"},
        {"an empty name pops the top", false, {"text", "hand"}, {""}, {"text"}, "text"},
        {"a name not on the stack changes nothing", true, {"text"}, {"hand"}, {"text"}, "text"},
        {"an unknown name pops the top", false, {"text", "hand"}, {"wait"}, {"text"}, "text"},
        {"an emptied stack shows the default", true, {"text"}, {"text"}, {}, "default"},
        {"without a default the arrow", false, {"hand"}, {""}, {}, "arrow"},
        {"popping an empty stack does nothing", false, {}, {"", "text"}, {}, "arrow"},
        {"an unknown push changes nothing", false, {"text", "wait"}, {}, {"text"}, "text"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // A window and mouse for each case, so no cursor or stack entry carries over from the one
        // before.
        FakeWindow rowWindow;
        Mouse rowMouse(rowWindow);
        addCursors(
            rowMouse, row.withDefault ? std::vector<std::string>{"default", "text", "hand"} : std::vector<std::string>{"text", "hand"});
        // The window's own arrow, until a push.
        rowWindow.restoreMouseCursor();
        // "wait" is the one name in the table that is never added, so pushing it must fail.
        for (const std::string& name : row.pushes)
            EXPECT_EQ(rowMouse.pushCursor(name), name != "wait");
        for (const std::string& name : row.pops)
            rowMouse.popCursor(name);

        EXPECT_EQ(rowMouse.isCursorChanged(), !row.stack.empty());
        // The arrow has no id in the mouse; the window reports it as -1.
        const int shown = row.shown == "arrow" ? -1 : rowMouse.getCursorId(row.shown);
        EXPECT_EQ(rowWindow.shownCursor, shown);
        // What remains on the stack comes off in reverse order.
        for (auto name = row.stack.rbegin(); name != row.stack.rend(); ++name) {
            EXPECT_EQ(rowWindow.shownCursor, rowMouse.getCursorId(*name));
            // Draining the stack checks its hidden order: before each pop the window must show the
            // entry expected on top.
            rowMouse.popCursor("");
        }
        EXPECT_FALSE(rowMouse.isCursorChanged());
    }
}

// The last push fails because its name is gone along with the cursors, so a terminated mouse needs
// them added again.
TEST_F(MouseTest, terminatingForgetsTheNamesAndTheStack)
{
    addCursors(mouse, {"text"});
    ASSERT_TRUE(mouse.pushCursor("text"));
    mouse.terminate();
    EXPECT_EQ(mouse.getCursorId("text"), -1);
    EXPECT_FALSE(mouse.isCursorChanged());
    EXPECT_FALSE(mouse.pushCursor("text"));
}

// MouseNoButton asks whether some button is down: false at first, true once the right one is
// pressed. The press is fed to the window's input, not to the mouse, which shows where the state
// is read from.
TEST_F(MouseTest, buttonsAreTheWindowsAndTheNativeCursorFlagIsKept)
{
    EXPECT_FALSE(mouse.isPressed(Fw::MouseNoButton));
    window.input().mouseButtonPressed(Fw::MouseRightButton);
    EXPECT_TRUE(mouse.isPressed(Fw::MouseNoButton));
    EXPECT_TRUE(mouse.isPressed(Fw::MouseRightButton));
    EXPECT_FALSE(mouse.isPressed(Fw::MouseLeftButton));

    EXPECT_FALSE(mouse.isUsingNativeCursor());
    mouse.setUseNativeCursor(true);
    EXPECT_TRUE(mouse.isUsingNativeCursor());
}

}
