// Applying styles: "!" expressions, the first application's focus, errors,
// and the "$" state styles with the restoring of base values.

#include <support/widgetfixture.h>

#include <framework/resources/zbmlnode.h>

#include <support/logcapture.h>

#include <map>

// Records what each style application hands to the widget's own hook.
// Outside the anonymous namespace: scripts see it as a class of its own.
class StyleProbe : public UIWidget
{
public:
    // One map per call of the hook, newest last, so size() counts the applications and back() is
    // what reached the widget last.
    std::vector<std::map<std::string, std::string>> applied;
    // Ids of the probes in the order their applications ran.
    static inline std::vector<std::string>* order = nullptr;

protected:
    // The base hook is not called from here, so the probe records the properties instead of acting
    // on them.
    void applyCustomStyle(const ZBMLNodePtr& node) override
    {
        // Only direct children are kept, by tag, so if a tag came twice the later value would win.
        std::map<std::string, std::string> properties;
        for (const ZBMLNodePtr& child : node->children())
            properties[std::string(child->tag())] = child->value();
        // Stored before the state change below, so an application that the change set off at once
        // would be recorded after this one, not before it.
        applied.push_back(properties);
        if (order)
            order->push_back(getId());
        // A property that changes a state in the middle of an application.
        if (properties.contains("turn-checked"))
            setChecked(true);
    }
};
using StyleProbePtr = std::shared_ptr<StyleProbe>;

namespace {

// Builds a style tree: plain properties become tagged value children, and each state style becomes
// a child whose tag is its condition. With {"base", "1"} and {"$on", styleOf({{"mark", "x"}})} the
// result holds base: 1 and a $on node that itself holds mark: x.
ZBMLNodePtr styleOf(std::initializer_list<std::pair<std::string, std::string>> properties,
    std::initializer_list<std::pair<std::string, ZBMLNodePtr>> states = {})
{
    ZBMLNodePtr node = ZBMLNode::create("Probe");
    for (const auto& [tag, value] : properties) {
        ZBMLNodePtr child = ZBMLNode::create(tag, true);
        child->setValue(value);
        node->addChild(child);
    }
    for (const auto& [tag, state] : states) {
        // The nested node was made by this same function and is renamed in place, so a node should
        // be passed for one state only.
        state->setTag(tag);
        state->setUnique(true);
        node->addChild(state);
    }
    return node;
}

} // namespace

class WidgetStyleTest : public WidgetTest
{
protected:
    // Gives an empty map when nothing was applied yet, because back() on an empty vector is
    // undefined. Callers can then use contains() without a check of their own.
    static std::map<std::string, std::string> lastApplied(const StyleProbe& probe)
    {
        return probe.applied.empty() ? std::map<std::string, std::string>{} : probe.applied.back();
    }
};

TEST_F(WidgetStyleTest, stateConditionsHoldByWordsNegationsAndLowerCase)
{
    struct Case
    {
        const char* condition;
        bool on;
        bool enabled;
        bool applies;
    };
    // All words must hold: the last row fails because checked is not set, which also shows that
    // the second word is still read after two spaces. An unknown state does not hold, so its
    // negation does, and "$" without words has nothing that could fail.
    const Case cases[] = {
        {"$on !disabled", true, true, true},
        {"$on !disabled", true, false, false},
        {"$on !disabled", false, true, false},
        {"$!active", true, true, true},
        {"$nosuchstate", true, true, false},
        {"$!nosuchstate", true, true, true},
        {"$", false, true, true},
        {"$ON", true, true, true},
        {"$!ON", true, true, false},
        {"$on  checked", true, true, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(std::string(row.condition) + (row.on ? " on" : " off") + (row.enabled ? " enabled" : " disabled"));
        const StyleProbePtr probe = make<StyleProbe>();
        // Both states are set before there is a style, so the check reads what setStyleFromNode
        // selected by itself and not a later reselection.
        probe->setEnabled(row.enabled);
        probe->setOn(row.on);
        probe->setStyleFromNode(styleOf({{"base", "1"}}, {{row.condition, styleOf({{"mark", "x"}})}}));
        EXPECT_EQ(lastApplied(*probe).contains("mark"), row.applies);
    }
}

TEST_F(WidgetStyleTest, leavingAStateRestoresOnlyWhatTheBaseStyleDeclares)
{
    const StyleProbePtr probe = make<StyleProbe>();
    probe->setStyleFromNode(styleOf({{"color", "blue"}}, {{"$on", styleOf({{"color", "red"}, {"opacity", "0.5"}})}}));
    probe->setOn(true);
    EXPECT_EQ(lastApplied(*probe), (std::map<std::string, std::string>{{"color", "red"}, {"opacity", "0.5"}}));
    probe->setOn(false);
    // The base colour comes back; opacity has no base value to restore.
    EXPECT_EQ(lastApplied(*probe), (std::map<std::string, std::string>{{"color", "blue"}}));
}

TEST_F(WidgetStyleTest, theLaterApplyingStateStyleWins)
{
    const StyleProbePtr probe = make<StyleProbe>();
    // checked is set first and on last, yet green wins: the order of the state blocks in the style
    // decides, not the order in which the states were entered.
    probe->setChecked(true);
    probe->setOn(true);
    probe->setStyleFromNode(styleOf({}, {{"$on", styleOf({{"color", "red"}})}, {"$checked", styleOf({{"color", "green"}})}}));
    EXPECT_EQ(lastApplied(*probe).at("color"), "green");
}

TEST_F(WidgetStyleTest, aStateChangeDuringAnApplicationReselectsOnceAfterIt)
{
    const StyleProbePtr probe = make<StyleProbe>();
    probe->setStyleFromNode(styleOf({}, {{"$on", styleOf({{"turn-checked", "true"}})}, {"$checked", styleOf({{"mark", "x"}})}}));
    probe->setOn(true);
    EXPECT_TRUE(probe->isChecked());
    EXPECT_FALSE(lastApplied(*probe).contains("mark"));
    // Counted after the nested setChecked has run, so the poll below has to account for exactly
    // one more application.
    const size_t applications = probe->applied.size();
    g_dispatcher.poll();
    EXPECT_EQ(probe->applied.size(), applications + 1);
    EXPECT_TRUE(lastApplied(*probe).contains("mark"));
    // checked is already true by now, and setting a state to the value it has reselects nothing,
    // so the cycle ends here instead of queueing an application on every poll.
    g_dispatcher.poll();
    EXPECT_EQ(probe->applied.size(), applications + 1);
}

TEST_F(WidgetStyleTest, disablingAParentReselectsEveryDescendantBeforeItself)
{
    std::vector<std::string> order;
    StyleProbe::order = &order;
    const StyleProbePtr parent = make<StyleProbe>("parent");
    const StyleProbePtr child = make<StyleProbe>("child", parent);
    const StyleProbePtr grandchild = make<StyleProbe>("grandchild", child);
    for (const StyleProbePtr& probe : {parent, child, grandchild})
        probe->setStyleFromNode(styleOf({}, {{"$disabled", styleOf({{"mark", "x"}})}}));
    // Drops the ids recorded while the styles were set, leaving only the applications that the
    // disabling causes.
    order.clear();
    parent->setEnabled(false);
    // The vector is local to this test, so the static pointer is reset before it could outlive its
    // target and be written to by a later probe.
    StyleProbe::order = nullptr;
    EXPECT_EQ(order, (std::vector<std::string>{"grandchild", "child", "parent"}));
    // Only the parent was disabled directly; the grandchild counts as disabled through its
    // ancestors.
    EXPECT_TRUE(grandchild->isDisabled());
    EXPECT_TRUE(lastApplied(*grandchild).contains("mark"));
}

TEST_F(WidgetStyleTest, onAndCheckedReselectTheStyleOnlyWhenTheyChange)
{
    const StyleProbePtr probe = make<StyleProbe>();
    probe->setStyleFromNode(styleOf({{"base", "1"}}, {{"$on", styleOf({{"mark-on", "1"}})}, {"$checked", styleOf({{"mark-checked", "1"}})}}));
    const size_t applications = probe->applied.size();
    probe->setOn(true);
    probe->setChecked(true);
    probe->setChecked(true);
    // Three calls but two changes: the second setChecked(true) finds the state already set.
    EXPECT_EQ(probe->applied.size(), applications + 2);
    // Both matching blocks arrive in one application, and the base property is absent since no
    // state overrode it.
    EXPECT_EQ(lastApplied(*probe), (std::map<std::string, std::string>{{"mark-on", "1"}, {"mark-checked", "1"}}));
}

TEST_F(WidgetLuaTest, expressionsAreEvaluatedAndErrorsAreLoggedWithTheWidget)
{
    // Registered before the probe is made, so that scripts know the class when the expressions run
    // for it.
    g_lua.registerClass<StyleProbe, UIWidget>();
    const StyleProbePtr probe = widgets.make<StyleProbe>("probe");
    // The "!" is stripped from the tag and the value is evaluated, so "!text" arrives as text with
    // 3, while the same value under a plain tag stays a string.
    probe->applyStyle(styleOf({{"!text", "1 + 2"}, {"plain", "1 + 2"}}));
    EXPECT_EQ(probe->applied.back(), (std::map<std::string, std::string>{{"text", "3"}, {"plain", "1 + 2"}}));

    const LogCapture log;
    probe->applyStyle(styleOf({{"!text", "1 +"}, {"after", "x"}}));
    EXPECT_TRUE(log.saw("ERROR: failed to apply style to widget 'probe': ")) << log.text();
    // The broken expression stops the application before the hook, so "after" is not handed over
    // and the count stays at the one from above.
    EXPECT_EQ(probe->applied.size(), 1u);
    EXPECT_FALSE(probe->isFirstOnStyle());
}

TEST_F(WidgetStyleTest, theFirstApplicationAloneTakesTheFocusUnderALastPolicy)
{
    const UIWidgetPtr parent = makeParentOf({"a", "b"});
    parent->setAutoFocusPolicy(Fw::AutoFocusLast);
    const UIWidgetPtr a = parent->getChildById("a");
    const UIWidgetPtr b = parent->getChildById("b");
    a->applyStyle(styleOf({{"x", "1"}}));
    b->applyStyle(styleOf({{"x", "1"}}));
    EXPECT_EQ(parent->getFocusedChild(), b);
    // This is no longer the first application of a, so b keeps the focus although the policy has
    // not changed.
    a->applyStyle(styleOf({{"x", "2"}}));
    EXPECT_EQ(parent->getFocusedChild(), b);

    // Under "first" only while nothing holds the focus.
    const UIWidgetPtr other = makeParentOf({"c", "d"}, "other");
    other->setAutoFocusPolicy(Fw::AutoFocusFirst);
    other->getChildById("c")->applyStyle(styleOf({{"x", "1"}}));
    // c already holds the focus when d is styled for the first time, so d does not take it.
    other->getChildById("d")->applyStyle(styleOf({{"x", "1"}}));
    EXPECT_EQ(other->getFocusedChild()->getId(), "c");
}

TEST_F(WidgetStyleTest, anUnknownStyleNameIsLogged)
{
    const UIWidgetPtr widget = make("w");
    const LogCapture log;
    widget->setStyle("NoSuchStyle");
    EXPECT_TRUE(log.saw("ERROR: unable to retrieve style 'NoSuchStyle': not a defined style"));
    // A failed lookup leaves the style name empty instead of storing the unknown one.
    EXPECT_EQ(widget->getStyleName(), "");
}

TEST_F(WidgetLuaTest, aMergedStateStyleRestoresItsBaseValue)
{
    // The style comes in through mergeStyle as a Lua table, and the hook keeps the latest node in
    // the global last. Each colour is read right after its setOn call, before the next application
    // replaces that node.
    run(R"(
        w = UIWidget.create()
        w.onStyleApply = function(self, name, node) last = node end
        w:mergeStyle({ color = 'blue', ['$on'] = { color = 'red' } })
        w:setOn(true)
        on = last.color
        w:setOn(false)
        off = last.color
        w:destroy()
    )");
    EXPECT_EQ(text("on .. ' ' .. off"), "red blue");
}
