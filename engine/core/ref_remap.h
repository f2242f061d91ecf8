#pragma once
// Used while copying a template: maps every object and component of the template to its copy, so
// that references pointing inside the template point inside the copy. References to anything
// outside the template are left as they are.
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class RefRemap {
 public:
  void Add(const Object* from, Object* to) { map_[from] = to; }

  template <class T>
  void operator()(Ref<T>& ref) const {
    if (!ref) return;
    auto it = map_.find(ref.raw());
    if (it == map_.end()) return;
    ref = Ref<T>(dynamic_cast<T*>(it->second));
  }
  template <class T>
  void operator()(std::vector<Ref<T>>& refs) const {
    for (auto& r : refs) (*this)(r);
  }
  // Raw pointers that are known to point into the same tree.
  template <class T>
  void operator()(T*& ptr) const {
    if (!ptr) return;
    auto it = map_.find(ptr);
    if (it != map_.end()) ptr = dynamic_cast<T*>(it->second);
  }

 private:
  std::unordered_map<const Object*, Object*> map_;
};

}  // namespace engine
