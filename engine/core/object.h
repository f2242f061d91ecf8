#pragma once
// Base of scene objects and components, and Ref<T>: a reference that reads as absent once its
// target is destroyed (it never dangles).
#include <memory>
#include <string>
#include <utility>

namespace engine {

// Shared between an object and every Ref to it; outlives the object.
struct LifeToken {
  bool alive = true;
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
  void set_name(std::string n) { name_ = std::move(n); }
  bool alive() const { return life_->alive; }
  const std::shared_ptr<LifeToken>& life() const { return life_; }

 protected:
  // Marks the object as gone for every Ref before the memory itself is released.
  void MarkDead() { life_->alive = false; }

 private:
  std::string name_;
  std::shared_ptr<LifeToken> life_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : ptr_(target) {
    if (target) life_ = target->life();
  }
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : ptr_(other.raw()), life_(other.token()) {}

  // The target, or nullptr once it is destroyed.
  T* get() const { return (life_ && life_->alive) ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* o) const { return get() == o; }

  void reset() {
    ptr_ = nullptr;
    life_.reset();
  }
  // Unchecked access for the engine's reference remapping.
  T* raw() const { return ptr_; }
  const std::shared_ptr<LifeToken>& token() const { return life_; }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<LifeToken> life_;
};

}  // namespace engine
