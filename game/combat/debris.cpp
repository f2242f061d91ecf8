#include "game/combat/debris.h"

#include <algorithm>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/physics/colliders.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/renderer.h"

namespace {

// Materials a piece has room for: the block's and the cut faces', with some to spare.
constexpr std::size_t kMaterialRoom = 4;

// The running sum for `key` among this frame's asks, after adding `count`.
template <class Key, class Probe>
std::size_t Add(std::vector<std::pair<Key, std::size_t>>& asked, const Probe& key, std::size_t count) {
  for (auto& [known, sum] : asked)
    if (known == key) return sum += count;
  asked.emplace_back(Key(key), count);
  return count;
}

}  // namespace

DebrisPool& DebrisPool::Of(engine::Engine& engine) { return engine.GetOrMake<DebrisPool>(engine); }

DebrisPool::~DebrisPool() {
  for (engine::GameObject* piece : pieces_) piece->set_recycler(nullptr);
}

engine::Transform* DebrisPool::Root() {
  if (!root_) {
    root_ = engine_.scene().CreateGameObject("DebrisPool");
    root_->SetActive(false);
  }
  return root_->transform();
}

engine::GameObject* DebrisPool::Make(std::string_view name, std::size_t vertices) {
  engine::GameObject* piece = engine_.scene().CreateGameObject(std::string(name), Root());
  piece->SetActive(false);
  piece->AddComponent<engine::MeshFilter>();
  // Room for the materials a piece wears, kept when they are let go.
  auto* renderer = piece->AddComponent<engine::MeshRenderer>();
  renderer->AssignSharedMaterials(std::vector<std::shared_ptr<engine::Material>>(kMaterialRoom));
  renderer->AssignSharedMaterials({});
  piece->AddComponent<engine::Rigidbody>()->set_enabled(false);
  auto* collider = piece->AddComponent<engine::MeshCollider>();
  collider->set_enabled(false);
  collider->ReserveVertices(vertices);
  piece->AddComponent<Debris>()->set_enabled(false);
  piece->set_recycler(this);
  pieces_.push_back(piece);
  return piece;
}

std::size_t DebrisPool::waiting(std::string_view name) const {
  return static_cast<std::size_t>(
      std::count_if(waiting_.begin(), waiting_.end(), [name](const engine::GameObject* p) { return p->name() == name; }));
}

void DebrisPool::Warm(std::string_view name, std::size_t count, std::size_t vertices) {
  std::size_t have = 0;
  for (engine::GameObject* piece : waiting_)
    if (piece->name() == name) {
      ++have;
      piece->GetComponent<engine::MeshCollider>()->ReserveVertices(vertices);
    }
  if (have >= count) return;
  pieces_.reserve(pieces_.size() + count - have);
  waiting_.reserve(pieces_.capacity());
  for (; have < count; ++have) waiting_.push_back(Make(name, vertices));
}

void DebrisPool::Prepare(std::string_view name, std::size_t pieces, std::size_t vertices, std::size_t indices,
                         engine::Transform& parent) {
  const long frame = engine_.time().frameCount();
  if (preparedFrame_ != frame) {
    preparedFrame_ = frame;
    meshesAsked_ = 0;
    piecesAsked_.clear();
    roomAsked_.clear();
  }
  meshesAsked_ += pieces;
  engine::MeshSlicer::ReservePieceMeshes(engine_, meshesAsked_, vertices, indices);
  Warm(name, Add(piecesAsked_, name, pieces), vertices);
  MakeRoom(parent, Add(roomAsked_, &parent, pieces));
}

void DebrisPool::MakeRoom(engine::Transform& parent, std::size_t count) {
  const std::size_t needed = parent.children().size() + count;
  if (needed <= parent.children().capacity()) return;
  // The list has no way to be told its size ahead: waiting pieces pass through it instead (hidden,
  // they wake nothing), which leaves it with room and the other children in their order.
  const std::size_t passing = std::min(waiting_.size(), count);
  for (std::size_t i = 0; i < passing; ++i) waiting_[i]->transform()->SetParent(&parent, false);
  for (std::size_t i = passing; i-- > 0;) waiting_[i]->transform()->SetParent(Root(), false);
}

engine::GameObject* DebrisPool::TakePiece(engine::GameObject& victim) {
  engine::GameObject* piece = nullptr;
  // The most recently returned piece of that name first.
  for (std::size_t i = waiting_.size(); i-- > 0;)
    if (waiting_[i]->name() == victim.name()) {
      piece = waiting_[i];
      waiting_.erase(waiting_.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  if (!piece) {
    piece = Make(victim.name(), 0);
    if (waiting_.capacity() < pieces_.size()) waiting_.reserve(pieces_.capacity());
  }
  piece->transform()->SetParent(victim.transform()->parent(), false);
  return piece;
}

void DebrisPool::Recycle(engine::GameObject& piece) {
  auto* body = piece.GetComponent<engine::Rigidbody>();
  if (body && body->enabled()) {
    // Its body lived: it is not handed out again but destroyed, as a new piece would have been.
    Forget(piece);
    piece.set_recycler(nullptr);
    piece.scene()->Destroy(&piece);
    return;
  }
  // Holds nothing past its use: the mesh goes back to the cut pieces' store, the materials to
  // whoever else wears them.
  if (auto* filter = piece.GetComponent<engine::MeshFilter>()) filter->set_mesh(nullptr);
  if (auto* renderer = piece.GetComponent<engine::MeshRenderer>()) renderer->AssignSharedMaterials({});
  piece.transform()->SetParent(Root(), false);
  if (std::find(waiting_.begin(), waiting_.end(), &piece) == waiting_.end()) waiting_.push_back(&piece);
}

void DebrisPool::Forget(engine::GameObject& piece) {
  std::erase(pieces_, &piece);
  std::erase(waiting_, &piece);
}
