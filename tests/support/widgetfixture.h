#pragma once

// Widgets for the tests of the toolkit: trees built from ids, destroyed at
// the end of each test so that the parent-child cycles never outlive it, and
// the dispatcher drained by hand.

#include <framework/events/eventdispatcher.h>
#include <framework/ui/widget/uiwidget.h>

#include <support/luafixture.h>

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace widgettest {

inline void initDispatcher()
{
    static std::once_flag ready;
    std::call_once(ready, [] { g_dispatcher.init(); });
}

// The ids of a list of widgets, in order.
template<typename List>
std::vector<std::string> idsOf(const List& widgets)
{
    std::vector<std::string> ids;
    for (const auto& widget : widgets)
        ids.push_back(widget ? widget->getId() : "<null>");
    return ids;
}

// How often the part occurs in the text.
inline size_t occurrences(std::string_view text, std::string_view part)
{
    size_t found = 0;
    for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size()))
        ++found;
    return found;
}

// Owns the widgets a test makes: each one left without a parent is
// destroyed when the test ends.
class WidgetPool
{
public:
    ~WidgetPool() { destroyAll(); }

    template<typename W = UIWidget>
    std::shared_ptr<W> make(const std::string& id = {}, const UIWidgetPtr& parent = nullptr)
    {
        auto widget = std::make_shared<W>();
        if (!id.empty())
            widget->setId(id);
        if (parent)
            parent->addChild(widget);
        m_made.push_back(widget);
        return widget;
    }

    void destroyAll()
    {
        for (const UIWidgetPtr& widget : m_made) {
            if (!widget->isDestroyed())
                widget->destroy();
        }
        m_made.clear();
        g_dispatcher.poll();
    }

private:
    std::vector<UIWidgetPtr> m_made;
};

}

class WidgetTest : public testing::Test
{
protected:
    void SetUp() override { widgettest::initDispatcher(); }
    void TearDown() override { widgets.destroyAll(); }

    template<typename W = UIWidget>
    std::shared_ptr<W> make(const std::string& id = {}, const UIWidgetPtr& parent = nullptr)
    {
        return widgets.make<W>(id, parent);
    }

    // A parent with children of these ids, in order.
    UIWidgetPtr makeParentOf(std::initializer_list<std::string_view> ids, const std::string& parentId = "parent")
    {
        UIWidgetPtr parent = make(parentId);
        for (const std::string_view id : ids)
            make(std::string(id), parent);
        return parent;
    }

    widgettest::WidgetPool widgets;
};

// The same with the framework's Lua API in a fresh state.
class WidgetLuaTest : public LuaFixture
{
protected:
    WidgetLuaTest() : LuaFixture(LuaApi::Framework) {}
    void SetUp() override
    {
        LuaFixture::SetUp();
        widgettest::initDispatcher();
    }
    void TearDown() override
    {
        // Scripts' widgets are destroyed by the scripts; the pool's here.
        widgets.destroyAll();
        run("collectgarbage()");
        LuaFixture::TearDown();
    }

    widgettest::WidgetPool widgets;
};
