#include "csssheetbuilder.h"

#include <framework/html/css/csstext.h>

#include <algorithm>
#include <span>

namespace css::detail {

SheetBuilder::SheetBuilder() : m_lists(std::make_shared<SheetLists>()), m_ruleEnds(1), m_stateEnds(1) {}

void SheetBuilder::reserveFor(std::string_view text)
{
    // Every rule opens a block, and every selector but a rule's last ends
    // at a comma, as every declaration but its last does at a semicolon;
    // those in strings make it more, never less. Each takes a few
    // characters too, which bounds the room on a text of little else.
    const auto [blocks, commas, semicolons] = countEach<3>(text, {'{', ',', ';'});
    const size_t selectors = std::min(commas + blocks, text.size() / 2 + 1);
    const size_t declarations = std::min(semicolons + blocks, text.size() / 3 + 1);
    m_lists->selectors.reserve(selectors);
    m_stateEnds.reserve(selectors + 1);
    m_lists->declarations.reserve(declarations);
    m_ruleEnds.reserve(blocks + 1);
}

std::string& SheetBuilder::addSelector()
{
    return m_lists->selectors.emplace_back();
}

void SheetBuilder::keepSelector()
{
    m_stateEnds.push_back(m_lists->states.size());
}

void SheetBuilder::dropSelector()
{
    m_lists->selectors.pop_back();
    std::vector<StatePseudo>& states = m_lists->states;
    states.erase(states.begin() + static_cast<std::ptrdiff_t>(m_stateEnds.back()), states.end());
}

void SheetBuilder::endRule()
{
    m_ruleEnds.push_back({m_lists->selectors.size(), m_lists->declarations.size()});
}

StyleSheet SheetBuilder::finish() &&
{
    SheetLists& lists = *m_lists;
    const std::span<const StatePseudo> states = lists.states;
    lists.stateLists.reserve(lists.selectors.size());
    for (size_t i = 1; i < m_stateEnds.size(); ++i)
        lists.stateLists.push_back(states.subspan(m_stateEnds[i - 1], m_stateEnds[i] - m_stateEnds[i - 1]));

    StyleSheet sheet;
    sheet.rules.reserve(m_ruleEnds.size() - 1);
    const std::span<const std::string> selectors = lists.selectors;
    const std::span<const StateList> stateLists = lists.stateLists;
    const std::span<const Declaration> declarations = lists.declarations;
    for (size_t i = 1; i < m_ruleEnds.size(); ++i) {
        const RuleEnd begin = m_ruleEnds[i - 1];
        const RuleEnd end = m_ruleEnds[i];
        const size_t selectorCount = end.selectors - begin.selectors;
        sheet.rules.push_back({selectors.subspan(begin.selectors, selectorCount), stateLists.subspan(begin.selectors, selectorCount),
            declarations.subspan(begin.declarations, end.declarations - begin.declarations)});
    }
    sheet.lists = std::move(m_lists);
    return sheet;
}

}
