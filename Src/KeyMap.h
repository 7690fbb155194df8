#pragma once

#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

/// A hash map from non-negative 64-bit keys that is searched and added to, but never walked. It is
/// one array with linear probing, and allocates nothing while it is empty.
///
/// Pointers and references to values are good until the next addition.
template <class Value>
class KeyMap {
 public:
  /// The value under `key`, or null.
  const Value* find(std::int64_t key) const {
    if (slots.empty()) return nullptr;
    const Slot& slot = slots[placeOf(key)];
    return slot.key == VACANT ? nullptr : &slot.value;
  }

  /// For a key that is new.
  Value& add(std::int64_t key, const Value& value) {
    assert(key >= 0 && !find(key));
    if (4 * ++count > 3 * slots.size()) grow();
    return (slots[placeOf(key)] = {key, value}).value;
  }

  /// The value under `key`; `make()` supplies it when the key is new.
  template <class Make>
  Value& findOrAdd(std::int64_t key, Make make) {
    const Value* known = find(key);
    return known ? const_cast<Value&>(*known) : add(key, make());
  }

  std::size_t size() const { return count; }

 private:
  static constexpr std::int64_t VACANT = -1;

  struct Slot {
    std::int64_t key = VACANT;
    Value value{};
  };

  /// The slot that holds the key, or the vacant one that would.
  std::size_t placeOf(std::int64_t key) const {
    // Grid keys are highly regular; the top bits of their product with 2^64 / golden ratio are not.
    const std::uint64_t hash = static_cast<std::uint64_t>(key) * 0x9E3779B97F4A7C15;
    auto place = static_cast<std::size_t>(hash >> (64 - std::countr_zero(slots.size())));
    while (slots[place].key != key && slots[place].key != VACANT) {
      place = (place + 1) & (slots.size() - 1);
    }
    return place;
  }

  void grow() {
    const std::size_t capacity = slots.empty() ? 16 : 2 * slots.size();
    for (const Slot& slot : std::exchange(slots, std::vector<Slot>(capacity))) {
      if (slot.key != VACANT) slots[placeOf(slot.key)] = slot;
    }
  }

  std::vector<Slot> slots;  // none, or a power of two
  std::size_t count = 0;
};
