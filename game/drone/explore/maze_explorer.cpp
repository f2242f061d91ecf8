#include "game/drone/explore/maze_explorer.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/physics/physics_world.h"
#include "game/drone/explore/maze_world.h"
#include "game/drone/lab/data_collector.h"

namespace drone {

using engine::Vector3;

namespace {
constexpr float kTwoPi = 6.28318530718f;
constexpr int kScansBetweenReconnections = 100;
}  // namespace

mazeExplorer::mazeExplorer(const mazeExplorer& o)
    : ComponentBase(o),
      doNotSpawnAnything(o.doNotSpawnAnything),
      NodeObject(o.NodeObject),
      interval(o.interval),
      actualTime(o.actualTime),
      raycastDistance(o.raycastDistance),
      initialInterval(o.initialInterval) {}

void mazeExplorer::Start() {
  engine::GameObject* holder = engine().scene().FindWithTag("dataCollector");
  if (holder) dC = holder->GetComponent<dataCollector>();
  if (!dC) {
    engine::Log::Error("[mazeExplorer.Start] no object tagged \"dataCollector\" with a collector: nothing to explore");
    FINISHED = true;
    return;
  }
  const Vector3 here = transform()->position();
  ticket = dC->initialize(here);
  setSinglePointcommandResponsive(false);
  lockSinglePoint();
  setDistanceOfPointToLookAt(1000);
  maze::NodeMarkers markers;
  markers.scene = &engine().scene();
  markers.nodeObj = NodeObject.get();
  markers.doNotSpawnAnything = doNotSpawnAnything;
  myGraph = std::make_unique<Graph>(here, *dC->data, markers);
}

void mazeExplorer::raycast(Vector3 direction) {
  dataCollector::Data& grid = *dC->data;
  engine::PhysicsWorld* world = engine().Get<engine::PhysicsWorld>();
  const Vector3 p = transform()->position();
  engine::RaycastHit hit;
  const bool hitSomething = world && world->Raycast(p, direction, hit, raycastDistance);
  const Vector3 end = hitSomething ? hit.point : p + direction * raycastDistance;
  const dataCollector::indx endCell = grid.v3ToIndx(end);
  Vector3 at = p;
  while (!(grid.v3ToIndx(at) == endCell)) {
    grid.setValue(at, 0);
    at = Vector3::MoveTowards(at, end, 1);
  }
  if (hitSomething) grid.setValue(end, 1);
}

void mazeExplorer::scan() {
  for (float a = 0; a < kTwoPi; a += 0.02f) raycast({std::cos(a), 0, std::sin(a)});
}

void mazeExplorer::Update() {
  if (FINISHED || !myGraph) return;
  const float dt = engine().time().deltaTime();
  actualTime -= dt;
  if (actualTime < 0) {
    scan();
    actualTime += interval;
    dC->updatePosition(ticket, transform()->position());
    myGraph->expandGraph();
    if (++connectionCounter % kScansBetweenReconnections == 0) myGraph->recreateConnections();
  }
  managePath(dt);
}

void mazeExplorer::managePath(float dt) {
  const Vector3 here = transform()->position();
  initialInterval -= dt;
  if (initialInterval > 0) {
    // The point stays 0.25 m to the drone's -x, at the height where the wait began: following the
    // drone's own height would let it sink while it waits.
    if (!holding_) {
      holdHeight_ = here.y;
      holding_ = true;
    }
    setSinglePointcommandResponsive(false);
    setSinglePointPosition(Vector3{here.x - 0.25f, holdHeight_, here.z});
    return;
  }
  if (pathInitialized) {
    if (Vector3::Distance(here, actualDestination->getCenter()) < 1) {
      if (pathNext_ < path.size()) {
        actualNode = actualDestination;
        actualDestination = path[pathNext_++];
        return;
      }
    } else if (finalDestination->isActive()) {
      if (getDistanceFromRoutePoint() < 5)
        setSinglePointPosition(Vector3::MoveTowards(getSinglePointPosition(), actualDestination->getCenter(), 2 * dt));
      return;
    }
    pathInitialized = false;
    initialInterval = 1;
    return;
  }
  // The start is the nearest node of the 3 x 3 sectors around the drone, not of its own sector
  // alone: a sector edge runs 0.25 m from the root (the grid's zero point sits 10 sector widths
  // plus 0.25 m from the grid's corner), and a drone waiting beside the root would otherwise plan
  // from a node beyond that edge, fly back to the root and wait again without end.
  myGraph->getNeighbors(here, startCandidates_);
  Node* start = myGraph->nearestTo(here, startCandidates_);
  actualNode = start;
  finalDestination = myGraph->getNearestDestination(*start);
  std::optional<std::vector<Node*>> planned = myGraph->getPathTo(finalDestination);
  if (!planned) {
    FINISHED = true;
    return;
  }
  path = std::move(*planned);
  pathNext_ = 0;
  if (path.empty()) {
    initialInterval += 0.2f;
    return;
  }
  actualDestination = path[pathNext_++];
  setSinglePointPosition(here);
  pathInitialized = true;
  holding_ = false;
}

void wallContactCounter::OnCollisionEnter(const engine::Collision& c) {
  if (engine::GameObject* other = c.gameObject(); other && other->CompareTag(maze::kWallTag)) ++contacts;
}

}  // namespace drone
