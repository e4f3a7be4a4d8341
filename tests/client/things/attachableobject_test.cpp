// Attaching and detaching effects and widgets: the order of the owner's
// hooks and the Lua callbacks, timed detaches, the hidden-owner count and
// the widget table of the map.

#include "thingstest.h"

#include <client/things/attachableobject.h>
#include <client/things/attachedeffect.h>
#include <framework/lua/luabinder.h>

#include <support/logcapture.h>

#include <string>
#include <vector>

// An owner that writes its hooks into the same log as the scripts.
class AttachTestOwner : public AttachableObject
{
public:
    // Static because the hooks of several owners and the `note` function called from Lua all
    // append to it, which is what makes their relative order testable. SetUp empties it, or lines
    // from an earlier test would remain.
    static inline std::vector<std::string> log;

protected:
    void onEffectAttaching(const AttachedEffectPtr& effect) override { log.push_back("attaching " + effect->getName()); }
    void onEffectAttached(const AttachedEffectPtr& effect) override { log.push_back("attached " + effect->getName()); }
    void onEffectDetached(const AttachedEffectPtr& effect) override { log.push_back("detached " + effect->getName()); }
};

namespace {

// Kept an aggregate so that tests can name just the fields they need, as in {.duration = 500}. A
// duration of 0 means no timed detach.
struct EffectOptions
{
    uint16_t duration = 0;
    bool hideOwner = false;
    bool permanent = false;
    uint16_t id = 0;
};

class AttachableObjectTest : public thingstest::ThingsTest
{
protected:
    void SetUp() override
    {
        ThingsTest::SetUp();
        AttachTestOwner::log.clear();
        // The derived class is registered with its base before the owner is pushed, so that
        // scripts can call the AttachableObject methods on `owner`.
        g_lua.registerClass<AttachTestOwner, AttachableObject>();
        g_lua.bindGlobalFunction("note", [](const std::string& line) { AttachTestOwner::log.push_back(line); });
        m_owner = std::make_shared<AttachTestOwner>();
        g_lua.pushObject(m_owner);
        g_lua.setGlobal("owner");
    }

    void TearDown() override
    {
        m_owner.reset();
        m_widgets.clear();
        ThingsTest::TearDown();
    }

    // An effect named `name` whose Lua callbacks note themselves with the
    // owner they were given.
    static AttachedEffectPtr effect(const std::string& name, EffectOptions options = {})
    {
        auto made = std::make_shared<AttachedEffect>();
        made->setName(name);
        made->setDuration(options.duration);
        made->setHideOwner(options.hideOwner);
        made->setPermanent(options.permanent);
        made->setId(options.id);
        // The effect becomes a Lua global under its own name, so the name must be a valid Lua
        // identifier, and a second effect of the same name in one test would replace the first.
        g_lua.pushObject(made);
        g_lua.setGlobal(name);
        // Both callbacks compare the owner they receive with the global `owner` and add a suffix
        // on a mismatch, so passing another object shows up as a failed log comparison.
        run(name + ".onAttach = function(self, o) note('onAttach " + name + "' .. (o == owner and '' or ' (wrong owner)')) end\n" + name +
            ".onDetach = function(self, o) note('onDetach " + name + "' .. (o == owner and '' or ' (wrong owner)')) end");
        return made;
    }

    UIWidgetPtr widget(const std::string& id)
    {
        auto made = std::make_shared<UIWidget>();
        made->setId(id);
        g_lua.pushObject(made);
        g_lua.setGlobal(id);
        run(id + ".onAttached = function(self, o) note('onAttached " + id + "') end\n" + id +
            ".onDetached = function(self, o) note('onDetached " + id + "') end");
        // The fixture keeps a reference, so a widget that the map has destroyed can still be asked
        // about until TearDown.
        m_widgets.push_back(made);
        return made;
    }

    // Returns the lines and empties the log in one step, so an expectation covers just what
    // happened since the previous call.
    static std::vector<std::string> takeLog() { return std::exchange(AttachTestOwner::log, {}); }

    static std::vector<std::string> namesOf(const AttachedEffectList& effects)
    {
        std::vector<std::string> names;
        for (const AttachedEffectPtr& attached : effects)
            names.push_back(attached->getName());
        return names;
    }

    std::shared_ptr<AttachTestOwner> m_owner;
    std::vector<UIWidgetPtr> m_widgets;
};

using Log = std::vector<std::string>;

TEST_F(AttachableObjectTest, OwnerHooksComeFirstAndOnAttachOnALaterPoll)
{
    const AttachedEffectPtr spark = effect("spark");
    // The effect is in the list as soon as attachEffect returns, while onEffectAttached and the
    // script's onAttach wait for a poll.
    m_owner->attachEffect(spark);
    EXPECT_EQ(takeLog(), Log{"attaching spark"});
    EXPECT_EQ(namesOf(m_owner->getAttachedEffects()), Log{"spark"});

    poll();
    EXPECT_EQ(takeLog(), (Log{"attached spark", "onAttach spark"}));

    // Detaching, unlike attaching, reports at once: the owner's hook and then the script, with no
    // poll between.
    EXPECT_TRUE(m_owner->detachEffect(spark));
    EXPECT_EQ(takeLog(), (Log{"detached spark", "onDetach spark"}));
    EXPECT_TRUE(m_owner->getAttachedEffects().empty());
    // A second detach returns false and attaching null does nothing; neither writes to the log.
    EXPECT_FALSE(m_owner->detachEffect(spark));
    m_owner->attachEffect(nullptr);
    EXPECT_TRUE(takeLog().empty());
}

TEST_F(AttachableObjectTest, DurationDetachesOnTimeAndEvenOneMillisecondComesAfterOnAttach)
{
    m_owner->attachEffect(effect("long", {.duration = 500}));
    m_owner->attachEffect(effect("short", {.duration = 1}));
    m_owner->attachEffect(effect("forever"));
    // At 1001 the waiting onAttach calls and the detach of `short` are due in the same poll. The
    // attaches have to run first, or a script would see onDetach before onAttach.
    setNow(1001);
    poll();
    EXPECT_EQ(takeLog(), (Log{"attaching long", "attaching short", "attaching forever", "attached long", "onAttach long", "attached short",
                             "onAttach short", "attached forever", "onAttach forever", "detached short", "onDetach short"}));
    // `long` was attached at 1000, so its 500 ms end at 1500 and not at 1499.
    setNow(1499);
    poll();
    EXPECT_TRUE(takeLog().empty());
    setNow(1500);
    poll();
    EXPECT_EQ(takeLog(), (Log{"detached long", "onDetach long"}));
    setNow(100000);
    poll();
    EXPECT_EQ(namesOf(m_owner->getAttachedEffects()), Log{"forever"});
}

TEST_F(AttachableObjectTest, TimedDetachOfAnEffectDetachedEarlierFindsNothing)
{
    const AttachedEffectPtr once = effect("once", {.duration = 100});
    m_owner->attachEffect(once);
    poll();
    // The detach set for 1100 is still pending after this call. When it fires, the effect is no
    // longer in the list, so onDetach must not run a second time.
    m_owner->detachEffect(once);
    takeLog();
    setNow(1100);
    poll();
    EXPECT_TRUE(takeLog().empty());
}

TEST_F(AttachableObjectTest, HiddenCountFollowsTheFlagAtAttachAndDetachWithoutWrapping)
{
    const AttachedEffectPtr first = effect("first", {.hideOwner = true});
    const AttachedEffectPtr second = effect("second", {.hideOwner = true});
    m_owner->attachEffect(first);
    m_owner->attachEffect(second);
    // Two hiding effects raise the count to 2, and each detach takes off one, so the owner stays
    // hidden until the last of them goes.
    m_owner->detachEffect(first);
    EXPECT_EQ(m_owner->getOwnerHiddenCount(), 1);
    m_owner->detachEffect(second);
    EXPECT_EQ(m_owner->getOwnerHiddenCount(), 0);

    // Hidden only after it was attached: the detach has nothing to take back.
    const AttachedEffectPtr late = effect("late");
    m_owner->attachEffect(late);
    // Attaching added nothing because the flag was off, yet the flag is on at the detach. The
    // count has to stop at 0 rather than go below it.
    late->setHideOwner(true);
    m_owner->detachEffect(late);
    EXPECT_EQ(m_owner->getOwnerHiddenCount(), 0);
}

TEST_F(AttachableObjectTest, ClearsDetachInOrderWithOrWithoutLuaEvents)
{
    m_owner->attachEffect(effect("a", {.permanent = true}));
    m_owner->attachEffect(effect("b"));
    m_owner->attachEffect(effect("c", {.permanent = true}));
    poll();
    takeLog();

    m_owner->clearTemporaryAttachedEffects();
    EXPECT_EQ(takeLog(), (Log{"detached b", "onDetach b"}));
    EXPECT_EQ(namesOf(m_owner->getAttachedEffects()), (Log{"a", "c"}));

    // Passing true leaves out the scripts' onDetach but not the owner's own hook, and unlike the
    // temporary clear it takes permanent effects too.
    m_owner->clearAttachedEffects(true);
    EXPECT_EQ(takeLog(), (Log{"detached a", "detached c"}));
    EXPECT_TRUE(m_owner->getAttachedEffects().empty());

    // No poll follows this attach, so `d` is cleared before its onAttach has run, and its onDetach
    // is still called.
    m_owner->attachEffect(effect("d"));
    takeLog();
    m_owner->clearAttachedEffects(false);
    EXPECT_EQ(takeLog(), (Log{"detached d", "onDetach d"}));
}

TEST_F(AttachableObjectTest, ByIdTakesTheFirstOfTwoEffectsWithTheId)
{
    m_owner->attachEffect(effect("one", {.id = 7}));
    m_owner->attachEffect(effect("two", {.id = 7}));
    EXPECT_EQ(m_owner->getAttachedEffectById(7)->getName(), "one");
    EXPECT_EQ(m_owner->getAttachedEffectById(8), nullptr);
    // With two effects sharing id 7, the one attached first is found and detached, and `two` stays
    // under the same id.
    EXPECT_TRUE(m_owner->detachEffectById(7));
    EXPECT_EQ(namesOf(m_owner->getAttachedEffects()), Log{"two"});
    EXPECT_FALSE(m_owner->detachEffectById(8));
}

TEST_F(AttachableObjectTest, CallbacksThatChangeTheListWhileItIsWalkedAreSafe)
{
    m_owner->attachEffect(effect("a"));
    const AttachedEffectPtr b = effect("b");
    m_owner->attachEffect(b);
    m_owner->attachEffect(effect("c"));
    // This callback runs in the middle of clearAttachedEffects: it takes out `b` before its turn
    // and attaches `c`. The walk therefore cannot count on the list staying as it was when it
    // began.
    run("a.onDetach = function(self, o) o:detachEffect(b) o:attachEffect(c) end");
    m_owner->clearAttachedEffects(false);
    takeLog();
    // What the callback attached stays; the rest is gone.
    EXPECT_EQ(namesOf(m_owner->getAttachedEffects()), Log{"c"});

    // Here a callback clears the list from inside detachEffect, which must still return true for
    // the effect it was given.
    run("c.onDetach = function(self, o) o:clearAttachedEffects(true) end");
    EXPECT_TRUE(m_owner->detachEffect(m_owner->getAttachedEffects().front()));
    EXPECT_TRUE(m_owner->getAttachedEffects().empty());
}

TEST_F(AttachableObjectTest, AnObjectThatNeverHadAnythingAttachedAnswersEmpty)
{
    // Lua's length operator raises an error on nil, so these two lines also show that scripts get
    // an empty table from an owner with nothing attached.
    EXPECT_EQ(text("#owner:getAttachedEffects()"), "0");
    EXPECT_EQ(text("#owner:getAttachedWidgets()"), "0");
    EXPECT_FALSE(m_owner->detachWidgetById("x"));
    EXPECT_FALSE(m_owner->detachParticleEffectByName("x"));
    EXPECT_EQ(m_owner->getAttachedWidgetById("x"), nullptr);
}

TEST_F(AttachableObjectTest, AWidgetIsAttachedOnceUnderTheMapPanelAndLetGoThroughTheMap)
{
    world.parent = std::make_shared<UIWidget>();
    const UIWidgetPtr tag = widget("tag");
    // Made draggable first so that the check below proves that attaching turns it off.
    tag->setDraggable(true);
    m_owner->attachWidget(tag);
    // Attaching the same widget again changes nothing: one list entry, one onAttached and one add
    // on the map.
    m_owner->attachWidget(tag);
    EXPECT_EQ(m_owner->getAttachedWidgets().size(), 1u);
    EXPECT_EQ(takeLog(), Log{"onAttached tag"});
    EXPECT_EQ(world.calls, Log{"add tag"});
    EXPECT_EQ(tag->getParent(), world.parent);
    EXPECT_FALSE(tag->isDraggable());
    EXPECT_EQ(m_owner->getAttachedWidgetById("tag"), tag);

    // Detaching also destroys the widget, so a caller cannot attach it elsewhere afterwards.
    EXPECT_TRUE(m_owner->detachWidget(tag));
    EXPECT_EQ(takeLog(), Log{"onDetached tag"});
    EXPECT_TRUE(tag->isDestroyed());
    EXPECT_TRUE(m_owner->getAttachedWidgets().empty());
    EXPECT_FALSE(m_owner->detachWidget(tag));
}

TEST_F(AttachableObjectTest, AWidgetDestroyedElsewhereIsForgottenWithItsOnDetached)
{
    const UIWidgetPtr tag = widget("tag");
    m_owner->attachWidget(tag);
    takeLog();
    // The widget is destroyed without going through the owner, which must still drop it from its
    // list and from the map's table, or both would keep a dead widget.
    tag->destroy();
    EXPECT_EQ(takeLog(), Log{"onDetached tag"});
    EXPECT_TRUE(m_owner->getAttachedWidgets().empty());
    EXPECT_FALSE(world.isWidgetAttached(tag));
}

// A destroyed widget has let its script fields go: by id, too, "onDetached"
// runs while the widget is alive, and the map destroys it after.
TEST_F(AttachableObjectTest, ByIdTheOnDetachedRunsBeforeTheMapDestroysTheWidget)
{
    const UIWidgetPtr tag = widget("tag");
    m_owner->attachWidget(tag);
    takeLog();
    run("tag.onDetached = function(self) note('onDetached, destroyed: ' .. tostring(self:isDestroyed())) end");
    EXPECT_TRUE(m_owner->detachWidgetById("tag"));
    EXPECT_EQ(takeLog(), Log{"onDetached, destroyed: false"});
    EXPECT_TRUE(tag->isDestroyed());
    EXPECT_EQ(world.calls.back(), "remove tag");
    EXPECT_TRUE(m_owner->getAttachedWidgets().empty());
}

TEST_F(AttachableObjectTest, AWidgetAttachedToAnotherObjectIsRefused)
{
    const UIWidgetPtr tag = widget("tag");
    const auto other = std::make_shared<AttachTestOwner>();
    other->attachWidget(tag);
    takeLog();
    // Created after the first attach, so the captured error belongs to the refused second one.
    const LogCapture log;
    m_owner->attachWidget(tag);
    EXPECT_TRUE(log.saw("ERROR: Failed to attach widget tag, this widget is already attached to map."));
    EXPECT_TRUE(m_owner->getAttachedWidgets().empty());
    EXPECT_TRUE(takeLog().empty());
}

TEST_F(AttachableObjectTest, ClearingAndDyingLetWidgetsGo)
{
    const UIWidgetPtr first = widget("first");
    const UIWidgetPtr second = widget("second");
    m_owner->attachWidget(first);
    m_owner->attachWidget(second);
    takeLog();
    // The argument does not silence the scripts here as it does in clearAttachedEffects(true):
    // onDetached still runs for both, in the order of attaching.
    m_owner->clearAttachedWidgets(true);
    EXPECT_EQ(takeLog(), (Log{"onDetached first", "onDetached second"}));
    EXPECT_TRUE(first->isDestroyed());

    const UIWidgetPtr third = widget("third");
    auto doomed = std::make_shared<AttachTestOwner>();
    doomed->attachWidget(third);
    doomed->attachEffect(effect("left"));
    poll();
    // Discards the lines of the attaches, among them the `wrong owner` note of `left`, since
    // `doomed` is not the global `owner`.
    takeLog();
    doomed.reset();
    // The callbacks handed the owner to the scripts, which keep it until collected.
    run("collectgarbage() collectgarbage()");
    // Quietly: no hook of the derived owner, no script callback.
    EXPECT_TRUE(takeLog().empty());
    EXPECT_TRUE(third->isDestroyed());
    EXPECT_FALSE(world.isWidgetAttached(third));
}

}
