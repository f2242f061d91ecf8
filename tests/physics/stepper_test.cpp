// The fixed-step routine that advances physics: by how much, and at which point of the fixed step.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/physics_stepper.h"
#include "engine/physics/physics_world.h"

namespace {

using namespace engine;

// Notes the world's step count in each of its fixed updates.
class StepWatcher : public ComponentBase<StepWatcher> {
 public:
  std::vector<long> seen;
  void FixedUpdate() override { seen.push_back(engine().Get<PhysicsWorld>()->stepCount()); }
};

TEST(PhysicsStepperTest, StepsByTheScaledFixedStepAtItsPlaceInUpdateOrder) {
  struct Case {
    float timeScale, stepScale;
    long fixedSteps;   // in ten frames of 0.02 s
    bool moves;
  };
  for (Case c : {Case{1, 1, 10, true}, Case{1, 0.5f, 10, true}, Case{0.5f, 1, 5, true}, Case{1, 0, 10, false},
                 Case{0, 1, 0, false}}) {
    Engine e;
    auto world = std::make_shared<PhysicsWorld>();
    e.Provide(world);
    auto* before = e.scene().CreateGameObject("Before")->AddComponent<StepWatcher>();
    AddPhysicsStepper(e.scene())->scale = c.stepScale;
    auto* after = e.scene().CreateGameObject("After")->AddComponent<StepWatcher>();
    e.time().set_timeScale(c.timeScale);
    for (int i = 0; i < 10; ++i) e.Frame(0.02f);

    const long steps = c.moves ? c.fixedSteps : 0;
    EXPECT_EQ(world->stepCount(), steps) << "time scale " << c.timeScale << ", step scale " << c.stepScale;
    EXPECT_NEAR(world->simulatedTime(), static_cast<double>(steps) * 0.02 * c.stepScale, 1e-6);
    ASSERT_EQ(before->seen.size(), static_cast<size_t>(c.fixedSteps));
    ASSERT_EQ(after->seen.size(), static_cast<size_t>(c.fixedSteps));
    // The step of each fixed step happens between the two watchers.
    for (size_t k = 0; k < before->seen.size(); ++k) {
      EXPECT_EQ(before->seen[k], c.moves ? static_cast<long>(k) : 0) << "fixed step " << k;
      EXPECT_EQ(after->seen[k], c.moves ? static_cast<long>(k) + 1 : 0) << "fixed step " << k;
    }
  }
}

}  // namespace
