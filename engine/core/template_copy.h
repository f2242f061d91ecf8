#pragma once
// A copy of a tree of objects in progress, on this thread. While one is active, every Ref that is
// made or assigned and leads to a part of the template is noted; Relink() then points each noted
// reference at the matching part of the copy. Components therefore need no list of their
// references: copying a component (its copy constructor) is all it takes, and a reference added
// to a component later is re-linked with no other edit. References to anything outside the
// template are left as they are.
#include <cstddef>
#include <string>
#include <unordered_map>
#include <unordered_set>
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
  void AddCopiedComponent(const Component& copy) { copiedComponents_.push_back(&copy); }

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
    const Object* part;
    Object* copy = nullptr;
  };
  void Collect(const GameObject& object);
  void Note(RefBase& ref);
  void Forget(RefBase& ref) { noted_.erase(&ref); }

  TemplateCopy* previous_;
  bool active_ = true;
  std::unordered_map<const LifeToken*, Parts> parts_;
  std::unordered_set<RefBase*> noted_;
  std::vector<const Component*> copiedComponents_;
};

}  // namespace engine
