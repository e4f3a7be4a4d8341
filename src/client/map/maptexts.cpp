/*
 * Keeps the two lists of map texts by posting each addition and cleaning to the foreground-map
 * dispatcher, where the join functions decide whether a text merges into one already shown or
 * enters its list. New texts go to the back, so both lists run from oldest to newest, and the
 * stacking and the limits on numbers rely on that order. Tile cleans can be held back and posted
 * as one event.
 */
#include "maptexts.h"

#include <client/things/animatedtext.h>
#include <client/things/statictext.h>
#include <framework/app/graphicalapplication.h>
#include <framework/events/eventdispatcher.h>
#include <framework/resources/gameconfig.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Texts younger than this share of the duration merge and stack.
constexpr double kStackWindow = 0.7;

// Finds the text by pointer, not by content, and keeps the order of the rest. False means it had
// already left, for instance through cleanTexts.
template<typename Text>
bool eraseText(std::vector<std::shared_ptr<Text>>& texts, const std::shared_ptr<Text>& text)
{
    const auto found = std::find(texts.begin(), texts.end(), text);
    if (found == texts.end())
        return false;
    texts.erase(found);
    return true;
}

// The newest text at 0 and each older one a step further along x.
void stack(const std::vector<AnimatedTextPtr>& texts)
{
    const size_t count = texts.size();
    for (size_t i = 0; i < count; ++i) {
        // With a spacing of 22, three texts get 44, 22 and 0 from oldest to newest. The cast
        // through int cuts the offset to whole pixels.
        const auto offset = static_cast<float>(static_cast<int>(AnimatedText::kStackSpacing * static_cast<float>(count - 1 - i)));
        texts[i]->setTargetOffset(PointF(offset, 0.0f));
    }
}

}

void MapTexts::addStaticText(const StaticTextPtr& text, const Position& position)
{
    if (!text || !g_app.getDisplaySettings().isDrawingTexts())
        return;
    // The event holds its own pointer and position, so the text lives until the event has run.
    g_foregroundMapDispatcher.addEventEx("Event", [this, text, position] { joinStaticText(text, position); });
}

void MapTexts::joinStaticText(const StaticTextPtr& text, const Position& position)
{
    for (const StaticTextPtr& shown : m_staticTexts) {
        // addMessage has the last word: when it refuses, the search goes on, and a text nobody
        // takes becomes a bubble of its own.
        if (shown->getPosition() == position && shown->addMessage(text->getName(), text->getMessageMode(), text->getNewestMessage()))
            return;
    }
    text->setPosition(position);
    m_staticTexts.push_back(text);
}

void MapTexts::addAnimatedText(const AnimatedTextPtr& text, const Position& position)
{
    if (!text || !g_app.getDisplaySettings().isDrawingTexts())
        return;
    g_foregroundMapDispatcher.addEventEx("Event", [this, text, position] { joinAnimatedText(text, position); });
}

void MapTexts::joinAnimatedText(const AnimatedTextPtr& text, const Position& position)
{
    // For a duration of 1000 the window is 700: a number that has run 700 or longer neither merges
    // nor stacks.
    const double window = kStackWindow * g_gameConfig.getAnimatedTextDuration();
    std::vector<AnimatedTextPtr> stacked;
    size_t atPosition = 0;
    for (const AnimatedTextPtr& shown : m_animatedTexts) {
        if (shown->getPosition() != position)
            continue;
        // Counted before the age is checked, since the limit of a square covers its older numbers
        // too.
        ++atPosition;
        if (static_cast<double>(shown->getTimer().ticksElapsed()) >= window)
            continue;
        // Merged away, nothing is added: every text keeps its place (restacking
        // the ones met before the merging text would move one onto another).
        if (shown->merge(text))
            return;
        stacked.push_back(shown);
    }
    // Room is made before the push, so neither limit is passed. The number that leaves is taken
    // out of stacked as well, or it would still claim an offset.
    makeRoomForAnimatedText(position, atPosition, stacked);
    m_animatedTexts.push_back(text);
    stacked.push_back(text);
    text->onAppear(position);
    // stacked already holds the new text, so 2 means at least one recent neighbour.
    if (stacked.size() >= 2)
        stack(stacked);
    else
        text->setTargetOffset(PointF(0.0f, 0.0f));
}

// The list runs oldest first, and so does the stack, which holds the
// position's recent texts: the one that leaves may lead it.
void MapTexts::makeRoomForAnimatedText(const Position& position, size_t atPosition, std::vector<AnimatedTextPtr>& stacked)
{
    auto oldest = m_animatedTexts.end();
    // The square's limit is looked at first; a number leaving the square also frees a place on the
    // map, so one removal is enough.
    if (atPosition >= kMaxAnimatedTextsAt)
        oldest = std::find_if(m_animatedTexts.begin(), m_animatedTexts.end(), [&](const AnimatedTextPtr& shown) { return shown->getPosition() == position; });
    else if (m_animatedTexts.size() >= kMaxAnimatedTexts)
        oldest = m_animatedTexts.begin();
    if (oldest == m_animatedTexts.end())
        return;
    // Must come before the erase below, which ends the iterator. Only the front can match, as both
    // run oldest first.
    if (!stacked.empty() && stacked.front() == *oldest)
        stacked.erase(stacked.begin());
    (*oldest)->onDisappear();
    m_animatedTexts.erase(oldest);
}

void MapTexts::cleanTexts()
{
    // Posted to the lists' home rather than cleared under its drawing.
    g_foregroundMapDispatcher.addEventEx("Event", [this] {
        m_staticTexts.clear();
        m_animatedTexts.clear();
    });
}

void MapTexts::cleanTile(const Position& position)
{
    // The set keeps a position once however often its tile is cleaned during the hold.
    if (m_tileCleanHolds > 0) {
        m_heldTileCleans.insert(position);
        return;
    }
    cleanTiles({position});
}

void MapTexts::releaseTileCleans()
{
    // Holds nest: only the release that brings the count to 0 posts, so each hold needs exactly
    // one release.
    if (--m_tileCleanHolds > 0 || m_heldTileCleans.empty())
        return;
    cleanTiles(std::exchange(m_heldTileCleans, {}));
}

void MapTexts::cleanTiles(std::unordered_set<Position> positions)
{
    g_foregroundMapDispatcher.addEventEx("Event", [this, positions = std::move(positions)] {
        std::erase_if(m_staticTexts, [&](const StaticTextPtr& text) { return text->getMessageMode() == 0 && positions.contains(text->getPosition()); });
    });
}

void MapTexts::removeUnaware(std::function<bool(const Position&)> isAware)
{
    // The test runs when the event is drained, so it has to own whatever it reads.
    g_foregroundMapDispatcher.addEventEx("Event", [this, isAware = std::move(isAware)] {
        std::erase_if(m_staticTexts, [&](const StaticTextPtr& text) { return text->getMessageMode() == 0 && !isAware(text->getPosition()); });
    });
}

bool MapTexts::removeStaticText(const StaticTextPtr& text)
{
    return eraseText(m_staticTexts, text);
}

bool MapTexts::removeAnimatedText(const AnimatedTextPtr& text)
{
    return eraseText(m_animatedTexts, text);
}
