/*
 * Walks a transform's tree with an explicit stack instead of recursion, so a caller can stop at
 * any point without visiting the rest. GetAllChildren only builds a ChildRange; the search starts
 * in begin() and goes on to the next match with each increment. The iterators point at the name
 * held in the range, so the range has to outlive them.
 */
#pragma once
// Lazy walks over a transform's descendants, depth first in pre-order (a child, then that child's
// descendants, then the next child), excluding the transform itself.
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"

class TransformExtensions {
 public:
  class ChildRange {
   public:
    class iterator {
     public:
      using iterator_category = std::input_iterator_tag;
      using value_type = engine::Transform*;
      using difference_type = std::ptrdiff_t;
      using pointer = engine::Transform**;
      using reference = engine::Transform*;

      iterator() = default;
      iterator(engine::Transform* root, const std::string* name) : name_(name) {
        if (root) stack_.emplace_back(root, 0);
        Advance();
      }
      engine::Transform* operator*() const { return current_; }
      iterator& operator++() {
        Advance();
        return *this;
      }
      // An exhausted iterator has a null current_, the same as a default-built one, and that is
      // how a loop meets end().
      bool operator==(const iterator& o) const { return current_ == o.current_; }

     private:
      // Moves to the next descendant (matching the name, when one is given).
      void Advance() {
        current_ = nullptr;
        while (!stack_.empty()) {
          auto& [node, next] = stack_.back();
          if (next >= node->childCount()) {
            stack_.pop_back();
            continue;
          }
          engine::Transform* child = node->GetChild(next++);
          // The child goes on the stack before its name is checked, so descendants of a
          // non-matching child are still searched. This push may leave node and next dangling,
          // which is why the index moves on first.
          stack_.emplace_back(child, 0);
          if (!name_ || child->gameObject()->name() == *name_) {
            current_ = child;
            return;
          }
        }
      }
      std::vector<std::pair<engine::Transform*, int>> stack_;
      const std::string* name_ = nullptr;
      engine::Transform* current_ = nullptr;
    };

    ChildRange(engine::Transform* root, std::string name, bool byName)
        : root_(root), name_(std::move(name)), byName_(byName) {}
    iterator begin() const { return iterator(root_, byName_ ? &name_ : nullptr); }
    iterator end() const { return iterator(); }

   private:
    engine::Transform* root_;
    std::string name_;
    bool byName_;
  };

  static ChildRange GetAllChildren(engine::Transform* self) { return ChildRange(self, {}, false); }
  static ChildRange GetAllChildren(engine::Transform* self, std::string name) {
    return ChildRange(self, std::move(name), true);
  }
};
