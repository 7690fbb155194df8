/*
 * Drives the hash map and std::map with the same keys and requires equal answers after each step,
 * through growth and repeated keys.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "KeyMap.h"

TEST(KeyMap, AgreesWithAnOrderedMapAsItGrows) {
  std::mt19937 random(1);
  KeyMap<int> map;
  std::map<std::int64_t, int> expected;
  for (int i = 0; i < 20000; ++i) {
    const std::int64_t low = random() % 100;
    // Keys differ in their lowest bits and from bit 45 up, so a hash that ignores either part
    // would make many collide. There are 10000 possible keys for 20000 rounds, which guarantees
    // repeats.
    const std::int64_t key = static_cast<std::int64_t>(random() % 100) << 45 | low;
    ASSERT_EQ(map.find(key) != nullptr, expected.contains(key));
    // A repeated key must keep the value of its first round, just as try_emplace does.
    ASSERT_EQ(map.findOrAdd(key, [i] { return i; }), expected.try_emplace(key, i).first->second);
  }
  EXPECT_EQ(map.size(), expected.size());
}
