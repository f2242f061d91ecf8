#pragma once
// Pieces of shattered blocks: the marker a piece wears once it flies loose (a TNT crate it
// touches explodes), and the pool the pieces come from.
#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/slicing/mesh_slicer.h"

class Debris : public engine::ComponentBase<Debris> {};

// Kept pieces, one pool per engine (DebrisPool::Of). A kept piece is an object with, in this order,
// a MeshFilter, a MeshRenderer and a disabled Rigidbody, MeshCollider and Debris: a cut takes it
// as one of its halves (engine::PieceSource), and a breaker that sets a piece loose enables
// its body, collider and marker in the order a new piece would add them. Waiting pieces are hidden
// under the pool's own root: not awake, no body in any world, nothing drawn from any generator.
//
// A piece destroyed whose body never came to life (a half cut again in the same frame) comes back
// at the end of the frame with its mesh and materials let go, and reads as absent through every
// reference made before; a piece whose body came to life is destroyed for good then instead, so a
// piece handed out always starts as a new one would. Pieces that leave with their level are
// forgotten. Steady play allocates nothing once as many pieces wait as the blasts take.
class DebrisPool final : public engine::Recycler, public engine::PieceSource {
 public:
  explicit DebrisPool(engine::Engine& engine) : engine_(engine) {}
  DebrisPool(const DebrisPool&) = delete;
  DebrisPool& operator=(const DebrisPool&) = delete;
  // Pieces still out go on as plain objects.
  ~DebrisPool();
  static DebrisPool& Of(engine::Engine& engine);

  // Makes sure at least `count` pieces named `name` wait, each with room for a collider of
  // `vertices` points. Brings none to life.
  void Warm(std::string_view name, std::size_t count, std::size_t vertices);
  // A waiting piece named as `victim` (else a new one), hidden, the last child of `victim`'s parent.
  engine::GameObject* TakePiece(engine::GameObject& victim) override;

  std::size_t waiting() const { return waiting_.size(); }
  std::size_t waiting(std::string_view name) const;
  std::size_t pieces() const { return pieces_.size(); }

  void Recycle(engine::GameObject& piece) override;
  void Forget(engine::GameObject& piece) override;

 private:
  engine::Transform* Root();
  engine::GameObject* Make(std::string_view name, std::size_t vertices);

  engine::Engine& engine_;
  engine::Ref<engine::GameObject> root_;
  std::vector<engine::GameObject*> pieces_;   // every live piece; each carries this pool as its recycler
  std::vector<engine::GameObject*> waiting_;  // hidden under the root, the last one first
};
