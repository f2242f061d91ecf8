#pragma once
// A copy of a tree of objects in progress, on this thread. While one is active, every Ref that is
// made or assigned and leads to a part of the template is noted; Relink() then points each noted
// reference at the matching part of the copy. Components therefore need no list of their
// references: copying a component (its copy constructor) is all it takes, and a reference added
// to a component later is re-linked with no other edit. References to anything outside the
// template are left as they are.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class Component;
class GameObject;

class TemplateCopy {
 public:
  // Starts copying the tree under `original` (which is every template part) on this thread.
  explicit TemplateCopy(const GameObject& original);
  // Ends the copy on this thread if Relink() has not.
  ~TemplateCopy();
  TemplateCopy(const TemplateCopy&) = delete;
  TemplateCopy& operator=(const TemplateCopy&) = delete;

  // Records that `copy` is the copy of template part `part`.
  void Pair(const Object& part, Object& copy);
  // Records a component made by the copy, for CheckPlainPointers().
  void AddCopiedComponent(const Component& copy) { work_->copiedComponents.push_back(&copy); }

  // Ends copying and re-links every noted reference whose template part has a copy.
  void Relink();

  // A plain pointer inside a copied component that still holds the address of a template part:
  // such a member cannot be re-linked and would keep pointing into the template.
  struct PlainPointer {
    std::string component;  // the component's type
    std::size_t offset;     // byte offset of the pointer inside the component
  };
  // Scans the copied components' own bytes for template addresses (call after Relink()).
  std::vector<PlainPointer> CheckPlainPointers() const;

 private:
  friend class RefBase;
  struct Parts {
    const LifeToken* token;
    const Object* part;
    Object* copy = nullptr;
  };
  // The references noted so far: an open-addressed set of addresses (empty slots 0, removed ones 1).
  struct NotedSet {
    std::vector<std::uintptr_t> slots;
    std::size_t used = 0;  // slots not empty (live or removed)
    void Clear();
    void Insert(RefBase* ref);
    void Erase(RefBase* ref);
  };
  // What a copy works in; kept per thread between copies, so that copying allocates nothing once
  // the largest tree so far has been copied.
  struct Work {
    std::vector<Parts> parts;  // sorted by token
    NotedSet noted;
    std::vector<const Component*> copiedComponents;
  };
  static thread_local std::vector<std::unique_ptr<Work>> spareWork_;  // finished copies' work areas
  static Work* TakeWork();
  static void GiveBack(Work* work);
  void Collect(const GameObject& object);
  Parts* Find(const LifeToken* token);
  const Parts* Find(const LifeToken* token) const;
  void Note(RefBase& ref);
  void Forget(RefBase& ref) { work_->noted.Erase(&ref); }

  TemplateCopy* previous_;
  bool active_ = true;
  Work* work_;
};

}  // namespace engine
