#pragma once
// Typed casts of components that stay cheap on hot paths.
//
// ComponentCast<T>(c) answers exactly what dynamic_cast<T*>(c) answers. The first question for a
// pair (complete type of c, T) is settled with dynamic_cast and its answer remembered as the byte
// offset from the Component part to the T part, which is fixed for a given complete type (no
// component type uses virtual inheritance). Later questions cost a type identity read and a probe
// of a small table. The table is per thread, fixed in size and never allocates; when it is full,
// questions it cannot hold fall back to dynamic_cast.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

#include "engine/core/component.h"

namespace engine {

namespace component_cast_detail {

inline constexpr std::intptr_t kNotA = INTPTR_MIN;  // the complete type has no unambiguous T part
inline constexpr std::size_t kSlotBits = 11;
inline constexpr std::size_t kSlots = std::size_t{1} << kSlotBits;
inline constexpr std::size_t kProbes = 16;

struct Slot {
  const std::type_info* from;  // complete type of the component; nullptr = empty slot
  const std::type_info* to;
  std::intptr_t offset;
};

struct Table {
  Slot slots[kSlots];
};

inline thread_local constinit Table table{};

inline std::size_t SlotOf(const std::type_info* from, const std::type_info* to) {
  const auto a = reinterpret_cast<std::uintptr_t>(from) >> 4;
  const auto b = reinterpret_cast<std::uintptr_t>(to) >> 4;
  const std::uint64_t h = (static_cast<std::uint64_t>(a) * 0x9E3779B97F4A7C15ull) ^ static_cast<std::uint64_t>(b);
  return static_cast<std::size_t>((h * 0xC2B2AE3D27D4EB4Full) >> (64 - kSlotBits));
}

}  // namespace component_cast_detail

template <class T>
T* ComponentCast(Component* c) {
  static_assert(std::is_polymorphic_v<T>, "ComponentCast needs a polymorphic target type");
  if constexpr (std::is_same_v<T, Component>) {
    return c;
  } else {
    namespace d = component_cast_detail;
    if (!c) return nullptr;
    const std::type_info* from = &typeid(*c);
    const std::type_info* to = &typeid(T);
    const auto base = reinterpret_cast<std::uintptr_t>(c);
    const std::size_t start = d::SlotOf(from, to);
    for (std::size_t i = 0; i < d::kProbes; ++i) {
      d::Slot& s = d::table.slots[(start + i) & (d::kSlots - 1)];
      if (s.from == from && s.to == to)
        return s.offset == d::kNotA ? nullptr : reinterpret_cast<T*>(base + static_cast<std::uintptr_t>(s.offset));
      if (!s.from) {
        T* answer = dynamic_cast<T*>(c);
        s.from = from;
        s.to = to;
        s.offset = answer ? static_cast<std::intptr_t>(reinterpret_cast<std::uintptr_t>(answer) - base) : d::kNotA;
        return answer;
      }
    }
    return dynamic_cast<T*>(c);
  }
}

template <class T>
const T* ComponentCast(const Component* c) {
  return ComponentCast<T>(const_cast<Component*>(c));
}

}  // namespace engine
