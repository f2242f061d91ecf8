#include "engine/slicing/mesh_slicer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/slicing/flat_index_table.h"

namespace engine {
namespace {

// One output half under construction.
struct Half {
  std::vector<Vector3> v, n;
  std::vector<Vector2> uv;
  std::vector<Color32> c;
  std::vector<int> t;
  std::vector<int> remap;  // source vertex → index here, -1 when not copied yet
  std::vector<int> weld;   // per vertex here: its welded point when it lies in the plane, else -1

  // Empty again for a source of `count` vertices, keeping every list's storage.
  void Reset(size_t count) {
    v.clear();
    n.clear();
    uv.clear();
    c.clear();
    t.clear();
    remap.assign(count, -1);
    weld.clear();
  }
};

// A vertex made where a source edge crosses the plane, present in both halves.
struct Crossing {
  int above = -1;
  int below = -1;
  int point = -1;  // welded position on the cut, shared by every edge that meets the plane there
};

std::uint64_t EdgeKey(int a, int b) {
  const auto lo = static_cast<std::uint32_t>(std::min(a, b));
  const auto hi = static_cast<std::uint32_t>(std::max(a, b));
  return (static_cast<std::uint64_t>(hi) << 32) | lo;
}

bool LexLess(Vector3 a, Vector3 b) {
  if (a.x != b.x) return a.x < b.x;
  if (a.y != b.y) return a.y < b.y;
  return a.z < b.z;
}

Color32 LerpColor(Color32 a, Color32 b, float t) {
  auto mix = [t](std::uint8_t x, std::uint8_t y) {
    return static_cast<std::uint8_t>(std::lround(static_cast<float>(x) + (static_cast<float>(y) - static_cast<float>(x)) * t));
  };
  return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a)};
}

// A plane's normal the slicer can use: neither zero nor overflowing.
bool IsUsableNormal(Vector3 n) { return n.sqrMagnitude() > 0 && std::isfinite(n.sqrMagnitude()); }

// One cut at a time. Every list is kept between cuts, so cutting meshes no bigger than those cut
// before reaches the allocator no more.
class Slicer {
 public:
  // The slicer of the calling thread.
  static Slicer& OfThisThread() {
    static thread_local Slicer slicer;
    return slicer;
  }

  // Storage for cutting sources of up to `vertices` vertices and `indices` triangle indices, so
  // that such cuts grow none of this thread's cutting lists and tables.
  void MakeRoom(size_t vertices, size_t indices) {
    dist_.reserve(vertices);
    for (Half* h : {&above_, &below_}) {
      for (auto* list : {&h->t, &h->remap, &h->weld}) list->reserve(std::max(vertices, indices));
      const size_t halfVertices = vertices + indices / 3;  // the source's, crossings and cap points
      h->v.reserve(halfVertices);
      h->n.reserve(halfVertices);
      h->uv.reserve(halfVertices);
      h->c.reserve(halfVertices);
    }
    // Crossings, welded points, in-plane edges and cap loops: at most one per source edge.
    crossings_.reserve(indices);
    points_.reserve(indices);
    edges_.reserve(indices);
    edgeKeys_.reserve(indices);
    for (auto* list : {&ring_, &firstOut_, &nextOut_, &capAbove_, &capBelow_, &loop_}) list->reserve(indices);
    ears_.reserve(3 * indices);
    flat_.reserve(indices);
    used_.reserve(indices);
    crossingIndex_.Reserve(indices);
    welded_.Reserve(indices);
  }

  // Fills both outputs; `nameOutputs` gives them the source's name.
  void Run(const Mesh& mesh, Vector3 anchor, Vector3 normal, Mesh& aboveOut, Mesh& belowOut,
           MeshSlicer::MeshResult* result, bool nameOutputs = true) {
    Begin(mesh, anchor, normal);
    nameOutputs_ = nameOutputs;
    Split(aboveOut, belowOut, result);
    mesh_ = nullptr;
  }

 private:
  void Begin(const Mesh& mesh, Vector3 anchor, Vector3 normal) {
    mesh_ = &mesh;
    anchor_ = anchor;
    normal_ = normal;
    const size_t count = mesh.vertices().size();
    hasNormals_ = mesh.normals().size() == count;
    hasUv_ = mesh.uv().size() == count;
    hasColors_ = mesh.colors32().size() == count;
    dist_.resize(count);
    for (size_t i = 0; i < count; ++i) dist_[i] = Vector3::Dot(normal_, mesh.vertices()[i] - anchor_);
    const size_t reserveV = count / 2 + 16, reserveT = mesh.triangles().size() / 2 + 48;
    for (Half* h : {&above_, &below_}) {
      h->Reset(count);
      h->v.reserve(reserveV);
      h->t.reserve(reserveT);
      if (hasNormals_) h->n.reserve(reserveV);
      if (hasUv_) h->uv.reserve(reserveV);
      h->weld.reserve(reserveV);
    }
    crossings_.clear();
    crossings_.reserve(64);
    crossingIndex_.Clear(64);
    welded_.Clear(64);
    points_.clear();
    edges_.clear();
    edgeKeys_.clear();
    basis_ = false;
  }

  void Split(Mesh& aboveOut, Mesh& belowOut, MeshSlicer::MeshResult* result) {
    const std::vector<int>& tris = mesh_->triangles();
    for (size_t k = 0; k + 2 < tris.size(); k += 3) SplitTriangle(tris[k], tris[k + 1], tris[k + 2]);
    const int aboveCap = static_cast<int>(above_.t.size()), belowCap = static_cast<int>(below_.t.size());
    FindOpening();
    Caps();
    if (result) {
      result->aboveCapStart = aboveCap;
      result->belowCapStart = belowCap;
    }
    Emit(above_, aboveOut);
    Emit(below_, belowOut);
  }

  // -1 below, 0 exactly on the plane, +1 above.
  int SideOf(int i) const {
    const float d = dist_[static_cast<size_t>(i)];
    return d > 0 ? 1 : (d < 0 ? -1 : 0);
  }

  int Weld(Vector3 p) {
    bool added = false;
    const int w = welded_.FindOrAdd(p, static_cast<int>(points_.size()), added);
    if (added) points_.push_back(p);
    return w;
  }

  int Keep(Half& h, int i) {
    int& slot = h.remap[static_cast<size_t>(i)];
    if (slot < 0) {
      const auto s = static_cast<size_t>(i);
      slot = static_cast<int>(h.v.size());
      h.v.push_back(mesh_->vertices()[s]);
      h.weld.push_back(dist_[s] == 0 ? Weld(mesh_->vertices()[s]) : -1);
      if (hasNormals_) h.n.push_back(mesh_->normals()[s]);
      if (hasUv_) h.uv.push_back(mesh_->uv()[s]);
      if (hasColors_) h.c.push_back(mesh_->colors32()[s]);
    }
    return slot;
  }

  // The vertex where edge a-b meets the plane. Computed from the endpoints in a fixed order of
  // their positions, so that every edge between the same two positions gives the very same point.
  Crossing Cross(int a, int b) {
    bool fresh = false;
    const int at = crossingIndex_.FindOrAdd(EdgeKey(a, b), static_cast<int>(crossings_.size()), fresh);
    if (!fresh) return crossings_[static_cast<size_t>(at)];
    const std::vector<Vector3>& pos = mesh_->vertices();
    auto sa = static_cast<size_t>(a), sb = static_cast<size_t>(b);
    if (LexLess(pos[sb], pos[sa]) || (pos[sa] == pos[sb] && b < a)) std::swap(sa, sb);
    const float da = dist_[sa], db = dist_[sb];
    const float t = (da == db) ? 0.5f : std::clamp(da / (da - db), 0.0f, 1.0f);
    const Vector3 p = t <= 0 ? pos[sa] : (t >= 1 ? pos[sb] : pos[sa] + (pos[sb] - pos[sa]) * t);
    Crossing c;
    c.point = Weld(p);
    for (Half* h : {&above_, &below_}) {
      (h == &above_ ? c.above : c.below) = static_cast<int>(h->v.size());
      h->v.push_back(p);
      h->weld.push_back(c.point);
      if (hasNormals_) h->n.push_back(Vector3::Lerp(mesh_->normals()[sa], mesh_->normals()[sb], t).normalized());
      if (hasUv_) h->uv.push_back(mesh_->uv()[sa] + (mesh_->uv()[sb] - mesh_->uv()[sa]) * t);
      if (hasColors_) h->c.push_back(LerpColor(mesh_->colors32()[sa], mesh_->colors32()[sb], t));
    }
    crossings_.push_back(c);
    return c;
  }

  static void Tri(Half& h, int a, int b, int c) {
    h.t.push_back(a);
    h.t.push_back(b);
    h.t.push_back(c);
  }

  void SplitTriangle(int i0, int i1, int i2) {
    const int s0 = SideOf(i0), s1 = SideOf(i1), s2 = SideOf(i2);
    const bool anyAbove = s0 > 0 || s1 > 0 || s2 > 0, anyBelow = s0 < 0 || s1 < 0 || s2 < 0;
    if (!anyAbove || !anyBelow) {
      bool above = anyAbove;
      if (!anyAbove && !anyBelow) {
        // Lying in the plane: a face looking along the normal closes the part below it.
        const std::vector<Vector3>& v = mesh_->vertices();
        const Vector3 a = v[static_cast<size_t>(i0)], b = v[static_cast<size_t>(i1)], c = v[static_cast<size_t>(i2)];
        above = Vector3::Dot(Vector3::Cross(b - a, c - a), normal_) < 0;
      }
      Half& h = above ? above_ : below_;
      Tri(h, Keep(h, i0), Keep(h, i1), Keep(h, i2));
      return;
    }
    if (s0 == 0 || s1 == 0 || s2 == 0) {
      // One vertex Z on the plane, X and Y on either side (in winding order Z, X, Y): split along
      // the line from Z to where X-Y crosses the plane.
      int z = i0, x = i1, y = i2;
      if (s1 == 0) {
        z = i1, x = i2, y = i0;
      } else if (s2 == 0) {
        z = i2, x = i0, y = i1;
      }
      const Crossing m = Cross(x, y);
      Half& hx = SideOf(x) > 0 ? above_ : below_;
      Half& hy = SideOf(x) > 0 ? below_ : above_;
      Tri(hx, Keep(hx, z), Keep(hx, x), &hx == &above_ ? m.above : m.below);
      Tri(hy, Keep(hy, z), &hy == &above_ ? m.above : m.below, Keep(hy, y));
      return;
    }
    // A is the vertex alone on its side; B and C follow it in the triangle's winding.
    int a = i0, b = i1, c = i2;
    if (s1 != s0 && s1 != s2) {
      a = i1, b = i2, c = i0;
    } else if (s2 != s0 && s2 != s1) {
      a = i2, b = i0, c = i1;
    }
    const bool loneAbove = SideOf(a) > 0;
    const Crossing p = Cross(a, b);
    const Crossing q = Cross(a, c);
    Half& lone = loneAbove ? above_ : below_;
    Half& other = loneAbove ? below_ : above_;
    const int pl = loneAbove ? p.above : p.below, ql = loneAbove ? q.above : q.below;
    const int po = loneAbove ? p.below : p.above, qo = loneAbove ? q.below : q.above;
    Tri(lone, Keep(lone, a), pl, ql);
    const int bo = Keep(other, b), co = Keep(other, c);
    Tri(other, po, bo, co);
    Tri(other, po, co, qo);
  }

  // The opening of the upper half: its edges that lie in the plane and that no other triangle of
  // that half runs back along. (Every other edge of a closed mesh is matched within its half.)
  void FindOpening() {
    // Every directed in-plane edge of the upper half, sorted: equal edges sit together, and an
    // edge's reverse is found by a binary search.
    std::vector<std::uint64_t>& keys = edgeKeys_;
    keys.clear();
    auto key = [](int from, int to) {
      return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(from)) << 32) | static_cast<std::uint32_t>(to);
    };
    const std::vector<int>& t = above_.t;
    for (size_t k = 0; k + 2 < t.size(); k += 3)
      for (size_t e = 0; e < 3; ++e) {
        const int from = above_.weld[static_cast<size_t>(t[k + e])];
        const int to = above_.weld[static_cast<size_t>(t[k + (e + 1) % 3])];
        if (from < 0 || to < 0 || from == to) continue;
        keys.push_back(key(from, to));
      }
    std::sort(keys.begin(), keys.end());
    for (size_t i = 0; i < keys.size();) {
      size_t j = i;
      while (j < keys.size() && keys[j] == keys[i]) ++j;
      const int from = static_cast<int>(keys[i] >> 32), to = static_cast<int>(keys[i] & 0xffffffffu);
      const auto back = std::equal_range(keys.begin(), keys.end(), key(to, from));
      const int open = static_cast<int>(j - i) - static_cast<int>(back.second - back.first);
      for (int n = 0; n < open; ++n) edges_.push_back({from, to});
      i = j;
    }
    // edges_ is in (from, to) order, the order the caps are traced in.
  }

  // Traces the openings of the upper half into loops and closes both halves with them.
  void Caps() {
    if (edges_.empty()) return;
    const size_t pointCount = points_.size();
    std::vector<int>& firstOut = firstOut_;
    std::vector<int>& nextOut = nextOut_;
    firstOut.assign(pointCount, -1);
    nextOut.assign(edges_.size(), -1);
    for (size_t e = edges_.size(); e-- > 0;) {
      const auto from = static_cast<size_t>(edges_[e].from);
      nextOut[e] = firstOut[from];
      firstOut[from] = static_cast<int>(e);
    }
    std::vector<char>& used = used_;
    used.assign(edges_.size(), 0);
    std::vector<int>& capAbove = capAbove_;
    std::vector<int>& capBelow = capBelow_;
    capAbove.assign(pointCount, -1);
    capBelow.assign(pointCount, -1);
    std::vector<int>& loop = loop_;
    std::vector<int>& ears = ears_;
    for (size_t start = 0; start < edges_.size(); ++start) {
      if (used[start]) continue;
      used[start] = 1;
      loop.clear();
      const int first = edges_[start].from;
      loop.push_back(first);
      int cur = edges_[start].to;
      bool closed = false;
      while (loop.size() <= edges_.size()) {
        if (cur == first) {
          closed = true;
          break;
        }
        loop.push_back(cur);
        int e = firstOut[static_cast<size_t>(cur)];
        while (e >= 0 && used[static_cast<size_t>(e)]) e = nextOut[static_cast<size_t>(e)];
        if (e < 0) break;
        used[static_cast<size_t>(e)] = 1;
        cur = edges_[static_cast<size_t>(e)].to;
      }
      if (!closed || loop.size() < 3) continue;
      ears.clear();
      Triangulate(loop, ears);
      for (size_t k = 0; k + 2 < ears.size(); k += 3) {
        const int a = loop[static_cast<size_t>(ears[k])], b = loop[static_cast<size_t>(ears[k + 1])],
                  c = loop[static_cast<size_t>(ears[k + 2])];
        // The lower half's opening runs the other way round, so its cap keeps the loop's order;
        // the upper half's cap is reversed.
        Tri(below_, CapVertex(below_, capBelow, a), CapVertex(below_, capBelow, b), CapVertex(below_, capBelow, c));
        Tri(above_, CapVertex(above_, capAbove, b), CapVertex(above_, capAbove, a), CapVertex(above_, capAbove, c));
      }
    }
  }

  int CapVertex(Half& h, std::vector<int>& slots, int point) {
    int& slot = slots[static_cast<size_t>(point)];
    if (slot < 0) {
      const Vector3 p = points_[static_cast<size_t>(point)];
      slot = static_cast<int>(h.v.size());
      h.v.push_back(p);
      if (hasNormals_) h.n.push_back(&h == &above_ ? -normal_ : normal_);
      if (hasUv_) {
        const Vector3 d = p - anchor_;
        h.uv.push_back({Vector3::Dot(d, axisU_) + 0.5f, Vector3::Dot(d, axisV_) + 0.5f});
      }
      if (hasColors_) h.c.push_back({255, 255, 255, 255});
    }
    return slot;
  }

  // Ear clipping of a simple polygon given as welded points. Writes positions within `loop`, three
  // per triangle, each triangle turning the same way round as the loop.
  void Triangulate(const std::vector<int>& loop, std::vector<int>& out) {
    if (!basis_) {
      const Vector3 helper = std::fabs(normal_.x) < 0.9f ? Vector3::right() : Vector3::up();
      axisU_ = Vector3::Cross(normal_, helper).normalized();
      axisV_ = Vector3::Cross(normal_, axisU_);
      basis_ = true;
    }
    const size_t n = loop.size();
    flat_.resize(n);
    float scale = 0;
    for (size_t i = 0; i < n; ++i) {
      const Vector3 d = points_[static_cast<size_t>(loop[i])] - anchor_;
      flat_[i] = {Vector3::Dot(d, axisU_), Vector3::Dot(d, axisV_)};
      scale = std::max(scale, std::max(std::fabs(flat_[i].x), std::fabs(flat_[i].y)));
    }
    double area = 0;
    for (size_t i = 0; i < n; ++i) {
      const Vector2 a = flat_[i], b = flat_[(i + 1) % n];
      area += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    const float turn = area >= 0 ? 1.0f : -1.0f;
    const float eps = scale * scale * 1e-7f;
    auto cross = [&](int i, int j, int k) {
      const Vector2 a = flat_[static_cast<size_t>(i)], b = flat_[static_cast<size_t>(j)], c = flat_[static_cast<size_t>(k)];
      return ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) * turn;
    };
    ring_.resize(n);
    for (size_t i = 0; i < n; ++i) ring_[i] = static_cast<int>(i);
    size_t at = 0, misses = 0;
    while (ring_.size() > 3) {
      const size_t m = ring_.size();
      at %= m;
      const int a = ring_[(at + m - 1) % m], b = ring_[at], c = ring_[(at + 1) % m];
      const float cr = cross(a, b, c);
      bool ear = cr <= eps && cr >= -eps;  // a straight or doubled-back corner: clipping changes nothing
      if (!ear && cr > 0) {
        ear = true;
        for (size_t k = 0; k < m && ear; ++k) {
          const int p = ring_[k];
          // A point spoils the ear when it lies inside all three sides. The closing side c-a is
          // tested first: most points of a section lie beyond it, so one test settles them.
          if (!(cross(c, a, p) > eps)) continue;
          if (p == a || p == b || p == c) continue;
          if (flat_[static_cast<size_t>(p)] == flat_[static_cast<size_t>(a)] ||
              flat_[static_cast<size_t>(p)] == flat_[static_cast<size_t>(b)] ||
              flat_[static_cast<size_t>(p)] == flat_[static_cast<size_t>(c)])
            continue;
          if (cross(a, b, p) > eps && cross(b, c, p) > eps) ear = false;
        }
      }
      if (ear || misses > m) {  // a polygon that self-intersects is closed anyway
        out.push_back(a);
        out.push_back(b);
        out.push_back(c);
        ring_.erase(ring_.begin() + static_cast<std::ptrdiff_t>(at));
        misses = 0;
      } else {
        ++at;
        ++misses;
      }
    }
    out.push_back(ring_[0]);
    out.push_back(ring_[1]);
    out.push_back(ring_[2]);
  }

  // Copies into the output's own lists (so an output that held as much before allocates nothing).
  void Emit(const Half& h, Mesh& out) {
    out.Clear();
    if (nameOutputs_ && out.name() != mesh_->name()) out.set_name(mesh_->name());
    out.mutableVertices().assign(h.v.begin(), h.v.end());
    if (hasNormals_) out.mutableNormals().assign(h.n.begin(), h.n.end());
    if (hasUv_) out.mutableUv().assign(h.uv.begin(), h.uv.end());
    if (hasColors_) out.mutableColors32().assign(h.c.begin(), h.c.end());
    out.mutableTriangles().assign(h.t.begin(), h.t.end());
    out.MarkModified();
    out.RecalculateBounds();
  }

  struct Edge {
    int from, to;
  };

  const Mesh* mesh_ = nullptr;
  bool nameOutputs_ = true;
  Vector3 anchor_{}, normal_{};
  bool hasNormals_ = false, hasUv_ = false, hasColors_ = false;
  std::vector<float> dist_;
  Half above_, below_;
  std::vector<Crossing> crossings_;
  FlatIndexTable<std::uint64_t> crossingIndex_{64};
  FlatIndexTable<Vector3> welded_{64};
  std::vector<Vector3> points_;
  std::vector<Edge> edges_;
  std::vector<std::uint64_t> edgeKeys_;
  bool basis_ = false;
  Vector3 axisU_{}, axisV_{};
  std::vector<Vector2> flat_;
  std::vector<int> ring_;
  std::vector<int> firstOut_, nextOut_, capAbove_, capBelow_, loop_, ears_;
  std::vector<char> used_;
};

// The meshes of cut pieces, one store per engine. A mesh that only the store holds is free and is
// handed out again with its lists' storage, so pieces cut over and over reuse the same memory.
class SlicedMeshStore {
 public:
  static SlicedMeshStore& Of(Engine& engine) { return engine.GetOrMake<SlicedMeshStore>(); }

  // A mesh no one else holds; it is empty only when it is new.
  std::shared_ptr<Mesh> Take() {
    for (const auto& m : meshes_)
      if (m.use_count() == 1) return m;
    meshes_.push_back(std::make_shared<Mesh>());
    return meshes_.back();
  }

  // Tops the unused meshes up to `count` and gives each unused one room for the sizes named.
  void Reserve(size_t count, size_t vertices, size_t indices) {
    size_t unused = 0;
    for (const auto& m : meshes_)
      if (m.use_count() == 1) {
        ++unused;
        Room(*m, vertices, indices);
      }
    if (meshes_.capacity() < meshes_.size() + (count > unused ? count - unused : 0))
      meshes_.reserve(meshes_.size() + count - unused);
    for (; unused < count; ++unused) {
      meshes_.push_back(std::make_shared<Mesh>());
      Room(*meshes_.back(), vertices, indices);
    }
  }

 private:
  // Room for a piece's name: its source mesh's and the pieces' suffix.
  static constexpr size_t kNameRoom = 64;

  static void Room(Mesh& m, size_t vertices, size_t indices) {
    m.ReserveName(kNameRoom);
    m.mutableVertices().reserve(vertices);
    m.mutableNormals().reserve(vertices);
    m.mutableUv().reserve(vertices);
    m.mutableColors32().reserve(vertices);
    m.mutableTriangles().reserve(indices);
  }

  std::vector<std::shared_ptr<Mesh>> meshes_;
};

// The text and list a cut builds on the way, kept between cuts.
struct CutScratch {
  std::string pieceName;
  std::vector<std::shared_ptr<Material>> materials;

  static CutScratch& OfThisThread() {
    static thread_local CutScratch scratch;
    return scratch;
  }
};

}  // namespace

bool MeshSlicer::Slice(const Mesh& mesh, Vector3 anchor, Vector3 normal, Mesh& above, Mesh& below,
                       MeshResult* result) {
  if (!IsUsableNormal(normal)) {
    above.Clear();
    below.Clear();
    if (result) *result = {};
    return false;
  }
  Slicer::OfThisThread().Run(mesh, anchor, normal.normalized(), above, below, result);
  return true;
}

float MeshSlicer::Volume(const Mesh& mesh) {
  const std::vector<Vector3>& v = mesh.vertices();
  const std::vector<int>& t = mesh.triangles();
  double sum = 0;
  for (size_t k = 0; k + 2 < t.size(); k += 3) {
    const Vector3 a = v[static_cast<size_t>(t[k])], b = v[static_cast<size_t>(t[k + 1])], c = v[static_cast<size_t>(t[k + 2])];
    sum += static_cast<double>(Vector3::Dot(a, Vector3::Cross(b, c)));
  }
  return static_cast<float>(sum / 6.0);
}

void MeshSlicer::ReservePieceMeshes(Engine& engine, size_t count, size_t vertices, size_t indices) {
  SlicedMeshStore::Of(engine).Reserve(count, vertices, indices);
  Slicer::OfThisThread().MakeRoom(vertices, indices);
}

std::array<GameObject*, 2> MeshSlicer::Cut(GameObject& victim, Vector3 anchorPoint, Vector3 normalDirection,
                                           const std::shared_ptr<Material>& capMaterial) {
  return Cut(victim, anchorPoint, normalDirection, capMaterial, nullptr);
}

std::array<GameObject*, 2> MeshSlicer::Cut(GameObject& victim, Vector3 anchorPoint, Vector3 normalDirection,
                                           const std::shared_ptr<Material>& capMaterial, PieceSource* source) {
  auto* filter = victim.GetComponent<MeshFilter>();
  auto* renderer = victim.GetComponent<MeshRenderer>();
  if (!filter || !renderer || !filter->sharedMesh()) return {nullptr, nullptr};
  Transform* t = victim.transform();
  // A plane maps into the object's frame through the point's inverse and the normal's transpose.
  const Matrix4x4& m = t->localToWorldMatrix();
  const Vector3 n = normalDirection;
  const Vector3 localNormal{m.at(0, 0) * n.x + m.at(1, 0) * n.y + m.at(2, 0) * n.z,
                            m.at(0, 1) * n.x + m.at(1, 1) * n.y + m.at(2, 1) * n.z,
                            m.at(0, 2) * n.x + m.at(1, 2) * n.y + m.at(2, 2) * n.z};
  const Vector3 localAnchor = t->InverseTransformPoint(anchorPoint);
  if (!IsUsableNormal(localNormal)) return {nullptr, nullptr};
  SlicedMeshStore& store = SlicedMeshStore::Of(victim.scene()->engine());
  const std::shared_ptr<Mesh> above = store.Take(), below = store.Take();
  // Named apart from the whole mesh, so that nothing that swaps meshes by name takes a piece for it.
  static constexpr std::string_view kSuffix = " (sliced)";
  const std::string& sourceName = filter->sharedMesh()->name();
  const bool named = sourceName.size() >= kSuffix.size() &&
                     sourceName.compare(sourceName.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0;
  CutScratch& scratch = CutScratch::OfThisThread();
  std::string& pieceName = scratch.pieceName;
  pieceName.assign(sourceName);
  if (!named) pieceName.append(kSuffix);
  // A reused mesh already bears the name when it was a piece of the same kind.
  for (Mesh* half : {above.get(), below.get()})
    if (half->name() != pieceName) half->set_name(pieceName);
  Slicer::OfThisThread().Run(*filter->sharedMesh(), localAnchor, localNormal.normalized(), *above, *below, nullptr, false);

  std::vector<std::shared_ptr<Material>>& materials = scratch.materials;
  materials.assign(renderer->sharedMaterials().begin(), renderer->sharedMaterials().end());
  if (capMaterial && (materials.empty() || !materials.back() || materials.back()->name() != capMaterial->name()))
    materials.push_back(capMaterial);

  Scene& scene = *victim.scene();
  std::array<GameObject*, 2> out{nullptr, nullptr};
  const std::shared_ptr<Mesh>* halves[2] = {&above, &below};
  for (int i = 0; i < 2; ++i) {
    const std::shared_ptr<Mesh>& mesh = *halves[i];
    if (mesh->triangles().empty()) continue;
    GameObject* go = source ? source->TakePiece(victim) : scene.CreateGameObject(victim.name(), t->parent());
    go->set_layer(victim.layer());
    if (go->tag() != victim.tag()) go->set_tag(victim.tag());
    if (!source) go->SetActive(victim.activeSelf());
    Transform* gt = go->transform();
    gt->set_localPosition(t->localPosition());
    gt->set_localRotation(t->localRotation());
    gt->set_localScale(t->localScale());
    MeshRenderer* r = nullptr;
    if (source) {
      go->GetComponent<MeshFilter>()->set_mesh(mesh);
      r = go->GetComponent<MeshRenderer>();
      r->AssignSharedMaterials(materials);
    } else {
      go->AddComponent<MeshFilter>()->set_mesh(mesh);
      r = go->AddComponent<MeshRenderer>();
      r->set_sharedMaterials(materials);
    }
    r->set_castShadows(renderer->castShadows());
    r->set_receiveShadows(renderer->receiveShadows());
    // A kept half comes to life only now, its components in the order a new half adds them.
    if (source) go->SetActive(victim.activeSelf());
    out[static_cast<size_t>(i)] = go;
  }
  scene.Destroy(&victim);
  materials.clear();  // holds no material past the cut
  return out;
}

}  // namespace engine
