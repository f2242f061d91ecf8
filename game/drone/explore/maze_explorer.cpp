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
    setSinglePointcommandResponsive(false);
    setSinglePointPosition(here - Vector3::right() * 0.25f);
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
  Node* start = myGraph->nearestTo(here, myGraph->getCloseNeighbors(here));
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
}

void wallContactCounter::OnCollisionEnter(const engine::Collision& c) {
  if (engine::GameObject* other = c.gameObject(); other && other->CompareTag(maze::kWallTag)) ++contacts;
}

}  // namespace drone
