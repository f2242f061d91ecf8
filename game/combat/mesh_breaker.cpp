#include "game/combat/mesh_breaker.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/colliders.h"
#include "engine/physics/rigidbody.h"
#include "engine/slicing/mesh_slicer.h"
#include "game/combat/debris.h"

namespace {

// Takes an object out of physics at once (it is going away at the end of the frame, but the
// pieces that replace it must not meet it in a later fixed step of this frame).
// `scratch` is a list kept by the caller.
void DisableColliders(engine::GameObject& go, std::vector<engine::Collider*>& scratch) {
  scratch.clear();
  go.GetComponents(scratch);
  for (engine::Collider* c : scratch) c->set_enabled(false);
  scratch.clear();
}

}  // namespace

engine::Transform* MeshBreaker::PieceRoot() const {
  if (engine::Transform* root = _pieceRoot.get()) return root;
  return transform()->parent();
}

void MeshBreaker::Setup(Settings settings) {
  _target = settings.target;
  _pieceRoot = settings.pieceRoot;
  _preBreakOnAwake = settings.preBreakOnAwake;
  _capMaterial = std::move(settings.capMaterial);
  _breakLevel = settings.breakLevel;
}

void MeshBreaker::Awake() {
  if (!_preBreakOnAwake || IsBroken()) return;
  engine::Renderer* target = _target.get();
  auto* filter = target ? target->GetComponent<engine::MeshFilter>() : nullptr;
  if (!filter || !filter->sharedMesh()) return;
  // Cut a hidden stand-in so that the target stays whole and in play until it is set loose.
  engine::GameObject& owner = *target->gameObject();
  engine::GameObject* standIn = owner.scene()->CreateGameObject(owner.name(), owner.transform());
  standIn->SetActive(false);
  standIn->set_layer(owner.layer());
  standIn->AddComponent<engine::MeshFilter>()->set_sharedMesh(filter->sharedMesh());
  auto* standInRenderer = standIn->AddComponent<engine::MeshRenderer>();
  standInRenderer->set_sharedMaterials(target->sharedMaterials());
  std::shared_ptr<engine::Material> cap = _capMaterial ? _capMaterial : target->sharedMaterial();
  Break(*standInRenderer, _breakLevel, owner.transform(), cap, _present);
  for (engine::Renderer* piece : _present) _pieces.emplace_back(piece);
  if (!standIn->destroying()) owner.scene()->Destroy(standIn);  // nothing was cut
  _waiting = IsBroken();
}

void MeshBreaker::StartLevel() {
  if (IsBroken()) return;
  PrepareDebris();
  const std::size_t finals = FinalPieces();
  _pieces.reserve(finals);
  _present.reserve(finals);
  _colliders.reserve(4);
}

void MeshBreaker::PrepareDebrisAhead(const engine::Mesh* worn) {
  if (!_preBreakOnAwake && !IsBroken()) PrepareDebris(worn);
}

void MeshBreaker::PrepareDebris(const engine::Mesh* worn) {
  engine::Renderer* target = _target.get();
  auto* filter = target ? target->GetComponent<engine::MeshFilter>() : nullptr;
  if (!filter || !filter->sharedMesh()) return;
  const int level = Generations();
  const std::size_t finals = FinalPieces();
  // Every cut makes two halves; all but the last generation's are cut again in the same frame.
  const std::size_t halves = finals > 1 ? 2 * finals - 2 : 0;
  const engine::Mesh& mesh = worn ? *worn : *filter->sharedMesh();
  // A piece holds part of its source's vertices plus the points where the cuts cross its edges
  // and its caps' points. One and a half times the source and a margin per generation is room
  // to spare: the largest pieces of long autoplay runs fill about 70 % of it. A bigger piece still
  // works, its mesh and collider growing as they would without the pool.
  const std::size_t generations = static_cast<std::size_t>(level);
  const std::size_t vertices = mesh.vertices().size() * 3 / 2 + 32 * generations + 32;
  const std::size_t indices = mesh.triangles().size() * 3 / 2 + 96 * generations + 96;
  // The halves appear beside the target (the last ones move under the piece root).
  if (engine::Transform* parent = target->transform()->parent())
    DebrisPool::Of(engine()).Prepare(target->gameObject()->name(), halves, vertices, indices, *parent);
}

const std::vector<engine::Renderer*>& MeshBreaker::Break() {
  if (_pieces.empty())
    if (engine::Renderer* target = _target.get()) {
      Break(*target, _breakLevel, PieceRoot(), _capMaterial, _present, &DebrisPool::Of(engine()));
      for (engine::Renderer* piece : _present) _pieces.emplace_back(piece);
    }
  _present.clear();
  for (const auto& p : _pieces)
    if (engine::Renderer* r = p.get()) _present.push_back(r);
  return _present;
}

void MeshBreaker::BreakAndExplode(engine::Vector3 point, float force, float radius) {
  const std::vector<engine::Renderer*>& pieces = Break();
  if (pieces.empty()) return;
  engine::GameObject* target = _target ? _target->gameObject() : nullptr;
  if (_waiting) {
    engine::Transform* root = PieceRoot();
    for (engine::Renderer* piece : pieces) {
      piece->transform()->SetParent(root, true);
      piece->gameObject()->SetActive(true);
    }
    _waiting = false;
    if (target && !target->destroying()) target->scene()->Destroy(target);
  }
  if (target) DisableColliders(*target, _colliders);
  const int layer = gameObject()->layer();
  for (engine::Renderer* piece : pieces) {
    engine::GameObject* go = piece->gameObject();
    go->set_layer(layer);
    // A kept piece holds its body, collider and marker disabled: enabling them in turn does what
    // adding them does.
    auto* body = go->GetComponent<engine::Rigidbody>();
    if (body && !body->enabled())
      body->set_enabled(true);
    else
      body = go->AddComponent<engine::Rigidbody>();
    // Pieces fly fast; sweeping them keeps them from passing through the crates they should set off.
    body->set_collisionDetectionMode(engine::CollisionDetectionMode::Continuous);
    auto* collider = go->GetComponent<engine::MeshCollider>();
    if (collider && !collider->enabled())
      collider->set_enabled(true);
    else
      collider = go->AddComponent<engine::MeshCollider>();
    if (auto* filter = go->GetComponent<engine::MeshFilter>(); filter && filter->sharedMesh())
      collider->AssignVertices(filter->sharedMesh()->vertices());
    if (auto* marker = go->GetComponent<Debris>(); marker && !marker->enabled())
      marker->set_enabled(true);
    else
      go->AddComponent<Debris>();
    body->AddExplosionForce(force, point, radius, 0, engine::ForceMode::Force);
  }
}

std::vector<engine::Renderer*> MeshBreaker::Break(engine::Renderer& target, int maxGeneration,
                                                  engine::Transform* piecesParent,
                                                  std::shared_ptr<engine::Material> capMaterial) {
  std::vector<engine::Renderer*> pieces;
  Break(target, maxGeneration, piecesParent, std::move(capMaterial), pieces);
  return pieces;
}

void MeshBreaker::Break(engine::Renderer& target, int maxGeneration, engine::Transform* piecesParent,
                        std::shared_ptr<engine::Material> capMaterial, std::vector<engine::Renderer*>& pieces) {
  Break(target, maxGeneration, piecesParent, std::move(capMaterial), pieces, nullptr);
}

void MeshBreaker::Break(engine::Renderer& target, int maxGeneration, engine::Transform* piecesParent,
                        std::shared_ptr<engine::Material> capMaterial, std::vector<engine::Renderer*>& pieces,
                        engine::PieceSource* source) {
  if (!capMaterial) capMaterial = target.sharedMaterial();
  pieces.clear();
  CutOnce(*target.transform(), target, capMaterial, maxGeneration, 0, pieces, source);
  for (engine::Renderer* piece : pieces) {
    auto* renderer = dynamic_cast<engine::MeshRenderer*>(piece);
    auto* filter = piece->GetComponent<engine::MeshFilter>();
    if (!renderer || !filter) continue;
    engine::Transform* t = piece->transform();
    const engine::Vector3 centre = renderer->bounds().center;
    t->SetParent(piecesParent, true);
    // Re-centre: the object moves to its bounds' centre and the vertices move back by as much.
    const engine::Vector3 shift = t->worldToLocalMatrix().MultiplyVector(centre - t->position());
    engine::Mesh* mesh = filter->mesh();
    for (engine::Vector3& v : mesh->mutableVertices()) v -= shift;
    mesh->MarkModified();
    mesh->RecalculateBounds();
    t->set_position(centre);
  }
}

void MeshBreaker::CutOnce(engine::Transform& root, engine::Renderer& target,
                          const std::shared_ptr<engine::Material>& capMaterial, int maxGeneration, int generation,
                          std::vector<engine::Renderer*>& pieces, engine::PieceSource* source) {
  // One cut per generation: the sliced target is gone, its halves carry the recursion on.
  if (generation >= maxGeneration) return;
  auto* renderer = dynamic_cast<engine::MeshRenderer*>(&target);
  if (!renderer) return;
  engine::Random& random = target.engine().random();
  engine::Vector3 direction;
  direction.x = random.Range(-1.0f, 1.0f);
  direction.y = random.Range(-1.0f, 1.0f);
  direction.z = random.Range(-1.0f, 1.0f);
  direction = direction.sqrMagnitude() > 1e-12f ? direction.normalized() : engine::Vector3::up();
  direction = root.rotation() * direction;
  const std::array<engine::GameObject*, 2> halves =
      engine::MeshSlicer::Cut(*target.gameObject(), renderer->bounds().center, direction, capMaterial, source);
  if (!halves[0] && !halves[1]) return;  // nothing to cut: the target stays as it is
  pieces.erase(std::remove(pieces.begin(), pieces.end(), &target), pieces.end());
  for (engine::GameObject* half : halves) {
    if (!half) continue;
    if (auto* r = half->GetComponent<engine::Renderer>()) {
      pieces.push_back(r);
      CutOnce(root, *r, capMaterial, maxGeneration, generation + 1, pieces, source);
    }
  }
}
