#pragma once

// A module folder with HTML documents, the stub styles the translation names
// and recording script hooks, for the tests of g_html: "modules/mod/" of the
// work directory, styles for UIHTML and the form widgets, and hooks on every
// widget that note each call in `calls` (a Lua list of lines).
//
// Widgets are dumped one a line, indented by depth: style name, widget id,
// html id, phantom flag, text, and the widget's style keys (sorted, state
// categories with theirs in braces). Generated ids ("widget17", "html_40")
// are numbered by their first appearance in the text, so that a dump does
// not depend on what earlier tests made.

#include <framework/html/htmlmanager.h>
#include <framework/lua/luainterface.h>
#include <framework/resources/zbmldocument.h>
#include <framework/resources/zbmlnode.h>
#include <framework/ui/uimanager.h>
#include <framework/ui/widget/uiwidget.h>

#include <support/vfsfixture.h>
#include <support/widgetfixture.h>

#include <algorithm>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace htmldocumenttest {

constexpr const char* kStubStyles = R"(UIHTML < UIWidget
HtmlComboBox < UIWidget
HtmlCheckBox < UIWidget
TextEdit < UIWidget
HorizontalSeparator < UIWidget
table < UIWidget
panel < UIWidget
Button < UIWidget
  color: red
Inherit < UIWidget
  inherit-text: true
)";

// Every hook the translation calls, noting its receiver's id and arguments;
// "created" lists the attribute table sorted. UIRadioGroup makes groups
// "group1", "group2" ...
constexpr const char* kRecordingHooks = R"(
calls = {}
local function note(...)
  local parts = {}
  for i = 1, select('#', ...) do parts[#parts + 1] = tostring((select(i, ...))) end
  calls[#calls + 1] = table.concat(parts, ' ')
end
function UIWidget:__applyOrBindHtmlAttribute(name, value, inherited, module) note('attr', self:getId(), name, value, inherited, module) end
function UIWidget:onCreateByHTML(tag, attributes, module)
  local pairsText = {}
  for name, value in pairs(attributes) do pairsText[#pairsText + 1] = name .. '=' .. value end
  table.sort(pairsText)
  note('created', self:getId(), tag, table.concat(pairsText, ','), module)
end
function UIWidget:__childFor(module, loop, template, count, finished) note('for', self:getId(), module, loop, template, count, finished) end
function UIWidget:addOptionFromHtml(text, value) note('option', self:getId(), text, value) end
function UIWidget:__scriptHtml(module, text, html) note('script', self:getId(), module, text, html) end
function UIWidget:__onHtmlProcessFinished(origins)
  local names = {}
  for name, origin in pairs(origins) do names[#names + 1] = name .. '=' .. origin end
  table.sort(names)
  if #names > 0 then note('origins', self:getId(), table.concat(names, ',')) end
end
groups = 0
UIRadioGroup = {
  create = function()
    groups = groups + 1
    local group = UIWidget.create()
    group:setId('group' .. groups)
    group.addWidget = function(self, widget) note('join', self:getId(), widget:getId()) end
    return group
  end
}
)";

// Generated ids numbered by first appearance.
inline std::string normalised(const std::string& text)
{
    static const std::regex generated(R"((widget|html_)(\d+))");
    std::map<std::string, std::string> labels;
    int widgets = 0;
    int htmlIds = 0;
    std::string out;
    auto last = text.cbegin();
    for (std::sregex_iterator it(text.begin(), text.end(), generated), end; it != end; ++it) {
        auto label = labels.find(it->str());
        if (label == labels.end()) {
            const bool widget = (*it)[1].str() == "widget";
            label = labels.emplace(it->str(), widget ? "widget#" + std::to_string(++widgets) : "html#" + std::to_string(++htmlIds)).first;
        }
        out.append(last, (*it)[0].first).append(label->second);
        last = (*it)[0].second;
    }
    return out.append(last, text.cend());
}

inline void dumpStyleKeys(std::ostream& out, const ZBMLNode& style)
{
    std::vector<ZBMLNodePtr> keys;
    for (const ZBMLNodePtr& key : style.children()) {
        if (!key->tag().starts_with("__"))
            keys.push_back(key);
    }
    std::sort(keys.begin(), keys.end(), [](const ZBMLNodePtr& a, const ZBMLNodePtr& b) { return a->tag() < b->tag(); });
    for (const ZBMLNodePtr& key : keys) {
        out << ' ' << key->tag();
        if (key->hasChildren()) {
            out << '{';
            dumpStyleKeys(out, *key);
            out << " }";
        } else {
            out << '=' << key->value<std::string>();
        }
    }
}

inline void dumpWidget(std::ostream& out, const UIWidget& widget, int depth)
{
    out << std::string(static_cast<size_t>(depth) * 2, ' ') << widget.getStyleName() << " id=" << widget.getId()
        << " html=" << widget.getHtmlId();
    if (widget.isPhantom())
        out << " phantom";
    if (!widget.getText().empty())
        out << " text='" << widget.getText() << "'";
    if (const ZBMLNodePtr& style = widget.getStyle())
        dumpStyleKeys(out, *style);
    out << '\n';
    for (const UIWidgetPtr& child : widget.getChildren())
        dumpWidget(out, *child, depth + 1);
}

// The widgets below the parent (not the parent itself), ids as they are.
inline std::string dumpChildren(const UIWidgetPtr& parent)
{
    std::ostringstream out;
    for (const UIWidgetPtr& child : parent->getChildren())
        dumpWidget(out, *child, 0);
    return out.str();
}

}

class HtmlDocumentTest : public WidgetLuaTest, public VfsFixture
{
protected:
    void SetUp() override
    {
        WidgetLuaTest::SetUp();
        mountWorkAndWriteDirs();
        g_ui.createRoot();
        g_ui.importStyles(ZBMLDocument::parseString(htmldocumenttest::kStubStyles, "stubs.zbui", {}));
        run(htmldocumenttest::kRecordingHooks);
    }
    void TearDown() override
    {
        g_html.terminate();
        g_ui.terminate();
        WidgetLuaTest::TearDown();
    }

    // A file of the module "mod".
    void writeModuleFile(std::string_view name, std::string_view contents) const
    {
        writeReal("work/modules/mod/" + std::string(name), contents);
    }
    // The hooks' calls so far, one a line, and forgets them. The attributes
    // of one element come in no fixed order: each run of them is sorted.
    static std::string takeCalls() { return htmldocumenttest::normalised(takeRawCalls()); }
    static std::string takeRawCalls()
    {
        run("local text = table.concat(calls, '\\n') calls = {} return text", 1);
        std::vector<std::string> lines;
        std::istringstream in(g_lua.popString());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        const auto receiverOf = [](const std::string& line) { return line.substr(0, line.find(' ', 5)); };
        for (auto run = lines.begin(); run != lines.end();) {
            auto end = run;
            while (end != lines.end() && end->starts_with("attr ") && receiverOf(*end) == receiverOf(*run))
                ++end;
            std::sort(run, end);
            run = end == run ? end + 1 : end;
        }
        std::string text;
        for (const std::string& line : lines)
            text += line + "\n";
        return text;
    }
    static std::string rootDump() { return htmldocumenttest::normalised(htmldocumenttest::dumpChildren(g_ui.getRootWidget())); }
    // The widgets, then the calls, their generated ids numbered together.
    static std::string rootDumpAndCalls()
    {
        return htmldocumenttest::normalised(htmldocumenttest::dumpChildren(g_ui.getRootWidget()) + "--\n" + takeRawCalls());
    }
};
