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
  owner_.reserve(256);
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

void IslandSolver::Assign() {
  for (auto& m : members_) {
    m->bodies.resize(0);
    m->manifolds.resize(0);
    m->constraints.resize(0);
    m->load = 0;
  }
  // Largest first, each to the least loaded thread; islands with a kinematic body, and islands
  // with nothing to solve but their bodies, to the calling thread. Too few islands with work to
  // share: all to the calling thread.
  owner_.assign(islands_.size(), 0);
  int withWork = 0;
  for (const Island& i : islands_) withWork += (i.weight > 0 && !i.touchesKinematic) ? 1 : 0;
  const bool share = threads() > 1 && withWork > 1;
  if (share) {
    std::vector<int>& byWeight = byWeight_;
    byWeight.clear();
    for (size_t k = 0; k < islands_.size(); ++k) {
      const Island& i = islands_[k];
      if (i.weight > 0 && !i.touchesKinematic) byWeight.push_back(static_cast<int>(k));
      else members_[0]->load += i.weight;
    }
    // Heaviest first, ties in island order (std::sort, since a stable sort would allocate).
    std::sort(byWeight.begin(), byWeight.end(), [&](int a, int b) {
      const int wa = islands_[static_cast<size_t>(a)].weight, wb = islands_[static_cast<size_t>(b)].weight;
      return wa != wb ? wa > wb : a < b;
    });
    for (int k : byWeight) {
      size_t best = 0;
      for (size_t t = 1; t < members_.size(); ++t)
        if (members_[t]->load < members_[best]->load) best = t;
      members_[best]->load += islands_[static_cast<size_t>(k)].weight;
      owner_[static_cast<size_t>(k)] = static_cast<int>(best);
    }
  }
  // Each group lists its islands in the order the island manager gave them.
  for (size_t k = 0; k < islands_.size(); ++k) {
    const Island& i = islands_[k];
    Member& m = *members_[static_cast<size_t>(owner_[k])];
    for (int b = 0; b < i.bodyCount; ++b) m.bodies.push_back(bodies_[i.bodyBegin + b]);
    for (int b = 0; b < i.manifoldCount; ++b) m.manifolds.push_back(manifolds_[i.manifoldBegin + b]);
    for (int b = 0; b < i.constraintCount; ++b) m.constraints.push_back(sorted_[i.constraintBegin + b]);
  }
}

void IslandSolver::SolveGroup(Member& m) const {
  if (m.bodies.size() == 0 && m.manifolds.size() == 0 && m.constraints.size() == 0) return;
  m.solver->solveGroup(Data(m.bodies), m.bodies.size(), Data(m.manifolds), m.manifolds.size(), Data(m.constraints),
                       m.constraints.size(), *info_, debugDrawer_, dispatcher_);
}

void IslandSolver::Solve(const btContactSolverInfo& info, btIDebugDraw* debugDrawer, btDispatcher* dispatcher) {
  Assign();
  info_ = &info;
  debugDrawer_ = debugDrawer;
  dispatcher_ = dispatcher;
  int helpers = 0;
  for (size_t t = 1; t < members_.size(); ++t) helpers += members_[t]->load > 0 ? 1 : 0;
  if (helpers > 0) {
    pending_.store(threads() - 1, std::memory_order_relaxed);
    jobs_.fetch_add(1, std::memory_order_release);
    Wake();  // in case no alert came, or the threads stopped waiting for this job
  }
  SolveGroup(*members_[0]);
  if (helpers > 0) {
    for (int spin = 0; spin < kSpins && pending_.load(std::memory_order_acquire) != 0; ++spin) Pause();
    for (int left = pending_.load(std::memory_order_acquire); left != 0; left = pending_.load(std::memory_order_acquire))
      pending_.wait(left, std::memory_order_acquire);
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
    SolveGroup(m);
    if (pending_.fetch_sub(1, std::memory_order_acq_rel) == 1) pending_.notify_one();
  }
}

}  // namespace engine
