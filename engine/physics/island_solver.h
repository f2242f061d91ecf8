#pragma once
// Solves a step's simulation islands on several threads at once. Islands share no moving body, so
// each can be solved apart from the others, and the step's results are the same, bit for bit, for
// any number of threads.
//
// Each thread has a solver of its own. The islands with rows to solve are taken one at a time,
// heaviest first, by whichever thread is free, so a thread that finishes early takes what is left
// instead of waiting. Islands that touch a kinematic body (whose solver entry the solver writes)
// and islands of bodies alone are solved on the calling thread as one group, so no two threads
// ever write to the same object. The threads are made when the count is set and wait between
// steps; the lists behind the islands and groups keep their storage from one step to the next.
#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <BulletDynamics/ConstraintSolver/btContactSolverInfo.h>
#include <LinearMath/btAlignedObjectArray.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

class btCollisionObject;
class btDispatcher;
class btIDebugDraw;
class btPersistentManifold;
class btTypedConstraint;

namespace engine {

class SteadySolver;

// The island a constraint is solved with: its first body's when that body is in an island, else
// its second body's (the order the world sorts its constraints in).
int IslandOfConstraint(const btTypedConstraint& c);

// Threads a world's step may use to solve its islands, the calling thread included.
inline constexpr int kMaxSolverThreads = 8;

class IslandSolver : public btSimulationIslandManager::IslandCallback {
 public:
  IslandSolver();
  ~IslandSolver() override;
  IslandSolver(const IslandSolver&) = delete;
  IslandSolver& operator=(const IslandSolver&) = delete;

  // 1..kMaxSolverThreads (clamped); makes or ends the waiting threads.
  void set_threads(int n);
  int threads() const { return static_cast<int>(members_.size()); }

  // The step's constraints, sorted by island as the world sorts them, before the island manager
  // hands over the islands through processIsland.
  void Begin(btTypedConstraint** sortedConstraints, int count);
  void processIsland(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds, int numManifolds,
                     int islandId) override;
  // Wakes the waiting threads ahead of a step, so that they are ready when its islands come.
  void Alert();
  // Solves the islands handed over since Begin, spread over the threads, and returns when all are
  // solved.
  void Solve(const btContactSolverInfo& info, btIDebugDraw* debugDrawer, btDispatcher* dispatcher);

 private:
  struct Island {
    int bodyBegin, bodyCount;
    int manifoldBegin, manifoldCount;
    int constraintBegin, constraintCount;
    int weight;
    bool touchesKinematic;
  };
  // One thread's solver and the group of islands it is solving.
  struct Member {
    std::unique_ptr<SteadySolver> solver;
    btAlignedObjectArray<btCollisionObject*> bodies;
    btAlignedObjectArray<btPersistentManifold*> manifolds;
    btAlignedObjectArray<btTypedConstraint*> constraints;
    std::thread thread;
  };

  // Puts the islands that stay on the calling thread in its group and lists the shared ones in
  // byWeight_; returns whether there are shared ones.
  bool Assign();
  void AddIsland(Member& m, const Island& i) const;
  void SolveGroup(Member& m) const;
  // Takes the shared islands of job `job` one by one and solves each, until none is left.
  void TakeIslands(Member& m, std::uint32_t job);
  // The next shared island of job `job` not yet taken, or -1.
  int Claim(std::uint32_t job);
  // `woken` and `done`: the wake-ups and jobs there had been when the thread was made.
  void WorkerLoop(Member& m, std::uint32_t woken, std::uint32_t done);
  void EndThreads();
  void Wake();

  btTypedConstraint** sorted_ = nullptr;
  int sortedCount_ = 0;
  int constraintCursor_ = 0;
  btAlignedObjectArray<btCollisionObject*> bodies_;
  btAlignedObjectArray<btPersistentManifold*> manifolds_;
  std::vector<Island> islands_;
  std::vector<int> byWeight_;  // islands to share, heaviest first
  std::vector<std::unique_ptr<Member>> members_;  // [0] is the calling thread's

  // The step being solved, for the workers.
  const btContactSolverInfo* info_ = nullptr;
  btIDebugDraw* debugDrawer_ = nullptr;
  btDispatcher* dispatcher_ = nullptr;
  std::atomic<std::uint32_t> generation_{0};  // wake-ups: alerts and jobs
  std::atomic<std::uint32_t> jobs_{0};        // steps whose islands were handed to the threads
  // The job's id (high 32 bits), its shared islands (next 16) and the next one to take (low 16).
  std::atomic<std::uint64_t> claim_{0};
  std::atomic<int> solved_{0};  // shared islands of the current job solved so far
  std::atomic<bool> stopping_{false};
};

}  // namespace engine
