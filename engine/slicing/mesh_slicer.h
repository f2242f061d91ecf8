#pragma once
// Cutting a mesh by a plane. Triangles that cross the plane are split; each side's opening is
// closed by cap triangles lying in the plane, so a closed mesh gives two closed halves whose
// volumes add up to the original's.
//
// Caps: the cut is traced as loops of segments in the plane and each loop is triangulated by ear
// clipping, which handles any simple polygon (convex or not). A section with holes (a ring) is
// capped loop by loop, the hole's cap overlapping the outer one.
#include <array>
#include <memory>

#include "engine/math/vector3.h"
#include "engine/render/mesh.h"

namespace engine {

class Engine;
class GameObject;
class Material;

// Where a cut's halves come from when they are not made new: a kept object ready to stand for
// one half of `victim`. It must be hidden (its own active flag off), the last child of `victim`'s
// parent, named as `victim`, with a MeshFilter and then a MeshRenderer as its first components
// after the transform, and nothing else awake or enabled that a fresh half would not have.
class PieceSource {
 public:
  virtual GameObject* TakePiece(GameObject& victim) = 0;

 protected:
  ~PieceSource() = default;
};

class MeshSlicer {
 public:
  // Splits `mesh` by the plane through `anchor` with normal `normal` (both in the mesh's own
  // frame). `above` receives the triangles on the normal's side, `below` the others, each with its
  // cap (cap vertices get the plane's normal facing out of that half and planar texture
  // coordinates). Either output may end up empty. False (outputs cleared) for a zero normal.
  // The cap triangles come last in each output's triangle list, starting at the returned
  // `capStart` indices.
  struct MeshResult {
    int aboveCapStart = 0;
    int belowCapStart = 0;
  };
  static bool Slice(const Mesh& mesh, Vector3 anchor, Vector3 normal, Mesh& above, Mesh& below,
                    MeshResult* result = nullptr);

  // Cuts a scene object that has a MeshFilter and a MeshRenderer by the world plane through
  // `anchorPoint` with normal `normalDirection`. Returns two new objects {above, below}: siblings
  // of the victim with its local pose, layer and active flag, each with its own mesh and the
  // victim's materials plus `capMaterial` (unless the last material already bears its name; a
  // null cap material adds nothing). The victim is destroyed at the end of the frame. A side that
  // receives no triangle gives a null entry; a victim without a mesh gives two null entries and is
  // left alone.
  static std::array<GameObject*, 2> Cut(GameObject& victim, Vector3 anchorPoint, Vector3 normalDirection,
                                        const std::shared_ptr<Material>& capMaterial);
  // The same, with each half taken from `source` (new objects when null) and set up as a new
  // half would be: its layer, tag, pose, mesh, materials and shadows, then its active flag.
  static std::array<GameObject*, 2> Cut(GameObject& victim, Vector3 anchorPoint, Vector3 normalDirection,
                                        const std::shared_ptr<Material>& capMaterial, PieceSource* source);

  // Makes sure that at least `count` meshes for cut pieces wait unused in `engine`'s store, each
  // with room for `vertices` vertices and `indices` triangle indices, so that cuts whose pieces are
  // no bigger reach the allocator no more; the calling thread's cutting lists get room for sources
  // of that size too.
  static void ReservePieceMeshes(Engine& engine, size_t count, size_t vertices, size_t indices);

  // Volume enclosed by a closed mesh (positive when its faces point outwards), in its own frame.
  static float Volume(const Mesh& mesh);
};

}  // namespace engine
