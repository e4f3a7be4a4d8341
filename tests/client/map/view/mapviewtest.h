#pragma once

// What the tests of map views share: g_map with its default aware range
// (8, 6, 9, 7) around a centre, the draw pools, a window of their own for the
// mouse, the display density and the cursors, creatures that answer for
// themselves, and a file system (creatures load their icons).

#include <client/map/tiletest.h>

#include <client/map/creatureobjectcalls.h>
#include <client/map/map.h>
#include <client/map/mapthingsworld.h>
#include <client/map/minimap/minimap.h>
#include <client/map/view/mapview.h>
#include <client/things/thingsworld.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/gl/graphics.h>
#include <framework/ui/mouse.h>

#include <support/fakewindow.h>
#include <support/glcontextfixture.h>
#include <support/pngbuilder.h>
#include <support/vfsfixture.h>

#include <memory>
#include <string>
#include <vector>

namespace mapviewtest {

inline constexpr Position kCentre{100, 100, 7};
// The widget rectangle that shows the visible 15 x 11 tiles at their size.
inline constexpr Rect kWidgetRect{0, 0, 480, 352};

class MapViewTest : public tiletest::TileTest, public VfsFixture
{
protected:
    void SetUp() override
    {
        TileTest::SetUp();
        const Bytes icon = PngBuilder::rgbaImage(1, 1, std::vector<uint8_t>{1, 2, 3, 255});
        writeReal("work/images/game/console/typing.png", std::string(icon.begin(), icon.end()));
        setCreatureCalls(&m_creatureObjectCalls);
        // NOTE: installed here, as the tests of the things leave none; the
        // one found is put back, since later tests may walk through it.
        m_previousThingsWorld = &thingsWorld();
        setThingsWorld(&m_mapThingsWorld);
        g_drawPool.init();
        prepareMainThreadDispatcher();
        g_map.init();
        g_map.setCentralPosition(kCentre);
    }

    void TearDown() override
    {
        g_map.clean();
        g_map.setCentralPosition({65535, 65535, 255});
        g_minimap.clean();
        g_dispatcher.poll();
        g_graphics.setMaxTextureSize(-1);
        g_drawPool.terminate();
        setThingsWorld(m_previousThingsWorld);
        TileTest::TearDown();
    }

    std::unique_ptr<MapView> makeView() { return std::make_unique<MapView>(g_map, window, mouse); }

    // A view with its camera at the position, over kWidgetRect, updated once.
    std::unique_ptr<MapView> viewAt(const Position& camera)
    {
        std::unique_ptr<MapView> view = makeView();
        view->setCameraPosition(camera);
        view->setMapRect(kWidgetRect);
        view->updateVisibleTiles();
        return view;
    }

    // The window point at the middle of the square.
    static Point middleOf(const MapView& view, const Position& position) { return view.getTilePoint(position) + Point(16, 16); }

    FakeWindow window;
    Mouse mouse{window};

private:
    CreatureObjectCalls m_creatureObjectCalls;
    MapThingsWorld m_mapThingsWorld;
    ThingsWorld* m_previousThingsWorld = nullptr;
};

}
