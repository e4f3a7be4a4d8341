#pragma once

// What the tests of the minimap widget share: a Lua state with the client's
// API, the draw pools (which record without GL), g_minimap and the satellite
// map emptied after each test, and the widgets a test makes, destroyed when
// it ends.

#include <client/map/minimap/minimap.h>
#include <client/map/satellite/satellitemap.h>
#include <client/ui/uiminimap.h>
#include <framework/events/eventdispatcher.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/lua/luainterface.h>

#include <support/luafixture.h>
#include <support/poolframe.h>
#include <support/vfsfixture.h>

#include <mutex>
#include <string>
#include <vector>

namespace uiminimaptest {

inline constexpr Position kCamera{100, 100, 7};

class UIMinimapTest : public LuaFixture, public VfsFixture
{
protected:
    UIMinimapTest() : LuaFixture(LuaApi::Client) {}

    void SetUp() override
    {
        LuaFixture::SetUp();
        static std::once_flag ready;
        std::call_once(ready, [] { g_dispatcher.init(); });
        g_drawPool.init();
    }

    void TearDown() override
    {
        for (const UIWidgetPtr& widget : m_made) {
            if (!widget->isDestroyed())
                widget->destroy();
        }
        m_made.clear();
        g_dispatcher.poll();
        g_minimap.clean();
        g_satelliteMap.clear();
        g_drawPool.terminate();
        LuaFixture::TearDown();
    }

    // A minimap of the test over the rectangle around the camera, destroyed
    // when the test ends.
    UIMinimapPtr minimap(const Rect& rect = Rect(0, 0, 128, 128), const Position& camera = kCamera)
    {
        UIMinimapPtr widget = UIMinimap::create();
        widget->setRect(rect);
        widget->setCameraPosition(camera);
        m_made.push_back(widget);
        return widget;
    }

    static UIWidgetPtr childOf(const UIWidgetPtr& parent, const Rect& rect = Rect(0, 0, 10, 10))
    {
        UIWidgetPtr child = UIWidget::create();
        parent->addChild(child);
        child->setRect(rect);
        return child;
    }

    // The widget as the global `m`, whose zoom and camera changes the global
    // `told` collects, "new<old" each.
    static void watch(const UIMinimapPtr& widget)
    {
        g_lua.pushObject(widget);
        g_lua.setGlobal("m");
        run("told = {}\n"
            "function m:onZoomChange(zoom, old) told[#told + 1] = zoom .. '<' .. old end\n"
            "local function text(p) return p and (p.x .. ',' .. p.y .. ',' .. p.z) or 'nil' end\n"
            "function m:onCameraPositionChange(p, old) told[#told + 1] = text(p) .. '<' .. text(old) end");
    }
    static std::string told()
    {
        std::string all = text("table.concat(told, ' ')");
        run("told = {}");
        return all;
    }

    // The widget's own drawing, as the interface pool recorded it.
    static std::vector<PoolFrameRect> drawnBy(const UIWidgetPtr& widget)
    {
        return recordPoolFrame([&] { widget->drawSelf(DrawPoolType::ForegroundUI); });
    }

private:
    std::vector<UIWidgetPtr> m_made;
};

} // namespace uiminimaptest
