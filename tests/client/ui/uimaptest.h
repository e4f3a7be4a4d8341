#pragma once

// What the tests of the map widget share: the map views' fixture (g_map with
// its default aware range around a centre, the draw pools, a window of
// their own for the mouse, the HUD scale and the cursors) and an interface
// root over that window, to which the widgets a test makes belong; they are
// destroyed when it ends.

#include <client/map/view/mapviewtest.h>

#include <client/ui/uimap.h>
#include <framework/core/inputevent.h>
#include <framework/events/eventdispatcher.h>
#include <framework/ui/uimanager.h>
#include <framework/window/platformwindow.h>

#include <memory>
#include <vector>

extern PlatformWindow& g_window;

namespace uimaptest {

using mapviewtest::kCentre;

// The widget rectangle whose map rectangle, inside the one-pixel frame,
// shows the visible 15 x 11 tiles at their size: (1, 1) to (480, 352).
inline constexpr Rect kFramedRect{0, 0, 482, 354};
inline constexpr Rect kFramedMapRect{1, 1, 480, 352};

class UIMapTest : public mapviewtest::MapViewTest
{
protected:
    void SetUp() override
    {
        MapViewTest::SetUp();
        g_ui.setWindow(window);
        g_ui.createRoot();
        root = g_ui.getRootWidget();
        root->setRect(Rect(0, 0, 800, 600));
    }

    void TearDown() override
    {
        for (const UIMapPtr& map : m_made) {
            if (!map->isDestroyed())
                map->destroy();
        }
        m_made.clear();
        g_ui.terminate();
        g_ui.setWindow(g_window);
        window.setDisplayDensity(1.0f);
        MapViewTest::TearDown();
    }

    // A widget under the root at the rectangle, its geometry settled, its
    // camera on the centre and its view placed once, as a frame does.
    UIMapPtr makeMap(const Rect& rect = kFramedRect)
    {
        auto map = std::make_shared<UIMap>(window, mouse);
        m_made.push_back(map);
        root->addChild(map);
        map->setRect(rect);
        g_dispatcher.poll();
        map->setCameraPosition(kCentre);
        map->updateVisibleTiles();
        return map;
    }

    // Lets go of a map it made: what else holds it decides when it dies.
    void forgetMap(const UIMapPtr& map) { std::erase(m_made, map); }

    // The pointer moved there, as the window reports it to the interface.
    void moveMouse(const Point& to)
    {
        InputEvent event;
        event.reset(Fw::MouseMoveInputEvent);
        event.mouseMoved = to - window.getMousePosition();
        window.handleMouseMove(to);
        event.mousePos = to;
        g_ui.inputEvent(event);
    }

    UIWidgetPtr root;

private:
    std::vector<UIMapPtr> m_made;
};

}
