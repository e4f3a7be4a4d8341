// How the graphical application hands the window's input to the interface:
// at once before the main loop runs, through the logic thread's dispatcher
// after, with the mouse moves between two polls folded into one.

#include <framework/app/graphicalapplication.h>
#include <framework/app/mousemovecoalescer.h>
#include <framework/events/eventdispatcher.h>
#include <framework/ui/userinterface.h>

#include <support/inputrecorder.h>

#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>

namespace {

InputEvent mouseMove(const Point& position, const Point& delta)
{
    InputEvent event;
    // The type is set before the other fields, so nothing reset() does can undo them.
    event.reset(Fw::MouseMoveInputEvent);
    event.mousePos = position;
    event.mouseMoved = delta;
    return event;
}

InputEvent mousePress(const Point& position)
{
    InputEvent event;
    event.reset(Fw::MousePressInputEvent);
    event.mouseButton = Fw::MouseLeftButton;
    event.mousePos = position;
    return event;
}

// An interface that records what reaches it, and whether the application
// said it was handling input meanwhile.
class RecordingInterface : public UserInterface
{
public:
    explicit RecordingInterface(const GraphicalApplication& application) : m_application(application) {}

    void inputEvent(const InputEvent& event) override
    {
        // Recorded before the throw below, so an event whose handler fails still shows up in both
        // lists.
        recorder.callback()(event);
        // Sampled from inside the handler, as the tests expect the flag to be down again once
        // handleInputEvent() returns.
        seenOnInputEvent.push_back(m_application.isOnInputEvent());
        if (throwing)
            throw std::runtime_error("handler failed");
    }

    InputRecorder recorder;
    // Grows in step with the recorder: one entry for each event that arrived.
    std::vector<bool> seenOnInputEvent;
    bool throwing = false;

private:
    const GraphicalApplication& m_application;
};

// Makes setRunning() public, so a test can switch between direct and queued delivery without
// running the main loop.
class InputTestApplication : public GraphicalApplication
{
public:
    using Application::setRunning;
};

class ApplicationInput : public testing::Test
{
protected:
    void SetUp() override
    {
        // SetUp() runs before every test, but g_dispatcher is shared by the whole process and is
        // initialised just once.
        static std::once_flag ready;
        std::call_once(ready, [] { g_dispatcher.init(); });
        application.setUserInterface(&ui);
    }

    // Declared before ui, which takes a reference to it when built and is destroyed first.
    InputTestApplication application;
    RecordingInterface ui{application};
};

TEST(MouseMoveCoalescer, foldsMovesIntoTheLastPositionWithTheirDeltasAdded)
{
    MouseMoveCoalescer moves;
    EXPECT_FALSE(moves.isPending());
    EXPECT_FALSE(moves.take());

    moves.add(mouseMove({10, 10}, {1, 0}));
    moves.add(mouseMove({15, 12}, {5, 2}));
    EXPECT_TRUE(moves.isPending());

    const std::optional<InputEvent> folded = moves.take();
    ASSERT_TRUE(folded);
    // The position is the last move's and the deltas are summed: 1 + 5 = 6 and 0 + 2 = 2.
    EXPECT_EQ(describeInputEvent(*folded), "move 15,12 by 6,2");
    // take() also empties the coalescer, so the same move can't be handed out twice.
    EXPECT_FALSE(moves.isPending());
    EXPECT_FALSE(moves.take());
}

TEST_F(ApplicationInput, beforeTheMainLoopRunsInputReachesTheInterfaceAtOnce)
{
    // setRunning() was not called, so the events arrive within these calls and no poll is needed.
    application.handleInputEvent(mouseMove({3, 4}, {3, 4}));
    application.handleInputEvent(mousePress({3, 4}));

    EXPECT_EQ(ui.recorder.descriptions, (std::vector<std::string>{"move 3,4 by 3,4", "mouse press 1"}));
    EXPECT_EQ(ui.seenOnInputEvent, (std::vector<bool>{true, true}));
    EXPECT_FALSE(application.isOnInputEvent());
}

TEST_F(ApplicationInput, whileRunningMovesAreFoldedAndAClickComesAfterThem)
{
    // From here on events are queued. This one thread plays both parts: it hands in the input and
    // later polls as the logic thread would.
    application.setRunning(true);
    application.handleInputEvent(mouseMove({10, 10}, {1, 0}));
    application.handleInputEvent(mouseMove({15, 12}, {5, 2}));
    application.handleInputEvent(mousePress({15, 12}));
    // Nothing reaches the interface before the logic thread polls.
    EXPECT_TRUE(ui.recorder.descriptions.empty());

    g_dispatcher.poll();
    // Three events went in and two come out. The folded move goes first, so the interface knows
    // the pointer's place before it handles the click there.
    EXPECT_EQ(ui.recorder.descriptions, (std::vector<std::string>{"move 15,12 by 6,2", "mouse press 1"}));
    EXPECT_EQ(ui.seenOnInputEvent, (std::vector<bool>{true, true}));
    application.setRunning(false);
}

TEST_F(ApplicationInput, aMoveIsDeliveredOnceHoweverManyDeliveriesWereQueued)
{
    application.setRunning(true);
    application.handleInputEvent(mouseMove({7, 8}, {1, 1}));
    // Two key events queue two deliveries of the pending move.
    InputEvent key;
    key.reset(Fw::KeyDownInputEvent);
    key.keyCode = Fw::KeyA;
    application.handleInputEvent(key);
    application.handleInputEvent(key);

    g_dispatcher.poll();
    // The first delivery takes the pending move and the second finds nothing left to take, so the
    // move shows up once while both key events arrive. 65 is the code of Fw::KeyA.
    EXPECT_EQ(ui.recorder.descriptions, (std::vector<std::string>{"move 7,8 by 1,1", "down 65", "down 65"}));
    application.setRunning(false);
}

TEST_F(ApplicationInput, aHandlerThatThrowsLeavesTheApplicationNoLongerHandlingInput)
{
    ui.throwing = true;
    // The application is not running, so the handler is called directly and its exception comes
    // out of handleInputEvent() to the caller.
    EXPECT_THROW(application.handleInputEvent(mousePress({1, 1})), std::runtime_error);
    EXPECT_EQ(ui.seenOnInputEvent, (std::vector<bool>{true}));
    // The flag has to be cleared on the way out of an exception too; clearing it only after a
    // normal return would leave it set here.
    EXPECT_FALSE(application.isOnInputEvent());
}

} // namespace
