#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

/// A hash map from 64-bit keys that is searched and added to, but never walked.
template <class Value>
class KeyMap {
 public:
  /// The value under `key`, or null. The pointer is good until the next addition.
  const Value* find(std::int64_t key) const {
    const auto found = entries.find(key);
    return found == entries.end() ? nullptr : &found->second;
  }

  /// The value under `key`; `make()` supplies it when the key is new, and must not use this map.
  template <class Make>
  Value& findOrAdd(std::int64_t key, Make make) {
    const auto found = entries.find(key);
    return found != entries.end() ? found->second : add(key, make());
  }

  /// For a key that is new.
  Value& add(std::int64_t key, const Value& value) {
    return entries.emplace(key, value).first->second;
  }

  std::size_t size() const { return entries.size(); }

 private:
  std::unordered_map<std::int64_t, Value> entries{100};
};
