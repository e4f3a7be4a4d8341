// The table of widgets attached to map objects: one entry a widget, owners
// held weakly, and widgets destroyed once as they leave it.

#include "thingstest.h"

#include <client/things/attachableobject.h>
#include <client/things/attachedwidgetregistry.h>
#include <framework/ui/widget/uiwidget.h>

#include <memory>

namespace {

// A new fixture is built for each test, so each one starts with an empty table of its own. Widgets
// and owners are bare objects held by the test's shared pointers, so dropping such a pointer is
// enough to end an owner.
class AttachedWidgetRegistryTest : public thingstest::ThingsTest
{
protected:
    AttachedWidgetRegistry m_registry;
};

}

TEST_F(AttachedWidgetRegistryTest, AWidgetIsEnteredOnceWithItsFirstOwnerAndNullIsIgnored)
{
    const auto widget = std::make_shared<UIWidget>();
    const auto first = std::make_shared<AttachableObject>();
    const auto second = std::make_shared<AttachableObject>();
    m_registry.add(nullptr, first);
    EXPECT_TRUE(m_registry.empty());

    m_registry.add(widget, first);
    // Adding the same widget again must not replace the entry, so its owner is still the first
    // one.
    m_registry.add(widget, second);
    ASSERT_EQ(m_registry.entries().size(), 1u);
    EXPECT_TRUE(m_registry.contains(widget));
    EXPECT_EQ(m_registry.entries().at(widget).lock(), first);
}

TEST_F(AttachedWidgetRegistryTest, RemovingDestroysOnlyAWidgetItHeldAndNotDestroyedYet)
{
    const auto owner = std::make_shared<AttachableObject>();
    const auto stranger = std::make_shared<UIWidget>();
    EXPECT_FALSE(m_registry.remove(stranger));
    EXPECT_FALSE(stranger->isDestroyed()) << "a widget the table never held is left alone";

    const auto held = std::make_shared<UIWidget>();
    m_registry.add(held, owner);
    EXPECT_TRUE(m_registry.remove(held));
    EXPECT_TRUE(held->isDestroyed());
    EXPECT_FALSE(m_registry.contains(held));
    // The return value tells whether the table held the widget, so a repeated removal gives false.
    EXPECT_FALSE(m_registry.remove(held));

    const auto destroyedElsewhere = std::make_shared<UIWidget>();
    m_registry.add(destroyedElsewhere, owner);
    // The entry stays behind when the widget is destroyed from outside. The removal must still
    // find it, erase it and return true.
    destroyedElsewhere->destroy();
    EXPECT_TRUE(m_registry.remove(destroyedElsewhere));
    EXPECT_FALSE(m_registry.contains(destroyedElsewhere));
}

TEST_F(AttachedWidgetRegistryTest, ClearingDestroysAndLetsGoOfEveryWidget)
{
    const auto owner = std::make_shared<AttachableObject>();
    const auto first = std::make_shared<UIWidget>();
    const auto second = std::make_shared<UIWidget>();
    m_registry.add(first, owner);
    m_registry.add(second, owner);
    // Leaves one living and one already destroyed widget, so that clear has to cope with both.
    second->destroy();

    m_registry.clear();
    EXPECT_TRUE(m_registry.empty());
    EXPECT_TRUE(first->isDestroyed());
    EXPECT_EQ(first.use_count(), 1) << "the table keeps no widget alive";
    EXPECT_EQ(second.use_count(), 1);
}

TEST_F(AttachedWidgetRegistryTest, LiveEntriesHoldTheLivingOwnersAndSkipTheDeadOnes)
{
    auto dying = std::make_shared<AttachableObject>();
    const auto living = std::make_shared<AttachableObject>();
    const auto orphan = std::make_shared<UIWidget>();
    const auto kept = std::make_shared<UIWidget>();
    m_registry.add(orphan, dying);
    m_registry.add(kept, living);
    // Drops the last strong reference. The table holds owners weakly, so the owner ends here while
    // its entry remains.
    dying.reset();

    // The result leaves out entries whose owner can no longer be locked, but does not erase them
    // from the table.
    const AttachedWidgetRegistry::LiveEntries live = m_registry.liveEntries();
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live[0].first, kept);
    EXPECT_EQ(live[0].second, living);
    EXPECT_TRUE(m_registry.contains(orphan)) << "the entry stays until its owner lets it go";
}
