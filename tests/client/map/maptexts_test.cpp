// The map's text lists: bubbles joining a speaker's bubble, numbers merging
// and stacking, the prunes, all run on the foreground-map dispatcher,
// drained here by hand.

#include <client/map/maptexts.h>

#include <client/things/animatedtext.h>
#include <client/things/statictext.h>
#include <client/things/thingstest.h>
#include <framework/app/graphicalapplication.h>

#include <support/syntheticfont.h>

#include <gtest/gtest.h>

namespace maptextstest {
namespace {

// Drives a MapTexts on a clock set by hand. Adds, cleans and prunes take effect when
// g_foregroundMapDispatcher is polled, so a test queues work, polls, and then reads the animated
// or static list. Number tests go through addNumber, which polls after each text; bubble tests
// queue several speech() texts and poll once. The display settings and the dispatcher are global,
// so TearDown has to put both back in order for the next test.
class MapTextsTest : public thingstest::ThingsTest
{
protected:
    void SetUp() override
    {
        ThingsTest::SetUp();
        g_app.getDisplaySettings().optimize(false);
    }

    void TearDown() override
    {
        // These settings live in g_app and outlast the fixture; one test switches texts off and
        // would otherwise leave them off for later ones.
        g_app.getDisplaySettings().optimize(true);
        g_app.getDisplaySettings().setDrawTexts(true);
        m_texts.cleanTexts();
        // cleanTexts() only takes effect here. Polling now also keeps queued work from outliving
        // m_texts, which is a member of this fixture.
        g_foregroundMapDispatcher.poll();
        ThingsTest::TearDown();
    }

    // The clock is set before the text is made and added, so the text's age counts from now. The
    // poll puts it in the list at once, which lets the next call merge with it or stack on it.
    void addNumber(const char* text, int color, int64_t now, const Position& position = kSquare)
    {
        setNow(now);
        m_texts.addAnimatedText(std::make_shared<AnimatedText>(text, color), position);
        g_foregroundMapDispatcher.poll();
    }

    static StaticTextPtr speech(const char* speaker, uint8_t mode, const char* message)
    {
        // A mode other than 0 marks the text as a spoken bubble. A StaticText filled with
        // setText() instead reports mode 0, and the tile clean treats the two differently.
        auto text = std::make_shared<StaticText>();
        text->setBitmapFont(makeSyntheticFont());
        text->addMessage(speaker, mode, message);
        return text;
    }

    // The offsets come in list order, oldest text first, so the last value belongs to the newest
    // one.
    std::vector<float> targetsX() const
    {
        std::vector<float> targets;
        for (const AnimatedTextPtr& text : m_texts.getAnimatedTexts())
            targets.push_back(text->getTargetOffset().x);
        return targets;
    }

    static constexpr Position kSquare{100, 100, 7};
    MapTexts m_texts;
};

TEST_F(MapTextsTest, RecentNumbersAtASquareMergeOrStackWithTheNewestAtZero)
{
    // Three colours within 0.7 s: the oldest furthest along.
    addNumber("10", 180, 1000);
    addNumber("20", 30, 1100);
    addNumber("30", 5, 1200);
    // Each new text of another colour pushes the earlier ones 22 further: "10" goes from 0 to 22
    // and then to 44, "20" from 0 to 22, and "30" stays at 0.
    EXPECT_EQ(targetsX(), (std::vector<float>{44.0f, 22.0f, 0.0f}));

    // The same colour as the newest merges into it; every text keeps its place.
    addNumber("5", 5, 1300);
    ASSERT_EQ(m_texts.getAnimatedTexts().size(), 3u);
    EXPECT_EQ(m_texts.getAnimatedTexts()[2]->getText(), "35");
    EXPECT_EQ(targetsX(), (std::vector<float>{44.0f, 22.0f, 0.0f}));
    // Merging is not confined to the newest text: colour 30 belongs to the middle one, so 20 + 5
    // gives "25" there and nothing moves.
    addNumber("5", 30, 1300);
    EXPECT_EQ(m_texts.getAnimatedTexts()[1]->getText(), "25");
    EXPECT_EQ(targetsX(), (std::vector<float>{44.0f, 22.0f, 0.0f}));

    // Another square stacks apart.
    addNumber("1", 86, 1300, Position(101, 100, 7));
    EXPECT_EQ(m_texts.getAnimatedTexts().back()->getTargetOffset().x, 0.0f);
}

TEST_F(MapTextsTest, ANumberOlderThanSevenTenthsOfTheDurationIsLeftAlone)
{
    addNumber("10", 180, 1000);
    // At 1800 the first text is 800 ms old, past 700 of its 1000 ms. The colours differ, so a
    // recent text would have been pushed to 22; this one stays at 0.
    addNumber("20", 30, 1800);
    EXPECT_EQ(targetsX(), (std::vector<float>{0.0f, 0.0f}));
    // At the end of its life it asks the map (here the recording world) to
    // let it go; the map's own routing is the map store's test.
    setNow(2000);
    g_foregroundMapDispatcher.poll();
    // At 2000 the first text is 1000 ms old and the second only 200, so there is one request. The
    // recording world merely notes it, which is why the text can still be found at index 0 of the
    // list.
    ASSERT_EQ(world.removedAnimatedTexts.size(), 1u);
    EXPECT_EQ(world.removedAnimatedTexts[0], m_texts.getAnimatedTexts()[0]);
}

// A server may send any number of texts: a square keeps its newest ones,
// stacked as ever, and the map its newest over all squares; a text that
// merges takes no room.
TEST_F(MapTextsTest, ASquareAndTheMapKeepTheirNewestTextsUpToTheirBounds)
{
    const size_t atMost = MapTexts::kMaxAnimatedTextsAt;
    const std::vector<AnimatedTextPtr>& texts = m_texts.getAnimatedTexts();
    // A weak pointer, so that the test itself does not keep the dropped text alive when it checks
    // for its release.
    std::weak_ptr<AnimatedText> first;
    for (size_t i = 0; i < atMost + 8; ++i) {
        // The last add is a number, because the later "5" of the same colour needs one to merge
        // into. The "word" texts share a colour and a time as well, yet they stack.
        addNumber(i == atMost + 7 ? "10" : "word", 180, 1000);
        if (i == 0)
            first = texts.front();
    }
    ASSERT_EQ(texts.size(), atMost);
    EXPECT_TRUE(first.expired()) << "let go of at once, not when its time is over";
    std::vector<float> stacked;
    for (size_t i = 0; i < atMost; ++i)
        stacked.push_back(static_cast<float>(22 * (atMost - 1 - i)));
    // With 22 per step the newest lies at 0 and the oldest at 22 * (atMost - 1). Nothing remains
    // of the eight dropped texts in these offsets.
    EXPECT_EQ(targetsX(), stacked);
    const AnimatedTextPtr newest = texts.back();
    const AnimatedTextPtr oldest = texts.front();
    // Same square, colour and time as the "10", so it becomes "15" and the full list loses
    // nothing.
    addNumber("5", 180, 1000);
    EXPECT_EQ(newest->getText(), "15");
    EXPECT_EQ(texts.front(), oldest) << "merged away, it makes no room";

    m_texts.cleanTexts();
    g_foregroundMapDispatcher.poll();
    const size_t mapMost = MapTexts::kMaxAnimatedTexts;
    // One text per square keeps the bound of a single square out of play. The five surplus texts
    // push out the oldest, at x 200 to 204, which leaves 205 at the front.
    for (size_t i = 0; i < mapMost + 5; ++i)
        addNumber("word", 180, 1000, Position(static_cast<uint16_t>(200 + i), 100, 7));
    ASSERT_EQ(texts.size(), mapMost);
    EXPECT_EQ(texts.front()->getPosition(), Position(205, 100, 7));
    EXPECT_EQ(texts.back()->getPosition(), Position(static_cast<uint16_t>(200 + mapMost + 4), 100, 7));
}

TEST_F(MapTextsTest, WithTextsOffNothingIsAddedEvenLater)
{
    g_app.getDisplaySettings().setDrawTexts(false);
    addNumber("10", 180, 1000);
    m_texts.addStaticText(speech("Anna", 1, "hello"), kSquare);
    g_foregroundMapDispatcher.poll();
    // Switching texts on and polling again shows that the earlier adds were dropped, not kept
    // waiting for the setting.
    g_app.getDisplaySettings().setDrawTexts(true);
    g_foregroundMapDispatcher.poll();
    EXPECT_TRUE(m_texts.getAnimatedTexts().empty());
    EXPECT_TRUE(m_texts.getStaticTexts().empty());
}

TEST_F(MapTextsTest, ASpeakersNewMessageJoinsTheBubbleAndTileCleansKeepBubblesWithAMode)
{
    m_texts.addStaticText(speech("Anna", 1, "hello"), kSquare);
    m_texts.addStaticText(speech("Anna", 1, "again"), kSquare);
    m_texts.addStaticText(speech("Bert", 1, "hi"), kSquare);
    // The same speaker on another square gets a bubble of her own: joining needs both the name and
    // the square to match. The five adds therefore give four texts.
    m_texts.addStaticText(speech("Anna", 1, "elsewhere"), Position(101, 100, 7));
    auto label = std::make_shared<StaticText>();
    label->setText("a sign");
    m_texts.addStaticText(label, kSquare);
    g_foregroundMapDispatcher.poll();

    const std::vector<StaticTextPtr>& texts = m_texts.getStaticTexts();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0]->getName(), "Anna");
    EXPECT_EQ(texts[0]->getMessageCount(), 2u);
    EXPECT_EQ(texts[1]->getName(), "Bert");
    EXPECT_EQ(texts[2]->getPosition(), Position(101, 100, 7));
    EXPECT_EQ(texts[3]->getMessageMode(), 0);

    // Of the three texts on this square only the label, with mode 0, goes; the bubbles of Anna and
    // Bert stay.
    m_texts.cleanTile(kSquare);
    g_foregroundMapDispatcher.poll();
    EXPECT_EQ(m_texts.getStaticTexts().size(), 3u);
    // The predicate is true for the square at x 100 and false for Anna's other bubble at x 101.
    // All three carry a mode, so none is pruned on either side.
    m_texts.removeUnaware([](const Position& position) { return position.x == 100; });
    g_foregroundMapDispatcher.poll();
    EXPECT_EQ(m_texts.getStaticTexts().size(), 3u);

    addNumber("10", 180, 1000);
    m_texts.cleanTexts();
    // The count is still 3 because the clean is queued; both lists empty only with the next poll.
    EXPECT_EQ(m_texts.getStaticTexts().size(), 3u);
    g_foregroundMapDispatcher.poll();
    EXPECT_TRUE(m_texts.getStaticTexts().empty());
    EXPECT_TRUE(m_texts.getAnimatedTexts().empty());
}

}
}
