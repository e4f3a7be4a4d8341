#pragma once

#include <client/things/declarations.h>
#include <framework/core/position.h>

#include <cstddef>
#include <functional>
#include <unordered_set>
#include <vector>

// The texts floating over map positions: speech bubbles (static texts) and
// rising numbers (animated texts). A new bubble of a speaker who already
// talks there in the same mode becomes another of its messages; a new
// number merges into a recent one of its colour or stacks beside the
// recent others, 22 pixels apart with the newest at 0. The server chooses
// how many numbers come, and each new one walks the list: a square keeps
// at most kMaxAnimatedTextsAt numbers and the map kMaxAnimatedTexts, the
// oldest leaving first for a new one. Play stays far below both: a square
// gets a few numbers a second, each living a second.
//
// Threads: the lists live on the thread that drains the foreground-map
// dispatcher (the task recording the foreground-map pool): every change
// below is posted there, and the lists are read there only.
class MapTexts
{
public:
    static constexpr size_t kMaxAnimatedTextsAt = 32;
    static constexpr size_t kMaxAnimatedTexts = 1024;

    // Nothing while the application draws no texts.
    void addStaticText(const StaticTextPtr& text, const Position& position);
    void addAnimatedText(const AnimatedTextPtr& text, const Position& position);
    // Empties both lists.
    void cleanTexts();
    // Drops the bubbles without a message mode at the position (a cleaned tile).
    void cleanTile(const Position& position);
    // While held (the logic thread's), the drops of cleanTile gather into
    // one, posted when the last hold is let go: a map description cleans
    // thousands of tiles.
    void holdTileCleans() { ++m_tileCleanHolds; }
    void releaseTileCleans();
    // Drops the bubbles without a message mode at positions no longer aware.
    void removeUnaware(std::function<bool(const Position&)> isAware);

    // The foreground-map thread: the texts' own expiry.
    bool removeStaticText(const StaticTextPtr& text);
    bool removeAnimatedText(const AnimatedTextPtr& text);
    const std::vector<StaticTextPtr>& getStaticTexts() const { return m_staticTexts; }
    const std::vector<AnimatedTextPtr>& getAnimatedTexts() const { return m_animatedTexts; }

private:
    void joinStaticText(const StaticTextPtr& text, const Position& position);
    void joinAnimatedText(const AnimatedTextPtr& text, const Position& position);
    void makeRoomForAnimatedText(const Position& position, size_t atPosition, std::vector<AnimatedTextPtr>& stacked);
    void cleanTiles(std::unordered_set<Position> positions);

    std::vector<StaticTextPtr> m_staticTexts;
    std::vector<AnimatedTextPtr> m_animatedTexts;
    int m_tileCleanHolds = 0;
    std::unordered_set<Position> m_heldTileCleans;
};
