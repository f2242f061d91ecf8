#pragma once
// Pieces of shattered blocks: the marker a piece wears once it flies loose (a TNT crate it
// touches explodes), and the pool the pieces come from.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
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

  // Called for each break that a level start sets up, whose `pieces` halves (all it makes, halves
  // cut again included) are named `name`, appear under `parent` and hold meshes of at most
  // `vertices` vertices and `indices` triangle indices. Summed over the calls of one frame: as
  // many pieces of each name wait, as many meshes wait unused in the cut pieces' store, and each
  // parent can take as many more children, as those breaks take. Brings nothing to life.
  void Prepare(std::string_view name, std::size_t pieces, std::size_t vertices, std::size_t indices,
               engine::Transform& parent);
  // Makes sure at least `count` pieces named `name` wait, each with room for a collider of
  // `vertices` points.
  void Warm(std::string_view name, std::size_t count, std::size_t vertices);
  // Makes sure `parent` can take `count` more children without its list growing.
  void MakeRoom(engine::Transform& parent, std::size_t count);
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
  // What this frame's Prepare calls asked for, summed.
  long preparedFrame_ = -1;
  std::size_t meshesAsked_ = 0;
  std::vector<std::pair<std::string, std::size_t>> piecesAsked_;
  std::vector<std::pair<engine::Ref<engine::Transform>, std::size_t>> roomAsked_;
  std::vector<engine::GameObject*> pieces_;   // every live piece; each carries this pool as its recycler
  std::vector<engine::GameObject*> waiting_;  // hidden under the root, the last one first
};
