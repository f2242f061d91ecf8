#pragma once
// Shatters a mesh into pieces with random planes and sets the pieces loose as physical debris
// pushed by a radial explosion force.
//
// Breaking replaces the target by its pieces. Cut on demand, the target object itself is sliced
// (and so destroyed at the end of the frame) and the pieces appear at once under the piece root.
// Pre-broken at creation (the preBreakOnAwake setting), a hidden stand-in of the target is cut instead: the
// pieces wait, hidden, under the target (so they follow it while it is pushed about) and the target
// stays whole until BreakAndExplode shows them and destroys it.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "engine/physics/colliders.h"
#include "engine/math/vector3.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/slicing/mesh_slicer.h"
#include "game/level/i_start_level.h"

// Breaking on demand takes the pieces from the engine's DebrisPool, which every breaker tops up
// at its level's start with as many pieces as its break makes (halves cut again included).
class MeshBreaker : public engine::ComponentBase<MeshBreaker>, public IStartLevel {
 public:
  // The authored settings.
  struct Settings {
    engine::Ref<engine::Renderer> target;      // the mesh to shatter
    engine::Ref<engine::Transform> pieceRoot;  // parent of the pieces; the breaker's parent when absent
    bool preBreakOnAwake = false;
    std::shared_ptr<engine::Material> capMaterial;  // of the cut faces; the target's material when absent
    int breakLevel = 3;  // cut generations: up to 2^breakLevel pieces
  };

  void Setup(Settings settings);
  // Names the mesh to shatter, keeping the other settings.
  void set_target(engine::Renderer* target) { _target = target; }

  // The pieces still present, cut first if not yet cut. The list is the breaker's own, valid until
  // the next call.
  const std::vector<engine::Renderer*>& Break();
  // Breaks and sets every piece loose: a rigid body, a convex collider of its mesh, a Debris marker,
  // the breaker's layer and the explosion force (continuous-force mode, no upward modifier).
  void BreakAndExplode(engine::Vector3 point, float force, float radius);
  bool IsBroken() const { return !_pieces.empty(); }

  // Cuts `target` into up to 2^maxGeneration pieces placed under `piecesParent` (keeping their world
  // pose), each re-centred so that its object sits at the centre of its bounds.
  static std::vector<engine::Renderer*> Break(engine::Renderer& target, int maxGeneration,
                                              engine::Transform* piecesParent,
                                              std::shared_ptr<engine::Material> capMaterial);
  // The same, writing the pieces into `pieces` (cleared first, its storage kept).
  static void Break(engine::Renderer& target, int maxGeneration, engine::Transform* piecesParent,
                    std::shared_ptr<engine::Material> capMaterial, std::vector<engine::Renderer*>& pieces);
  // One generation: slices `target` through the centre of its world bounds with a random plane
  // turned by `root`'s rotation, replaces it in `pieces` by its halves and recurses on each.
  static void CutOnce(engine::Transform& root, engine::Renderer& target, const std::shared_ptr<engine::Material>& capMaterial,
                      int maxGeneration, int generation, std::vector<engine::Renderer*>& pieces,
                      engine::PieceSource* source = nullptr);

  void Awake() override;
  // Tops the debris pool and the cut pieces' meshes up for this breaker's break, and keeps room
  // for its lists, so that breaking in play allocates nothing. Draws nothing, adds no body.
  void StartLevel() override;
  // What StartLevel asks of the debris pool, asked ahead on a copy of a level that waits hidden
  // (its Awake not yet run), so that the level's start finds the pieces waiting. A breaker that
  // breaks at Awake asks nothing. Draws nothing, adds no body, runs no start-up code.
  // `worn` is the mesh the target will hold at the level's start, when the start gives it another
  // (none: the one it holds now).
  void PrepareDebrisAhead(const engine::Mesh* worn = nullptr);
  engine::Renderer* target() const { return _target.get(); }

 private:
  engine::Transform* PieceRoot() const;
  // The cut generations a break makes, and the pieces it ends with.
  int Generations() const { return std::clamp(_breakLevel, 0, 16); }
  std::size_t FinalPieces() const { return std::size_t{1} << Generations(); }
  // Tops the pool and the cut pieces' meshes up for this breaker's break of `mesh` (none: the
  // target's own).
  void PrepareDebris(const engine::Mesh* mesh = nullptr);
  static void Break(engine::Renderer& target, int maxGeneration, engine::Transform* piecesParent,
                    std::shared_ptr<engine::Material> capMaterial, std::vector<engine::Renderer*>& pieces,
                    engine::PieceSource* source);

  engine::Ref<engine::Renderer> _target;
  engine::Ref<engine::Transform> _pieceRoot;
  bool _preBreakOnAwake = false;
  std::shared_ptr<engine::Material> _capMaterial;
  std::vector<engine::Ref<engine::Renderer>> _pieces;
  std::vector<engine::Renderer*> _present;  // Break()'s answer, kept between calls
  std::vector<engine::Collider*> _colliders;  // scratch for taking the target out of physics
  int _breakLevel = 3;
  bool _waiting = false;  // pre-broken pieces are hidden under the target until they are set loose
};
