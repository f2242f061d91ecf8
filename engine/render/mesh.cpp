/*
 * Maintains a mesh's triangles, normals and bounds, and generates the basic shapes. Each generator
 * fills a local Builder, through Face for grids, Revolve for rings about y, or Add and Tri
 * directly for cylinder caps. Vertices and their normals must be added before the triangles that
 * use them, because Tri reads the normals to choose the winding. Finish then moves the arrays into
 * a new Mesh, which checks the indices again and gets its bounds.
 */
#include "engine/render/mesh.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace engine {

// Indices are checked against the vertex count at the time of the call, so vertices must be set
// first. Good triangles are packed towards the front of the same array; kept never passes i, so no
// unread index is overwritten.
void Mesh::set_triangles(std::vector<int> t) {
  const int n = vertexCount();
  size_t kept = 0;
  const size_t whole = t.size() - t.size() % 3;
  for (size_t i = 0; i < whole; i += 3) {
    if (t[i] < 0 || t[i + 1] < 0 || t[i + 2] < 0 || t[i] >= n || t[i + 1] >= n || t[i + 2] >= n) continue;
    t[kept] = t[i];
    t[kept + 1] = t[i + 1];
    t[kept + 2] = t[i + 2];
    kept += 3;
  }
  // Adding 2 rounds up, so a leftover partial triangle counts as one: 8 indices with two good
  // triangles report (8 - 6 + 2) / 3 = 1.
  if (kept != t.size())
    Log::Warning("Mesh.set_triangles: dropped " + std::to_string((t.size() - kept + 2) / 3) +
                 " bad triangles of mesh " + name());
  t.resize(kept);
  triangles_ = std::move(t);
  MarkModified();
}

void Mesh::Clear() {
  vertices_.clear();
  normals_.clear();
  uv_.clear();
  colors_.clear();
  triangles_.clear();
  bounds_ = {};
  MarkModified();
}

void Mesh::RecalculateNormals() {
  normals_.assign(vertices_.size(), Vector3::zero());
  for (size_t i = 0; i + 2 < triangles_.size(); i += 3) {
    const auto a = static_cast<size_t>(triangles_[i]), b = static_cast<size_t>(triangles_[i + 1]),
               c = static_cast<size_t>(triangles_[i + 2]);
    // Left unnormalised so that larger triangles weigh more: areas of 1 and 3 add vectors of
    // length 2 and 6. Vertices shared by triangles come out smooth, while duplicated ones keep a
    // hard edge.
    Vector3 n = Vector3::Cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);  // length = 2 × area
    normals_[a] += n;
    normals_[b] += n;
    normals_[c] += n;
  }
  for (auto& n : normals_) n = n.normalized();
  MarkModified();
}

void Mesh::RecalculateBounds() {
  if (vertices_.empty()) {
    bounds_ = {};
    return;
  }
  // Starting from a real vertex instead of zero keeps the origin out of the box: x values 4 and 6
  // give 4 to 6, not 0 to 6.
  Vector3 mn = vertices_[0], mx = vertices_[0];
  for (const auto& v : vertices_) {
    mn = Vector3::Min(mn, v);
    mx = Vector3::Max(mx, v);
  }
  bounds_.SetMinMax(mn, mx);
}

namespace meshes {

namespace {

constexpr float kPi = 3.14159265358979f;

struct Builder {
  std::vector<Vector3> v, n;
  std::vector<Vector2> uv;
  std::vector<int> t;

  int Add(Vector3 p, Vector3 normal, Vector2 texcoord) {
    v.push_back(p);
    n.push_back(normal);
    uv.push_back(texcoord);
    return static_cast<int>(v.size()) - 1;
  }
  // Adds a triangle facing the way its vertices' normals point (clockwise from the front).
  void Tri(int a, int b, int c) {
    const auto ia = static_cast<size_t>(a), ib = static_cast<size_t>(b), ic = static_cast<size_t>(c);
    Vector3 cross = Vector3::Cross(v[ib] - v[ia], v[ic] - v[ia]);
    // A small threshold is used because the float cosine at a pole is not exactly zero, so the
    // ring there is tiny instead of a single point.
    if (cross.sqrMagnitude() < 1e-14f) return;  // degenerate (at a pole)
    Vector3 avg = n[ia] + n[ib] + n[ic];
    // Only the sign matters, so the summed normals need no division. Corners (0,0,0), (1,0,0),
    // (0,0,1) with normals along +y have a cross product of (0,-1,0), so the last two are swapped.
    // Callers may therefore pass either winding.
    if (Vector3::Dot(cross, avg) < 0) std::swap(b, c);
    t.push_back(a);
    t.push_back(b);
    t.push_back(c);
  }
  // Two triangles over the quad a-b-c-d (in order around it).
  void Quad(int a, int b, int c, int d) {
    Tri(a, b, c);
    Tri(a, c, d);
  }
  // Moves the arrays out, so a Builder can be finished only once. Vertices go in before triangles,
  // since set_triangles would drop every index of a mesh that has no vertices yet.
  std::shared_ptr<Mesh> Finish(const char* name) {
    auto m = std::make_shared<Mesh>();
    m->set_name(name);
    m->set_vertices(std::move(v));
    m->set_normals(std::move(n));
    m->set_uv(std::move(uv));
    m->set_triangles(std::move(t));
    m->RecalculateBounds();
    return m;
  }
};

// A grid of `coords` × `coords` points on the face of a box with outward normal `normal`; `u`
// runs to the right and v = Cross(u, normal) upwards when the face is seen from outside. `place`
// maps a point on the flat face to the final vertex and normal.
template <class Place>
void Face(Builder& b, Vector3 normal, Vector3 u, const std::vector<float>& coords, float half, Place place) {
  const Vector3 vdir = Vector3::Cross(u, normal);
  const int count = static_cast<int>(coords.size());
  const int base = static_cast<int>(b.v.size());
  for (int j = 0; j < count; ++j)
    for (int i = 0; i < count; ++i) {
      const float a = coords[static_cast<size_t>(i)], c = coords[static_cast<size_t>(j)];
      Vector3 p = normal * half + u * a + vdir * c;
      Vector3 pos, nrm;
      place(p, normal, pos, nrm);
      // Texture coordinates come from the flat grid, not the placed vertex: with half = 5, a = -5
      // gives 0 and a = 2.5 gives 0.75.
      b.Add(pos, nrm, {a / (2 * half) + 0.5f, c / (2 * half) + 0.5f});
    }
  for (int j = 0; j + 1 < count; ++j)
    for (int i = 0; i + 1 < count; ++i) {
      // Each row holds count points, and base skips the vertices of faces already in the builder.
      int k = base + j * count + i;
      // bottom-left, top-left, top-right, bottom-right: clockwise seen from outside
      b.Quad(k, k + count, k + count + 1, k + 1);
    }
}

// Paired by index with kFaceRights, whose entries must be unit vectors perpendicular to these. For
// face 0, Cross((0,0,1), (1,0,0)) gives (0,1,0) as the face's up direction.
const Vector3 kFaceNormals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
const Vector3 kFaceRights[6] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {1, 0, 0}, {-1, 0, 0}, {1, 0, 0}};

}  // namespace

std::shared_ptr<Mesh> Cube() {
  Builder b;
  const std::vector<float> coords{-0.5f, 0.5f};
  for (int f = 0; f < 6; ++f)
    Face(b, kFaceNormals[f], kFaceRights[f], coords, 0.5f, [](Vector3 p, Vector3 n, Vector3& pos, Vector3& nrm) {
      pos = p;
      nrm = n;
    });
  return b.Finish("Cube");
}

std::shared_ptr<Mesh> BevelledCube(float bevel, int bevelSegments) {
  // The limits keep both r and h above zero: r = 0 would leave no direction to take the normal
  // from, and h = 0 would merge the two inner grid lines.
  const float r = std::clamp(bevel, 0.001f, 0.499f);
  const int s = std::max(1, bevelSegments);
  const float h = 0.5f - r;
  // Coordinates along a face: the bevel strips are spaced so that the rounded edge advances by
  // equal angles (the face owns the first 45 degrees of each edge, its neighbour the rest).
  std::vector<float> coords;
  // With bevel 0.1 and 2 segments, h is 0.4 and the coordinates are -0.5, -0.441, -0.4, 0.4,
  // 0.441, 0.5.
  for (int k = s; k >= 1; --k) coords.push_back(-h - r * std::tan(0.25f * kPi * static_cast<float>(k) / static_cast<float>(s)));
  coords.push_back(-h);
  coords.push_back(h);
  for (int k = 1; k <= s; ++k) coords.push_back(h + r * std::tan(0.25f * kPi * static_cast<float>(k) / static_cast<float>(s)));
  // Pins the ends against rounding in tan, so that neighbouring faces start from the same edge
  // points and no crack opens.
  coords.front() = -0.5f;
  coords.back() = 0.5f;
  Builder b;
  for (int f = 0; f < 6; ++f)
    Face(b, kFaceNormals[f], kFaceRights[f], coords, 0.5f, [h, r](Vector3 p, Vector3, Vector3& pos, Vector3& nrm) {
      // The nearest point of an inner box of half size h; the vertex is then set at distance r
      // from it. With r = 0.1, (0.5, 0.5, 0) has inner point (0.4, 0.4, 0) and moves to about
      // (0.471, 0.471, 0). In the flat middle the point stays put.
      Vector3 inner{std::clamp(p.x, -h, h), std::clamp(p.y, -h, h), std::clamp(p.z, -h, h)};
      nrm = (p - inner).normalized();
      pos = inner + nrm * r;
    });
  return b.Finish("BevelledCube");
}

namespace {
// Rings of a body of revolution about y: each ring has a radius, a height and a normal slope.
void Revolve(Builder& b, int segments, const std::vector<float>& radius, const std::vector<float>& height,
             const std::vector<Vector2>& normalRY, const std::vector<float>& vcoord) {
  // The other three vectors are indexed by ring too and must be as long as radius.
  const int rings = static_cast<int>(radius.size());
  const int base = static_cast<int>(b.v.size());
  for (int j = 0; j < rings; ++j)
    for (int i = 0; i <= segments; ++i) {
      // The column at i = segments repeats the first one's position with u = 1; without it the
      // last strip would run the texture backwards to u = 0.
      const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
      const float cx = std::sin(a), cz = std::cos(a);
      const auto ju = static_cast<size_t>(j);
      Vector3 p{cx * radius[ju], height[ju], cz * radius[ju]};
      Vector3 n = Vector3{cx * normalRY[ju].x, normalRY[ju].y, cz * normalRY[ju].x}.normalized();
      b.Add(p, n, {static_cast<float>(i) / static_cast<float>(segments), vcoord[ju]});
    }
  const int row = segments + 1;
  for (int j = 0; j + 1 < rings; ++j)
    for (int i = 0; i < segments; ++i) {
      int k = base + j * row + i;
      b.Quad(k, k + row, k + row + 1, k + 1);
    }
}
}  // namespace

std::shared_ptr<Mesh> Sphere(int longitudeSegments, int latitudeSegments) {
  const int lon = std::max(3, longitudeSegments), lat = std::max(2, latitudeSegments);
  std::vector<float> radius, height, vcoord;
  std::vector<Vector2> nry;
  for (int j = 0; j <= lat; ++j) {
    // Runs from the bottom pole to the top: lat = 4 gives -90, -45, 0, 45 and 90 degrees. At least
    // 2 bands are needed, as 1 would leave only the poles.
    const float phi = -0.5f * kPi + kPi * static_cast<float>(j) / static_cast<float>(lat);
    radius.push_back(0.5f * std::cos(phi));
    height.push_back(0.5f * std::sin(phi));
    nry.push_back({std::cos(phi), std::sin(phi)});
    vcoord.push_back(static_cast<float>(j) / static_cast<float>(lat));
  }
  Builder b;
  Revolve(b, lon, radius, height, nry, vcoord);
  return b.Finish("Sphere");
}

std::shared_ptr<Mesh> Capsule(int longitudeSegments, int capSegments) {
  const int lon = std::max(3, longitudeSegments), cap = std::max(1, capSegments);
  std::vector<float> radius, height, vcoord;
  std::vector<Vector2> nry;
  // Both halves include their equator ring, at y = -0.5 and 0.5, and the strip joining these two
  // rings is the straight wall.
  for (int half = 0; half < 2; ++half)
    for (int j = 0; j <= cap; ++j) {
      const float phi = half == 0 ? -0.5f * kPi + 0.5f * kPi * static_cast<float>(j) / static_cast<float>(cap)
                                  : 0.5f * kPi * static_cast<float>(j) / static_cast<float>(cap);
      const float y = 0.5f * std::sin(phi) + (half == 0 ? -0.5f : 0.5f);
      radius.push_back(0.5f * std::cos(phi));
      height.push_back(y);
      nry.push_back({std::cos(phi), std::sin(phi)});
      vcoord.push_back((y + 1.0f) * 0.5f);
    }
  Builder b;
  Revolve(b, lon, radius, height, nry, vcoord);
  return b.Finish("Capsule");
}

std::shared_ptr<Mesh> Cylinder(int segments) {
  const int seg = std::max(3, segments);
  Builder b;
  Revolve(b, seg, {0.5f, 0.5f}, {-1.0f, 1.0f}, {{1, 0}, {1, 0}}, {0.0f, 1.0f});
  for (int cap = 0; cap < 2; ++cap) {
    const float y = cap == 0 ? -1.0f : 1.0f;
    const Vector3 n{0, y, 0};
    // The caps get vertices of their own instead of sharing the wall's rings, because their
    // normals point along y and the rim must stay sharp.
    const int centre = b.Add({0, y, 0}, n, {0.5f, 0.5f});
    const int first = static_cast<int>(b.v.size());
    for (int i = 0; i <= seg; ++i) {
      const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(seg);
      b.Add({0.5f * std::sin(a), y, 0.5f * std::cos(a)}, n, {0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)});
    }
    // The same corner order serves both caps; Tri swaps it for the bottom one.
    for (int i = 0; i < seg; ++i) b.Tri(centre, first + i, first + i + 1);
  }
  return b.Finish("Cylinder");
}

std::shared_ptr<Mesh> Plane(int cells) {
  const int c = std::max(1, cells);
  std::vector<float> coords;
  for (int i = 0; i <= c; ++i) coords.push_back(-5.0f + 10.0f * static_cast<float>(i) / static_cast<float>(c));
  Builder b;
  Face(b, {0, 1, 0}, {1, 0, 0}, coords, 5.0f, [](Vector3 p, Vector3 n, Vector3& pos, Vector3& nrm) {
    // Face puts its grid at distance half from the origin, here y = 5, so the height is reset to
    // 0. The half size still has to be 5 for the texture to span the plane once.
    pos = {p.x, 0, p.z};
    nrm = n;
  });
  return b.Finish("Plane");
}

std::shared_ptr<Mesh> Quad() {
  Builder b;
  Face(b, {0, 0, -1}, {1, 0, 0}, {-0.5f, 0.5f}, 0.5f, [](Vector3 p, Vector3 n, Vector3& pos, Vector3& nrm) {
    pos = {p.x, p.y, 0};
    nrm = n;
  });
  return b.Finish("Quad");
}

}  // namespace meshes

}  // namespace engine
