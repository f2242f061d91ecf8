#pragma once
// Triangle meshes: positions, normals, texture coordinates, optional vertex colours and a list of
// triangles (three indices each). Front faces wind clockwise seen from the front, which in our
// left-handed frame makes Cross(b - a, c - a) point out of the face.
//
// Changing the data through the setters bumps version(), so the backend re-uploads lazily; after
// editing through the mutable accessors call MarkModified().
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/vector3.h"
#include "engine/render/color.h"

namespace engine {

// Axis-aligned box.
struct Bounds {
  Vector3 center{};
  Vector3 extents{};  // half the size

  Bounds() = default;
  Bounds(Vector3 c, Vector3 size) : center(c), extents(size * 0.5f) {}
  Vector3 min() const { return center - extents; }
  Vector3 max() const { return center + extents; }
  Vector3 size() const { return extents * 2.0f; }
  void SetMinMax(Vector3 mn, Vector3 mx) {
    center = (mn + mx) * 0.5f;
    extents = (mx - mn) * 0.5f;
  }
  void Encapsulate(Vector3 p) { SetMinMax(Vector3::Min(min(), p), Vector3::Max(max(), p)); }
  bool Contains(Vector3 p) const {
    Vector3 a = min(), b = max();
    return p.x >= a.x && p.y >= a.y && p.z >= a.z && p.x <= b.x && p.y <= b.y && p.z <= b.z;
  }
};

class Mesh : public Object {
 public:
  Mesh() = default;
  Mesh(const Mesh&) = default;

  const std::vector<Vector3>& vertices() const { return vertices_; }
  const std::vector<Vector3>& normals() const { return normals_; }
  const std::vector<Vector2>& uv() const { return uv_; }
  const std::vector<Color32>& colors32() const { return colors_; }
  const std::vector<int>& triangles() const { return triangles_; }
  int vertexCount() const { return static_cast<int>(vertices_.size()); }

  void set_vertices(std::vector<Vector3> v) { vertices_ = std::move(v); MarkModified(); }
  void set_normals(std::vector<Vector3> n) { normals_ = std::move(n); MarkModified(); }
  void set_uv(std::vector<Vector2> uv) { uv_ = std::move(uv); MarkModified(); }
  void set_colors32(std::vector<Color32> c) { colors_ = std::move(c); MarkModified(); }
  // Indices must be below the vertex count; bad triangles are dropped with a warning.
  void set_triangles(std::vector<int> t);

  std::vector<Vector3>& mutableVertices() { return vertices_; }
  std::vector<Vector3>& mutableNormals() { return normals_; }
  std::vector<Vector2>& mutableUv() { return uv_; }
  std::vector<Color32>& mutableColors32() { return colors_; }
  std::vector<int>& mutableTriangles() { return triangles_; }

  void Clear();
  // Area-weighted vertex normals from the triangles.
  void RecalculateNormals();
  void RecalculateBounds();
  const Bounds& bounds() const { return bounds_; }
  void set_bounds(const Bounds& b) { bounds_ = b; }

  void MarkModified() { ++version_; }
  std::uint64_t version() const { return version_; }

 private:
  std::vector<Vector3> vertices_;
  std::vector<Vector3> normals_;
  std::vector<Vector2> uv_;
  std::vector<Color32> colors_;
  std::vector<int> triangles_;
  Bounds bounds_;
  std::uint64_t version_ = 1;
};

// Built-in shapes, centred on the origin. Sizes follow the usual conventions of this engine:
// cube 1 m ("Cube"); bevelled cube 1 m with rounded edges of `bevel` m; sphere of diameter 1 m;
// capsule and cylinder 2 m tall and 1 m across along y; plane 10 × 10 m facing up (y) in 10 × 10
// cells; quad 1 × 1 m facing -z (towards a camera that looks along +z).
namespace meshes {
std::shared_ptr<Mesh> Cube();
std::shared_ptr<Mesh> BevelledCube(float bevel = 0.08f, int bevelSegments = 3);
std::shared_ptr<Mesh> Sphere(int longitudeSegments = 24, int latitudeSegments = 16);
std::shared_ptr<Mesh> Capsule(int longitudeSegments = 24, int capSegments = 8);
std::shared_ptr<Mesh> Cylinder(int segments = 24);
std::shared_ptr<Mesh> Plane(int cells = 10);
std::shared_ptr<Mesh> Quad();
}  // namespace meshes

}  // namespace engine
