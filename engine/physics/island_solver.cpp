#include "engine/physics/island_solver.h"

#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>
#include <BulletDynamics/ConstraintSolver/btTypedConstraint.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>

#include "engine/physics/steady_dynamics_world.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace engine {

namespace {

// Spins before a wait on the futex: a step's islands come a fraction of a millisecond apart in a
// busy frame, which a sleeping thread would miss by its wake-up time.
constexpr int kSpins = 4000;
// Spins a thread woken ahead of a step waits for that step's islands before it sleeps again.
constexpr int kAlertSpins = 40000;

// Shared islands a job can hold (the claim counter's 16 bits); any more stay on the calling thread.
constexpr size_t kMaxSharedIslands = 0xffff;

inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#endif
}

int IslandOf(const btTypedConstraint* c) { return IslandOfConstraint(*c); }

bool Kinematic(const btCollisionObject* o) { return o && o->isKinematicObject(); }

template <class T>
T* Data(btAlignedObjectArray<T>& a) {
  return a.size() ? &a[0] : nullptr;
}

}  // namespace

int IslandOfConstraint(const btTypedConstraint& c) {
  const int a = c.getRigidBodyA().getIslandTag();
  return a >= 0 ? a : c.getRigidBodyB().getIslandTag();
}

IslandSolver::IslandSolver() {
  islands_.reserve(256);
  byWeight_.reserve(256);
  bodies_.reserve(1024);
  manifolds_.reserve(2048);
  set_threads(1);
}

IslandSolver::~IslandSolver() { EndThreads(); }

void IslandSolver::EndThreads() {
  stopping_.store(true, std::memory_order_release);
  generation_.fetch_add(1, std::memory_order_release);
  generation_.notify_all();
  for (auto& m : members_)
    if (m->thread.joinable()) m->thread.join();
  stopping_.store(false, std::memory_order_release);
}

void IslandSolver::set_threads(int n) {
  n = std::clamp(n, 1, kMaxSolverThreads);
  if (n == threads()) return;
  EndThreads();
  members_.resize(static_cast<size_t>(n));
  for (size_t k = 0; k < members_.size(); ++k) {
    if (!members_[k]) {
      members_[k] = std::make_unique<Member>();
      members_[k]->solver = std::make_unique<SteadySolver>();
      members_[k]->bodies.reserve(512);
      members_[k]->manifolds.reserve(1024);
      members_[k]->constraints.reserve(256);
    }
    // The counters as they stand now: a thread that starts late still takes the first job.
    if (k > 0)
      members_[k]->thread = std::thread([this, m = members_[k].get(), woken = generation_.load(),
                                         done = jobs_.load()] { WorkerLoop(*m, woken, done); });
  }
}

void IslandSolver::Begin(btTypedConstraint** sortedConstraints, int count) {
  sorted_ = sortedConstraints;
  sortedCount_ = count;
  constraintCursor_ = 0;
  bodies_.resize(0);
  manifolds_.resize(0);
  islands_.clear();
}

void IslandSolver::processIsland(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                                 int numManifolds, int islandId) {
  Island island{};
  island.bodyBegin = bodies_.size();
  island.bodyCount = numBodies;
  island.manifoldBegin = manifolds_.size();
  island.manifoldCount = numManifolds;
  if (islandId < 0) {
    // Islands are not split: every constraint goes with the one group.
    island.constraintBegin = 0;
    island.constraintCount = sortedCount_;
  } else {
    // Islands come in rising order of their ids, and so do the sorted constraints.
    if (constraintCursor_ > 0 && IslandOf(sorted_[constraintCursor_ - 1]) >= islandId) constraintCursor_ = 0;
    while (constraintCursor_ < sortedCount_ && IslandOf(sorted_[constraintCursor_]) < islandId) ++constraintCursor_;
    island.constraintBegin = constraintCursor_;
    while (constraintCursor_ < sortedCount_ && IslandOf(sorted_[constraintCursor_]) == islandId) ++constraintCursor_;
    island.constraintCount = constraintCursor_ - island.constraintBegin;
  }
  int rows = 0;
  for (int i = 0; i < numBodies; ++i) bodies_.push_back(bodies[i]);
  for (int i = 0; i < numManifolds; ++i) {
    btPersistentManifold* m = manifolds[i];
    manifolds_.push_back(m);
    rows += 3 * m->getNumContacts();
    island.touchesKinematic |= Kinematic(m->getBody0()) || Kinematic(m->getBody1());
  }
  for (int i = 0; i < island.constraintCount; ++i) {
    const btTypedConstraint* c = sorted_[island.constraintBegin + i];
    rows += 6;
    island.touchesKinematic |= Kinematic(&c->getRigidBodyA()) || Kinematic(&c->getRigidBodyB());
  }
  island.weight = rows;
  islands_.push_back(island);
}

bool IslandSolver::Assign() {
  // The other threads empty their lists as they take each island.
  Member& own = *members_[0];
  own.bodies.resize(0);
  own.manifolds.resize(0);
  own.constraints.resize(0);
  // Too few islands with work to share: all to the calling thread.
  int withWork = 0;
  for (const Island& i : islands_) withWork += (i.weight > 0 && !i.touchesKinematic) ? 1 : 0;
  const bool share = threads() > 1 && withWork > 1;
  byWeight_.clear();
  for (size_t k = 0; k < islands_.size(); ++k) {
    const Island& i = islands_[k];
    if (share && i.weight > 0 && !i.touchesKinematic && byWeight_.size() < kMaxSharedIslands)
      byWeight_.push_back(static_cast<int>(k));
    else
      AddIsland(own, i);  // in the order the island manager gave them
  }
  // Heaviest first, ties in island order (std::sort, since a stable sort would allocate).
  std::sort(byWeight_.begin(), byWeight_.end(), [&](int a, int b) {
    const int wa = islands_[static_cast<size_t>(a)].weight, wb = islands_[static_cast<size_t>(b)].weight;
    return wa != wb ? wa > wb : a < b;
  });
  return !byWeight_.empty();
}

void IslandSolver::AddIsland(Member& m, const Island& i) const {
  for (int b = 0; b < i.bodyCount; ++b) m.bodies.push_back(bodies_[i.bodyBegin + b]);
  for (int b = 0; b < i.manifoldCount; ++b) m.manifolds.push_back(manifolds_[i.manifoldBegin + b]);
  for (int b = 0; b < i.constraintCount; ++b) m.constraints.push_back(sorted_[i.constraintBegin + b]);
}

void IslandSolver::SolveGroup(Member& m) const {
  if (m.bodies.size() == 0 && m.manifolds.size() == 0 && m.constraints.size() == 0) return;
  m.solver->solveGroup(Data(m.bodies), m.bodies.size(), Data(m.manifolds), m.manifolds.size(), Data(m.constraints),
                       m.constraints.size(), *info_, debugDrawer_, dispatcher_);
}

int IslandSolver::Claim(std::uint32_t job) {
  std::uint64_t v = claim_.load(std::memory_order_acquire);
  for (;;) {
    if (static_cast<std::uint32_t>(v >> 32) != job) return -1;  // a later job: this one is done
    const int count = static_cast<int>((v >> 16) & 0xffff), next = static_cast<int>(v & 0xffff);
    if (next >= count) return -1;
    if (claim_.compare_exchange_weak(v, v + 1, std::memory_order_acq_rel, std::memory_order_acquire)) return next;
  }
}

void IslandSolver::TakeIslands(Member& m, std::uint32_t job) {
  // A claimed island keeps the job's lists in place: the calling thread waits for every one.
  for (int k = Claim(job); k >= 0; k = Claim(job)) {
    m.bodies.resize(0);
    m.manifolds.resize(0);
    m.constraints.resize(0);
    AddIsland(m, islands_[static_cast<size_t>(byWeight_[static_cast<size_t>(k)])]);
    SolveGroup(m);
    if (solved_.fetch_add(1, std::memory_order_acq_rel) + 1 == static_cast<int>(byWeight_.size())) solved_.notify_one();
  }
}

void IslandSolver::Solve(const btContactSolverInfo& info, btIDebugDraw* debugDrawer, btDispatcher* dispatcher) {
  const bool share = Assign();
  info_ = &info;
  debugDrawer_ = debugDrawer;
  dispatcher_ = dispatcher;
  const std::uint32_t job = jobs_.load(std::memory_order_relaxed) + 1;
  const int shared = static_cast<int>(byWeight_.size());
  if (share) {
    solved_.store(0, std::memory_order_relaxed);
    claim_.store((std::uint64_t{job} << 32) | (static_cast<std::uint64_t>(shared) << 16), std::memory_order_release);
    jobs_.store(job, std::memory_order_release);
    Wake();  // in case no alert came, or the threads stopped waiting for this job
  }
  SolveGroup(*members_[0]);
  if (share) {
    TakeIslands(*members_[0], job);
    for (int spin = 0; spin < kSpins && solved_.load(std::memory_order_acquire) != shared; ++spin) Pause();
    for (int s = solved_.load(std::memory_order_acquire); s != shared; s = solved_.load(std::memory_order_acquire))
      solved_.wait(s, std::memory_order_acquire);
  }
}

void IslandSolver::Alert() {
  if (threads() > 1) Wake();
}

void IslandSolver::Wake() {
  generation_.fetch_add(1, std::memory_order_release);
  generation_.notify_all();
}

void IslandSolver::WorkerLoop(Member& m, std::uint32_t woken, std::uint32_t done) {
  for (;;) {
    for (int spin = 0; spin < kSpins && generation_.load(std::memory_order_acquire) == woken; ++spin) Pause();
    generation_.wait(woken, std::memory_order_acquire);
    woken = generation_.load(std::memory_order_acquire);
    if (stopping_.load(std::memory_order_acquire)) return;
    // Woken ahead of a step: its job follows within the step's collision detection.
    for (int spin = 0; spin < kAlertSpins && jobs_.load(std::memory_order_acquire) == done; ++spin) Pause();
    if (jobs_.load(std::memory_order_acquire) == done) continue;
    done = jobs_.load(std::memory_order_acquire);
    TakeIslands(m, done);
  }
}

}  // namespace engine
