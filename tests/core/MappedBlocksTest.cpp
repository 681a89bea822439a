// The storage of large lists: items stay whole while a list grows past the size of a block mapped on its
// own and shrinks back below it.
#include <gtest/gtest.h>

#include <vector>

#include "core/MappedBlocks.h"

namespace {

/// An item of the size of a packed move.
struct Item {
    qint64 code = 0;
    double price = 0;
    char rest[80] = {};
};

TEST(LargeListAllocatorTest, ItemsStayWholeThroughGrowthAcrossLargeBlocks)
{
    // Grown one by one past the size of a large block (mapped on its own) and shrunk back below it.
    std::vector<Item, LargeListAllocator<Item>> items;
    const qint64 count = qint64(3 * (size_t(4) << 20) / sizeof(Item));
    for (qint64 i = 0; i < count; ++i) {
        Item item;
        item.code = i;
        item.price = double(i) / 3;
        items.push_back(item);
    }
    for (qint64 i = 0; i < count; i += 997) {
        ASSERT_EQ(i, items[size_t(i)].code);
        ASSERT_EQ(double(i) / 3, items[size_t(i)].price);
    }
    items.resize(10);
    items.shrink_to_fit();
    ASSERT_EQ(10u, items.size());
    EXPECT_EQ(9, items.back().code);
}

}  // namespace
