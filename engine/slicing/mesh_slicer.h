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

class GameObject;
class Material;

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

  // Volume enclosed by a closed mesh (positive when its faces point outwards), in its own frame.
  static float Volume(const Mesh& mesh);
};

}  // namespace engine
