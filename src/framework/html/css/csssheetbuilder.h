#pragma once

// A style sheet built rule by rule into lists shared by all of its rules.
// While it is built the lists still grow, so the rules are only made, as
// views into them, when it is finished.

#include <framework/html/css/cssparser.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace css::detail {

struct SheetLists
{
    // Every rule's selectors, rule after rule.
    std::vector<std::string> selectors;
    // Every selector's states, selector after selector.
    std::vector<StatePseudo> states;
    // Each selector's part of `states`, once the sheet is finished.
    std::vector<StateList> stateLists;
    std::vector<Declaration> declarations;
};

class SheetBuilder
{
public:
    SheetBuilder();

    // Makes room for as many rules, selectors and declarations as the text
    // can hold at most, so that the lists do not grow while it is read.
    void reserveFor(std::string_view text);

    // A new selector of the rule being built, for its base selector to be
    // written into; states() takes its state pseudo-classes until the
    // selector is kept or dropped.
    std::string& addSelector();
    std::vector<StatePseudo>& states() { return m_lists->states; }
    void keepSelector();
    // Takes the selector back, with its states.
    void dropSelector();
    // Whether a selector was kept since the last rule ended.
    bool ruleHasSelectors() const { return m_lists->selectors.size() > m_ruleEnds.back().selectors; }

    // For the rule being built.
    std::vector<Declaration>& declarations() { return m_lists->declarations; }
    // The rule being built takes the selectors and declarations added since
    // the last one ended.
    void endRule();

    StyleSheet finish() &&;

private:
    // Where a rule's lists end, and the next one's begin.
    struct RuleEnd
    {
        size_t selectors = 0;
        size_t declarations = 0;
    };

    std::shared_ptr<SheetLists> m_lists;
    // Led by the start of the first rule.
    std::vector<RuleEnd> m_ruleEnds;
    // Where each selector's states end; the selector being added's start
    // is the last one's end.
    std::vector<size_t> m_stateEnds;
};

}
