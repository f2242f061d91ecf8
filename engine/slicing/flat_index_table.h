#pragma once
// A map from a small plain key (compared by its bytes) to an index, held in one open-addressed
// array: the slicer's lookups by edge and by welded position without a node per entry. Indices are
// handed out by the caller, so what is stored never depends on how the table is laid out.
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace engine {

template <class Key>
class FlatIndexTable {
  static_assert(std::is_trivially_copyable_v<Key>);

 public:
  // Room for about `expected` keys before the table grows.
  explicit FlatIndexTable(size_t expected = 16) { Reset(expected); }

  // Empty again with room for about `expected` keys, keeping the storage it has.
  void Clear(size_t expected) { Reset(expected); }

  // Storage for about `expected` keys, growing included, so that tables cleared for no more keys
  // than that never reach the allocator again. Keeps the keys it holds.
  void Reserve(size_t expected) {
    const size_t size = SlotsFor(expected);
    slots_.reserve(size);
    spare_.reserve(size);
  }

  // The index stored for `key`, or `fresh` stored now when the key is new (`added` tells which).
  int FindOrAdd(const Key& key, int fresh, bool& added) {
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    size_t at = Hash(key) & (slots_.size() - 1);
    for (;; at = (at + 1) & (slots_.size() - 1)) {
      Slot& s = slots_[at];
      if (s.index < 0) {
        s.key = key;
        s.index = fresh;
        ++count_;
        added = true;
        return fresh;
      }
      if (std::memcmp(&s.key, &key, sizeof(Key)) == 0) {
        added = false;
        return s.index;
      }
    }
  }

 private:
  struct Slot {
    Key key{};
    int index = -1;
  };

  static size_t Hash(const Key& key) {
    std::uint64_t h = 1469598103934665603ull;
    unsigned char bytes[sizeof(Key)];
    std::memcpy(bytes, &key, sizeof(Key));
    for (size_t i = 0; i < sizeof(Key); i += 4) {
      std::uint32_t word = 0;
      std::memcpy(&word, bytes + i, sizeof(Key) - i < 4 ? sizeof(Key) - i : 4);
      h = (h ^ word) * 0x9E3779B97F4A7C15ull;
    }
    return static_cast<size_t>(h ^ (h >> 31));
  }

  static size_t SlotsFor(size_t expected) {
    size_t size = 16;
    while (size < expected * 2) size *= 2;
    return size;
  }

  void Reset(size_t expected) {
    slots_.assign(SlotsFor(expected), Slot{});
    count_ = 0;
  }

  // The old slots move to the spare storage and the spare's storage takes the new ones, so that
  // growing again to a size met before allocates nothing.
  void Grow() {
    spare_.swap(slots_);
    const std::vector<Slot>& old = spare_;
    slots_.assign(old.size() * 2, Slot{});
    for (const Slot& s : old) {
      if (s.index < 0) continue;
      size_t at = Hash(s.key) & (slots_.size() - 1);
      while (slots_[at].index >= 0) at = (at + 1) & (slots_.size() - 1);
      slots_[at] = s;
    }
  }

  std::vector<Slot> slots_;
  std::vector<Slot> spare_;  // storage only: the slots before the last growth
  size_t count_ = 0;
};

}  // namespace engine
