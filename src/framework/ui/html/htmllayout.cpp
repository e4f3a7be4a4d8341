/*
 * Keeps the one installed HtmlLayout pointer, unowned and null until set.
 */
#include "htmllayout.h"

namespace {

HtmlLayout* installedHtmlLayout = nullptr;

}

void setHtmlLayout(HtmlLayout* layout)
{
    installedHtmlLayout = layout;
}

HtmlLayout* htmlLayout()
{
    return installedHtmlLayout;
}
