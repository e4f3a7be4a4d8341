#pragma once

// The fixture of the flex layout tests: widgets of an HTML document, and the
// switch to the general pass turned off again after each test.

#include <support/widgetfixture.h>

#include <framework/ui/html/htmllayout.h>
#include <framework/ui/layouts/flexpass.h>

#include <support/testhtmlnode.h>

#include <string>

class FlexTest : public WidgetTest
{
protected:
    // The fused pass serves only where no HTML layout is installed, and the
    // program installs the HTML layer's: the tests run without one.
    void SetUp() override
    {
        WidgetTest::SetUp();
        m_programLayout = htmlLayout();
        setHtmlLayout(nullptr);
    }
    void TearDown() override
    {
        forceGeneralFlexPass(false);
        WidgetTest::TearDown();
        setHtmlLayout(m_programLayout);
    }

    // A widget of an HTML document.
    UIWidgetPtr makeHtml(const std::string& id, const UIWidgetPtr& parent = nullptr)
    {
        const UIWidgetPtr widget = make(id, parent);
        const auto node = makeTestHtmlNode();
        node->widget = widget;
        widget->setHtmlNode(node);
        return widget;
    }

private:
    HtmlLayout* m_programLayout = nullptr;
};
