// The engine's object tables: handles of ended objects are refused, and new objects take the
// lowest free places, so the places in use gather at the bottom after a burst.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "framework/sound/engine/SlotPool.h"

namespace wembric::engine::testing {
namespace {

struct Tag;

TEST(SlotPoolTest, AfterABurstEndsNewObjectsTakeTheLowestPlaces) {
    SlotPool<int, Tag> pool;
    std::vector<Handle<Tag>> burst;
    for (int i = 0; i < 4000; ++i) burst.push_back(pool.Add(i));
    // The burst ends in the order it began, then backwards: either way the next objects go low.
    for (bool backwards : {false, true}) {
        SCOPED_TRACE(backwards ? "ended backwards" : "ended in order");
        if (backwards) std::reverse(burst.begin(), burst.end());
        for (Handle<Tag> handle : burst) ASSERT_TRUE(pool.Remove(handle));
        burst.clear();
        for (int i = 0; i < 64; ++i) {
            Handle<Tag> handle = pool.Add(i);
            EXPECT_EQ(handle.Index, static_cast<uint32_t>(i));
            burst.push_back(handle);
        }
        for (int i = 64; i < 4000; ++i) burst.push_back(pool.Add(i));
    }
}

TEST(SlotPoolTest, AReusedPlaceRefusesTheHandlesOfItsEarlierObjects) {
    SlotPool<int, Tag> pool;
    Handle<Tag> first = pool.Add(1);
    Handle<Tag> second = pool.Add(2);
    ASSERT_TRUE(pool.Remove(first));
    Handle<Tag> third = pool.Add(3);
    EXPECT_EQ(third.Index, first.Index);
    EXPECT_EQ(pool.Find(first), nullptr);
    EXPECT_FALSE(pool.Remove(first));
    ASSERT_NE(pool.Find(third), nullptr);
    EXPECT_EQ(*pool.Find(third), 3);
    EXPECT_EQ(*pool.Find(second), 2);
    EXPECT_EQ(pool.Count(), 2u);
}

}  // namespace
}  // namespace wembric::engine::testing
