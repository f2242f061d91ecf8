/*
 * Builds a whole exploration session in one constructor, then steps and measures it. The
 * constructor sets up the engine, ground, walls, collector and templates, spawns the drone and
 * adds the physics stepper last; Run then advances frames until the explorer reports FINISHED or
 * the time is up. The explorer writes what its rays meet into the collector's grid, and figures
 * reads that grid back through ExploredFraction, which compares it with the maze's own floor plan.
 */
#include "game/drone/explore/maze_exploration.h"

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/physics/physics_stepper.h"
#include "game/drone/explore/maze_explorer.h"
#include "game/drone/explore/maze_world.h"
#include "game/drone/lab/data_collector.h"
#include "game/drone/key_state.h"
#include "game/drone/look_at.h"
#include "game/drone/model_part.h"
#include "game/drone/polyline.h"
#include "game/drone/rotor.h"

namespace drone {

using engine::GameObject;
using engine::Vector3;

namespace {

engine::EngineOptions EngineOptionsFor(const ExplorationSettings& s) {
  engine::EngineOptions o;
  o.dataPath = s.dataDir;
  o.seed = s.seed;
  o.seeded = s.seeded;
  o.simulatedClock = s.simulatedClock;
  return o;
}

GameObject* BuildNodeMarker(engine::Scene& scene) {
  GameObject* marker = scene.CreateGameObject("Node");
  marker->SetActive(false);
  auto* look = marker->AddComponent<modelPart>();
  look->shape = modelPart::Shape::Sphere;
  look->size = {0.6f, 0.6f, 0.6f};
  look->colour = {0.2f, 0.9f, 0.9f, 1};
  marker->AddComponent<polyline>();
  return marker;
}

}  // namespace

mazeExploration::mazeExploration(const maze::MazeLayout& maze, const ExplorationSettings& s)
    : maze_(maze), engine_(std::make_unique<engine::Engine>(EngineOptionsFor(s))) {
  keysOwner_ = std::make_shared<HeldKeys>();
  keys_ = keysOwner_.get();
  engine_->Provide<KeyStateSource>(keysOwner_);
  engine_->AddHook(engine::FramePhase::Render, [k = keys_] { k->NextFrame(); });
  SetUpFlightWorld(*engine_);
  engine::Scene& scene = engine_->scene();
  maze::BuildMazeWalls(scene, maze_);

  // mazeExplorer::Start looks this object up by its tag and, without a collector on it, sets
  // FINISHED at once, so Run would end with nothing explored.
  collectorObject_ = scene.CreateGameObject("Data collector");
  collectorObject_->set_tag("dataCollector");
  collectorObject_->AddComponent<dataCollector>();

  GameObject* point = BuildSinglePointTemplate(scene);
  GameObject* tpl = BuildDroneTemplate(scene, s.airframe, nullptr, point);
  // The explorer steers the drone instead of the pilot; a disabled pilot never wakes, so it makes no
  // route copies of its own.
  tpl->GetComponent<dronePilot>()->set_enabled(false);
  tpl->set_layer(engine::kIgnoreRaycastLayer);  // the scan's rays pass through the drone's own body
  // The explorer's settings go on the template before the spawn: its copy constructor carries them
  // over, while graph, ticket and path start afresh in the copy.
  auto* explorer = tpl->AddComponent<mazeExplorer>();
  explorer->singlePointObject = point;
  explorer->doNotSpawnAnything = !s.showNodes;
  if (s.showNodes) explorer->NodeObject = BuildNodeMarker(scene);
  tpl->AddComponent<wallContactCounter>();
  for (rotor* r : tpl->GetComponentsInChildren<rotor>(true)) r->animationActivated = s.animateRotors;
  drone_ = SpawnDrone(scene, *tpl, maze_.start());

  GameObject* cam = scene.CreateGameObject("Camera");
  auto* look = cam->AddComponent<lookAt>();
  look->target = drone_->transform();
  // The longer side in metres sets the camera's distance: 21 rows by 15 columns of 4 m give 84, so
  // the first position is 126 m up and 50.4 m towards -z from the middle cell.
  const float side = static_cast<float>(std::max(maze_.rowCount(), maze_.columnCount())) * maze_.cellSize;
  const Vector3 middle = maze_.cellCentre(maze_.rowCount() / 2, maze_.columnCount() / 2);
  // High over the maze's near side, so that the tall window holds the whole maze; C goes close by.
  look->positions = {middle + Vector3{0, side * 1.5f, -side * 0.6f}, Vector3{-6, 9, -10}};
  engine::AddPhysicsStepper(scene);
}

mazeExploration::~mazeExploration() = default;

mazeExplorer& mazeExploration::explorer() const { return *drone_->GetComponent<mazeExplorer>(); }
dataCollector& mazeExploration::collector() const { return *collectorObject_->GetComponent<dataCollector>(); }

void mazeExploration::Run(double seconds, float frame) {
  // The end counts from the time already simulated, so a further call continues the session.
  // Frames are whole: Run(0.1, 0.04f) makes three and stops at about 0.12 s. The 1e-9 margin
  // avoids an extra frame when the sum falls short of the end by rounding alone.
  const double end = simulated_ + seconds;
  const mazeExplorer& e = explorer();
  while (simulated_ < end - 1e-9 && !e.FINISHED) {
    engine_->Frame(frame);
    simulated_ += frame;
  }
}

ExplorationFigures mazeExploration::figures() const {
  ExplorationFigures f;
  const mazeExplorer& e = explorer();
  f.finished = e.FINISHED;
  f.simSeconds = simulated_;
  f.wallContacts = drone_->GetComponent<wallContactCounter>()->contacts;
  // The explorer builds its graph in Start; until then the node counts keep their zeros.
  if (const maze::Graph* g = e.graph()) {
    f.nodes = static_cast<int>(g->allNodes().size());
    f.activeNodes = static_cast<int>(g->activeNodes().size());
  }
  if (const dataCollector& c = collector(); c.data) f.exploredFraction = ExploredFraction(maze_, *c.data);
  return f;
}

double ExploredFraction(const maze::MazeLayout& maze, const dataCollector::Data& grid) {
  const std::vector<bool> reachable = maze.reachableFloor();
  const int size = grid.getArraySize();
  std::vector<std::uint8_t> counted(static_cast<size_t>(size) * static_cast<size_t>(size), 0);
  long all = 0, free = 0;
  const Vector3 zero = grid.zeroPoint;
  const float cell = grid.cellSize();
  // Adding 0.5 before the cut rounds to the nearest whole number: a 4 m floor cell over 0.5 m grid
  // cells gives 8 samples per side, from -1.75 m to 1.75 m around its centre.
  const int perSide = static_cast<int>(maze.cellSize / cell + 0.5f);
  for (int r = 0; r < maze.rowCount(); ++r)
    for (int c = 0; c < maze.columnCount(); ++c) {
      if (!reachable[static_cast<size_t>(r * maze.columnCount() + c)]) continue;
      const Vector3 centre = maze.cellCentre(r, c);
      // Sample the middle of every 0.5 m square of the floor cell; each grid cell counts once.
      for (int i = 0; i < perSide; ++i)
        for (int j = 0; j < perSide; ++j) {
          const Vector3 at{centre.x - maze.cellSize * 0.5f + cell * (static_cast<float>(i) + 0.5f), zero.y,
                           centre.z - maze.cellSize * 0.5f + cell * (static_cast<float>(j) + 0.5f)};
          const dataCollector::indx k = grid.v3ToIndx(at);
          // Squares off the grid are left out of both counts.
          if (k.x < 0 || k.z < 0 || k.x >= size || k.z >= size) continue;
          std::uint8_t& seen = counted[static_cast<size_t>(k.x) * static_cast<size_t>(size) + static_cast<size_t>(k.z)];
          if (seen) continue;
          seen = 1;
          ++all;
          // The explorer's rays write 0 into cells they pass and 1 where they hit, so a value
          // other than 0 adds to the total alone.
          if (grid.getValue(k.x, k.z) == 0) ++free;
        }
    }
  return all ? static_cast<double>(free) / static_cast<double>(all) : 0;
}

}  // namespace drone
