/*
 * Tracks references made while a tree of objects is being copied and turns those into the template
 * towards the copy. The constructor collects the parts, sorts them by life token and becomes the
 * thread's active copy; RefBase then reports to it through Note and Forget. Pair records the
 * copies, which Relink needs to move the references. CheckPlainPointers afterwards searches the
 * copied components for raw addresses of template parts.
 */
#include "engine/core/template_copy.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <typeinfo>
#include <unordered_set>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"

namespace engine {

thread_local constinit TemplateCopy* RefBase::activeCopy_ = nullptr;

// Neither call tests activeCopy_, so both may be made only while a copy is active on this thread.
void RefBase::Note() { activeCopy_->Note(*this); }
void RefBase::Forget() { activeCopy_->Forget(*this); }

namespace {

constexpr std::uintptr_t kEmpty = 0, kRemoved = 1;

std::size_t SlotOf(std::uintptr_t key, std::size_t mask) {
  // The shift drops the low bits that aligned addresses share; the mask works as a remainder only
  // because the table size is a power of two.
  return static_cast<std::size_t>((key >> 3) * 0x9E3779B97F4A7C15ull) & mask;
}

}  // namespace

void TemplateCopy::NotedSet::Clear() {
  std::fill(slots.begin(), slots.end(), kEmpty);
  used = 0;
}

void TemplateCopy::NotedSet::Insert(RefBase* ref) {
  const auto key = reinterpret_cast<std::uintptr_t>(ref);
  // Removed slots count too, so at least half the table stays empty and every probe ends. With 64
  // slots, an insert that finds 32 in use grows the table to 128, and reinserting only live keys
  // drops the removed marks.
  if ((used + 1) * 2 > slots.size()) {
    std::vector<std::uintptr_t> old = std::move(slots);
    slots.assign(std::max<std::size_t>(64, old.size() * 2), kEmpty);
    used = 0;
    for (std::uintptr_t k : old)
      if (k > kRemoved) Insert(reinterpret_cast<RefBase*>(k));
  }
  const std::size_t mask = slots.size() - 1;
  std::size_t removed = slots.size();
  for (std::size_t i = SlotOf(key, mask);; i = (i + 1) & mask) {
    if (slots[i] == key) return;
    // An earlier removed slot is reused, but only after an empty slot proves that the key is not
    // stored further along.
    if (slots[i] == kRemoved && removed == slots.size()) removed = i;
    if (slots[i] == kEmpty) {
      if (removed != slots.size()) {
        slots[removed] = key;
      } else {
        slots[i] = key;
        ++used;
      }
      return;
    }
  }
}

void TemplateCopy::NotedSet::Erase(RefBase* ref) {
  if (slots.empty()) return;
  const auto key = reinterpret_cast<std::uintptr_t>(ref);
  const std::size_t mask = slots.size() - 1;
  for (std::size_t i = SlotOf(key, mask); slots[i] != kEmpty; i = (i + 1) & mask)
    if (slots[i] == key) {
      // Marking the slot empty would cut the probe chain and hide keys stored beyond it.
      slots[i] = kRemoved;
      return;
    }
}

// Nested copies take one work area each.
thread_local std::vector<std::unique_ptr<TemplateCopy::Work>> TemplateCopy::spareWork_;

TemplateCopy::Work* TemplateCopy::TakeWork() {
  if (spareWork_.empty()) return new Work;
  Work* w = spareWork_.back().release();
  spareWork_.pop_back();
  return w;
}

void TemplateCopy::GiveBack(Work* work) {
  work->parts.clear();
  work->noted.Clear();
  work->copiedComponents.clear();
  spareWork_.emplace_back(work);
}

TemplateCopy::TemplateCopy(const GameObject& original) : previous_(RefBase::activeCopy_), work_(TakeWork()) {
  Collect(original);
  std::sort(work_->parts.begin(), work_->parts.end(),
            [](const Parts& a, const Parts& b) { return a.token < b.token; });
  // Comes last: Note uses Find, whose binary search needs the sorted list.
  RefBase::activeCopy_ = this;
}

TemplateCopy::~TemplateCopy() {
  // Relink may already have restored the previous copy. Nested copies have to end in reverse
  // order, or this would reinstate the wrong one.
  if (active_) RefBase::activeCopy_ = previous_;
  GiveBack(work_);
}

void TemplateCopy::Collect(const GameObject& object) {
  work_->parts.push_back({object.life().get(), &object});
  for (const auto& c : object.components()) work_->parts.push_back({c->life().get(), c.get()});
  for (const Transform* child : object.transform()->children()) Collect(*child->gameObject());
}

TemplateCopy::Parts* TemplateCopy::Find(const LifeToken* token) {
  auto& parts = work_->parts;
  auto it = std::lower_bound(parts.begin(), parts.end(), token, [](const Parts& p, const LifeToken* t) { return p.token < t; });
  return it != parts.end() && it->token == token ? &*it : nullptr;
}

const TemplateCopy::Parts* TemplateCopy::Find(const LifeToken* token) const {
  return const_cast<TemplateCopy*>(this)->Find(token);
}

void TemplateCopy::Pair(const Object& part, Object& copy) {
  if (Parts* p = Find(part.life().get())) p->copy = &copy;
}

// Also handles reassignment: a reference that no longer leads to a template part is taken out
// again.
void TemplateCopy::Note(RefBase& ref) {
  if (ref.life_ && Find(ref.life_.get())) work_->noted.Insert(&ref);
  else work_->noted.Erase(&ref);
}

void TemplateCopy::Relink() {
  RefBase::activeCopy_ = previous_;
  active_ = false;
  for (std::uintptr_t slot : work_->noted.slots) {
    if (slot <= kRemoved) continue;
    RefBase* ref = reinterpret_cast<RefBase*>(slot);
    if (!ref->life_) continue;
    const Parts* found = Find(ref->life_.get());
    if (!found || !found->copy) continue;
    const Object* part = found->part;
    Object* copy = found->copy;
    // The part and its copy have the same type and layout, so the referenced base sits at the same
    // offset from the object in both.
    if (typeid(*part) != typeid(*copy)) continue;
    // target_ may point at a base inside the object: 16 bytes into a part at 0x1000 becomes 16
    // bytes into its copy at 0x5000, which is 0x5010.
    const auto offset = reinterpret_cast<std::uintptr_t>(ref->target_) - reinterpret_cast<std::uintptr_t>(part);
    ref->target_ = reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(copy) + offset);
    ref->life_ = copy->life();
    ref->generation_ = copy->life()->generation;
    ref->own_ = true;
  }
  work_->noted.Clear();
}

namespace {

std::string TypeName(const std::type_info& type) {
  int status = 0;
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string out = status == 0 && name ? name : type.name();
  std::free(name);
  return out;
}

}  // namespace

std::vector<TemplateCopy::PlainPointer> TemplateCopy::CheckPlainPointers() const {
  std::unordered_set<std::uintptr_t> addresses;
  for (const Parts& parts : work_->parts) {
    addresses.insert(reinterpret_cast<std::uintptr_t>(parts.part));
    // The Object base may not sit at the front of the full object, so both its address and that of
    // the full object are looked for.
    addresses.insert(reinterpret_cast<std::uintptr_t>(dynamic_cast<const void*>(parts.part)));
  }
  std::vector<PlainPointer> found;
  for (const Component* c : work_->copiedComponents) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(dynamic_cast<const void*>(c));
    const std::size_t size = c->footprint();
    for (std::size_t at = 0; at + sizeof(std::uintptr_t) <= size; at += alignof(std::uintptr_t)) {
      std::uintptr_t word;
      std::memcpy(&word, bytes + at, sizeof word);
      if (addresses.contains(word)) found.push_back({TypeName(typeid(*c)), at});
    }
  }
  return found;
}

}  // namespace engine
