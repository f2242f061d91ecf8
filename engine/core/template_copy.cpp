#include "engine/core/template_copy.h"

#include <cxxabi.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <typeinfo>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"

namespace engine {

thread_local constinit TemplateCopy* RefBase::activeCopy_ = nullptr;

void RefBase::Note() { activeCopy_->Note(*this); }
void RefBase::Forget() { activeCopy_->Forget(*this); }

TemplateCopy::TemplateCopy(const GameObject& original) : previous_(RefBase::activeCopy_) {
  Collect(original);
  RefBase::activeCopy_ = this;
}

TemplateCopy::~TemplateCopy() {
  if (active_) RefBase::activeCopy_ = previous_;
}

void TemplateCopy::Collect(const GameObject& object) {
  parts_.emplace(object.life().get(), Parts{&object});
  for (const auto& c : object.components()) parts_.emplace(c->life().get(), Parts{c.get()});
  for (const Transform* child : object.transform()->children()) Collect(*child->gameObject());
}

void TemplateCopy::Pair(const Object& part, Object& copy) {
  auto it = parts_.find(part.life().get());
  if (it != parts_.end()) it->second.copy = &copy;
}

void TemplateCopy::Note(RefBase& ref) {
  if (ref.life_ && parts_.contains(ref.life_.get())) noted_.insert(&ref);
  else noted_.erase(&ref);
}

void TemplateCopy::Relink() {
  RefBase::activeCopy_ = previous_;
  active_ = false;
  for (RefBase* ref : noted_) {
    if (!ref->life_) continue;
    auto it = parts_.find(ref->life_.get());
    if (it == parts_.end() || !it->second.copy) continue;
    const Object* part = it->second.part;
    Object* copy = it->second.copy;
    // The part and its copy have the same type and layout, so the referenced base sits at the same
    // offset from the object in both.
    if (typeid(*part) != typeid(*copy)) continue;
    const auto offset = reinterpret_cast<std::uintptr_t>(ref->target_) - reinterpret_cast<std::uintptr_t>(part);
    ref->target_ = reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(copy) + offset);
    ref->life_ = copy->life();
    ref->generation_ = copy->life()->generation;
    ref->own_ = true;
  }
  noted_.clear();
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
  for (const auto& [token, parts] : parts_) {
    addresses.insert(reinterpret_cast<std::uintptr_t>(parts.part));
    addresses.insert(reinterpret_cast<std::uintptr_t>(dynamic_cast<const void*>(parts.part)));
  }
  std::vector<PlainPointer> found;
  for (const Component* c : copiedComponents_) {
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
