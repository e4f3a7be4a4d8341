/*
 * Checks the Lua tables of store categories, above all how deep the nesting goes and which keys an
 * empty category keeps.
 */
#include "recordtest.h"

#include <client/protocol/storerecordpushes.h>
#include <client/protocol/storedata.h>

namespace {

using StoreRecordTest = RecordTest;

TEST_F(StoreRecordTest, OnlyTopLevelCategoriesCarryTheirSubcategories)
{
    // Three levels are built, but the text must stop at the second: Mounts holds Rare in C++ and
    // still shows an empty subCategories. Extras sets no parent, and its table has no such key.
    StoreCategory grandchild{.name = "Rare"};
    grandchild.parent = "Mounts";
    StoreCategory child{.name = "Mounts", .subCategories = {grandchild}, .state = 2, .icons = {"mount.png"}, .parent = "Extras"};
    const StoreCategory top{.name = "Extras", .subCategories = {child}, .state = 1, .icons = {"a.png", "b.png"}};

    const std::string childTable = table({{"name", quoted("Mounts")}, {"parent", quoted("Extras")}, {"state", "2"},
        {"icons", R"({[1]="mount.png"})"}, {"subCategories", "{}"}});
    EXPECT_EQ(shown(top),
        table({{"name", quoted("Extras")}, {"state", "1"}, {"icons", R"({[1]="a.png",[2]="b.png"})"},
            {"subCategories", "{[1]=" + childTable + "}"}}));
    // A subcategory pushed alone has no children either.
    EXPECT_EQ(shown(child), childTable);
}

TEST_F(StoreRecordTest, ACategoryWithoutIconsOrChildrenHasEmptyTables)
{
    // state, icons and subCategories appear even when unset; parent does not.
    EXPECT_EQ(shown(StoreCategory{.name = "Empty"}),
        table({{"name", quoted("Empty")}, {"state", "0"}, {"icons", "{}"}, {"subCategories", "{}"}}));
}

} // namespace
