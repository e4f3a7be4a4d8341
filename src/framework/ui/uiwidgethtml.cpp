// The HTML operations of a widget. Documents, their nodes and selector
// matching belong to the HTML layer; until it is installed no widget is part
// of a document, and every operation answers as for a widget outside one.

#include "uiwidget.h"

UIWidgetPtr UIWidget::append(const std::string&)
{
    return nullptr;
}

UIWidgetPtr UIWidget::prepend(const std::string& html)
{
    return insert(1, html);
}

UIWidgetPtr UIWidget::insert(int, const std::string&)
{
    return nullptr;
}

UIWidgetPtr UIWidget::html(const std::string& html)
{
    if (!m_htmlNode)
        return nullptr;
    destroyChildren();
    return append(html);
}

size_t UIWidget::remove(const std::string& selectors)
{
    size_t removed = 0;
    for (const UIWidgetPtr& widget : querySelectorAll(selectors)) {
        widget->destroy();
        ++removed;
    }
    return removed;
}

std::vector<UIWidgetPtr> UIWidget::querySelectorAll(const std::string&)
{
    return {};
}

UIWidgetPtr UIWidget::querySelector(const std::string&)
{
    return nullptr;
}
