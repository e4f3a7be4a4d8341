/*
 * Maps cursor names to window cursor ids and keeps a stack of the ids asked for. Loading fills the
 * map through addLoadedCursor(); a push looks the name up, shows the cursor and stacks its id; a
 * pop removes one entry and shows what is then on top. The stack holds ids, not names, so an entry
 * keeps the cursor it was pushed with even if the name is loaded again.
 */
#include "mouse.h"

#include "windowimages.h"

#include <framework/core/logger.h>
#include <framework/core/path.h>
#include <framework/resources/resourcemanager.h>
#include <framework/resources/zbmldocument.h>
#include <framework/window/platformwindow.h>

#include <algorithm>

void Mouse::terminate()
{
    m_cursors.clear();
    m_cursorStack.clear();
}

void Mouse::loadCursors(const std::string& file)
{
    // Resolved first, so that a document in the script's own folder, named
    // without one, still gives its images a folder to be relative to.
    const std::string path = g_resources.resolvePath(g_resources.guessFilePath(file, "zbml"));
    const ZBMLDocumentPtr document = ZBMLDocument::parseFile(path, {});
    WindowImages images(m_window);
    std::unordered_map<std::string, ImagePtr> decoded;
    int entries = 0;
    for (const ZBMLNodePtr& cursor : document->at("Cursors")->children()) {
        if (++entries > kMaxCursorsPerDocument) {
            g_logger.error(
                "unable to load cursor {}: {} holds more than the {} cursors a document may", cursor->tag(), path, kMaxCursorsPerDocument);
            // Goes on rather than stopping, so that each refused entry gets its own log line: of
            // 130 entries, the last two are logged.
            continue;
        }
        const Point hotSpot = cursor->at("hot-spot")->value<Point>();
        const std::string imageFile = stdext::resolvePath(cursor->at("image")->value<std::string>(), path);
        // An empty entry goes in before decoding, so a file that failed is not tried again either;
        // each cursor naming it gets -1 and its own error.
        auto [image, isNew] = decoded.try_emplace(imageFile);
        if (isNew)
            image->second = images.loadCursorImage(imageFile);
        addLoadedCursor(std::string(cursor->tag()), image->second ? images.createMouseCursor(image->second, hotSpot) : -1);
    }
    if (const auto found = m_cursors.find(std::string(kDefaultCursor)); found != m_cursors.end())
        m_window.setMouseCursor(found->second);
}

void Mouse::addCursor(const std::string& name, const std::string& file, const Point& hotSpot)
{
    addLoadedCursor(name, WindowImages(m_window).loadMouseCursor(file, hotSpot));
}

void Mouse::addLoadedCursor(const std::string& name, int cursorId)
{
    if (cursorId < 0) {
        g_logger.error("unable to load cursor {}", name);
        return;
    }
    m_cursors[name] = cursorId;
}

bool Mouse::pushCursor(const std::string& name)
{
    const int cursorId = getCursorId(name);
    if (cursorId < 0)
        return false;
    m_window.setMouseCursor(cursorId);
    m_cursorStack.push_back(cursorId);
    return true;
}

void Mouse::popCursor(const std::string& name)
{
    if (m_cursorStack.empty())
        return;
    const int cursorId = name.empty() ? -1 : getCursorId(name);
    if (cursorId < 0) {
        m_cursorStack.pop_back();
    } else {
        const auto topmost = std::find(m_cursorStack.rbegin(), m_cursorStack.rend(), cursorId);
        if (topmost == m_cursorStack.rend())
            return;
        // The base() of a reverse iterator lies one past its element, hence the step before it.
        // With the stack 5, 7, 5, 9 and cursor 5, the entry at index 2 goes and 9 stays on top.
        m_cursorStack.erase(std::next(topmost).base());
    }
    showTopCursor();
}

void Mouse::showTopCursor()
{
    if (!m_cursorStack.empty()) {
        m_window.setMouseCursor(m_cursorStack.back());
        return;
    }
    const int defaultId = getCursorId(std::string(kDefaultCursor));
    if (defaultId >= 0)
        m_window.setMouseCursor(defaultId);
    else
        m_window.restoreMouseCursor();
}

int Mouse::getCursorId(const std::string& name) const
{
    const auto found = m_cursors.find(name);
    return found == m_cursors.end() ? -1 : found->second;
}

bool Mouse::isPressed(Fw::MouseButton button) const
{
    return m_window.isMouseButtonPressed(button);
}
