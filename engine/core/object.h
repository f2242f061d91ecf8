#pragma once
// Base of scene objects and components, and Ref<T>: a reference that reads as absent once its
// target is destroyed (it never dangles) or returned to a pool.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace engine {

// Shared between an object and every Ref to it; outlives the object.
struct LifeToken {
  bool alive = true;
  // Grows each time the object is handed back to a pool: references made before then read as absent.
  std::uint32_t generation = 0;
};

class Object {
 public:
  Object() : life_(std::make_shared<LifeToken>()) {}
  // A copy is a new object with its own life.
  Object(const Object& other) : name_(other.name_), life_(std::make_shared<LifeToken>()) {}
  Object& operator=(const Object& other) {
    name_ = other.name_;
    return *this;
  }
  virtual ~Object() { life_->alive = false; }

  const std::string& name() const { return name_; }
  // Copied into the name's own storage: a name no longer than the longest it has held allocates
  // nothing.
  void set_name(std::string_view n) { name_.assign(n); }
  // Room for a name of `bytes` bytes.
  void ReserveName(std::size_t bytes) { name_.reserve(bytes); }
  bool alive() const { return life_->alive; }
  const std::shared_ptr<LifeToken>& life() const { return life_; }
  // Every reference made so far reads as absent, as if the object were destroyed; the object itself
  // lives on (a pool hands it out again), and references made from now on see it.
  void RenewIdentity() { ++life_->generation; }

 protected:
  // Marks the object as gone for every Ref before the memory itself is released.
  void MarkDead() { life_->alive = false; }

 private:
  std::string name_;
  std::shared_ptr<LifeToken> life_;
};

class TemplateCopy;

// The untyped part of every Ref. While a template is being copied on this thread (see
// TemplateCopy), every reference made or assigned that leads into the template is noted, so that
// it can be re-linked to the matching part of the copy once the whole tree exists. Outside a copy
// this costs one thread-local read per copy or destruction.
class RefBase {
 protected:
  RefBase() = default;
  RefBase(void* target, std::shared_ptr<LifeToken> life)
      : target_(target), life_(std::move(life)), generation_(life_ ? life_->generation : 0) {}
  // A copy sees the target's present identity; only the copied tree's own wiring follows it (below).
  RefBase(const RefBase& other) : target_(other.target_), life_(other.life_), generation_(other.SeenGeneration()) {
    Noted();
  }
  RefBase(RefBase&& other) noexcept
      : target_(other.target_), life_(std::move(other.life_)), generation_(other.generation_), own_(other.own_) {
    Noted();
  }
  RefBase& operator=(const RefBase& other) {
    if (this != &other) {
      target_ = other.target_;
      life_ = other.life_;
      generation_ = other.SeenGeneration();
      own_ = false;
      Noted();
    }
    return *this;
  }
  RefBase& operator=(RefBase&& other) noexcept {
    if (this != &other) {
      target_ = other.target_;
      life_ = std::move(other.life_);
      generation_ = other.generation_;
      own_ = other.own_;
      Noted();
    }
    return *this;
  }
  ~RefBase() {
    if (activeCopy_) Forget();
  }

  void Noted() {
    if (activeCopy_) Note();
  }
  // The target is alive and is still the one this reference was made to.
  bool Current() const { return life_ && life_->alive && (own_ || life_->generation == generation_); }
  std::uint32_t SeenGeneration() const { return own_ && life_ ? life_->generation : generation_; }

  void* target_ = nullptr;
  std::shared_ptr<LifeToken> life_;
  std::uint32_t generation_ = 0;
  // Set on the references between the parts of one copied tree (a template copy's re-linked
  // wiring): they follow their target through its returns to a pool, as the tree goes back whole.
  bool own_ = false;

 private:
  friend class TemplateCopy;
  void Note();    // tells the active copy about this reference
  void Forget();  // tells the active copy that this reference is gone
  static thread_local constinit TemplateCopy* activeCopy_;
};

template <class T>
class Ref : public RefBase {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : RefBase(target, target ? target->life() : nullptr) { Noted(); }
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : RefBase(static_cast<T*>(other.raw()), other.token()) {
    generation_ = other.seenGeneration();
    Noted();
  }

  // The target, or nullptr once it is destroyed or returned to a pool.
  T* get() const { return Current() ? raw() : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* o) const { return get() == o; }

  void reset() {
    target_ = nullptr;
    life_.reset();
    generation_ = 0;
    own_ = false;
  }
  // Unchecked access, for identity comparisons of possibly destroyed targets.
  T* raw() const { return static_cast<T*>(target_); }
  const std::shared_ptr<LifeToken>& token() const { return life_; }
  // The identity of the target this reference sees (see Object::RenewIdentity).
  std::uint32_t seenGeneration() const { return SeenGeneration(); }
};

}  // namespace engine
