/*
 * Records cursor requests: creating returns the new entry's index, showing ignores ids outside the
 * list, and restoring clears both custom and system cursor.
 */
#include "fakewindow.h"

int FakeWindow::createMouseCursor(const std::vector<CursorFrame>& frames, const Point& hotSpot)
{
    createdCursors.push_back({frames, hotSpot});
    return static_cast<int>(createdCursors.size()) - 1;
}

void FakeWindow::setMouseCursor(int cursorId)
{
    if (cursorId >= 0 && cursorId < static_cast<int>(createdCursors.size()))
        shownCursor = cursorId;
}

void FakeWindow::restoreMouseCursor()
{
    shownCursor = -1;
    systemCursor.clear();
}
