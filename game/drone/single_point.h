#pragma once
// A single movable target point: the route is that point whatever the progress distance. With
// commands accepted it is steered by keys (arrows along the point's own forward and right, W and S
// straight up and down, A and D turn the look direction); left alone it may drift back home.
#include <vector>

#include "engine/core/object.h"
#include "game/drone/waypoint.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace drone {

class singlePoint : public engine::ComponentBase<singlePoint, Waypoint> {
 public:
  void Start() override;
  void Update() override;

  bool isCircuit() const override { return false; }
  void pointsBetween(engine::Vector3, engine::Vector3, int, std::vector<engine::Vector3>& out) override { out.clear(); }
  float getNearestPointTo(engine::Vector3) override { return 0; }
  RoutePoint GetRoutePoint(float) override { return {referencePoint, engine::Vector3::zero()}; }
  engine::Vector3 GetRoutePosition(float) override { return referencePoint; }

  // Turns the look direction: positive verse one way, negative the other, 0 not at all.
  void rotate(float verse);
  // Moves the point by v * pointMovingStep * frame time.
  void moveSinglePoint(engine::Vector3 v);
  void setReferencePoint(engine::Vector3 pt);
  void setHome(engine::Transform* t);
  // Places the view marker on the look circle, turns the point to face it and returns its position.
  engine::Vector3 getLookingAtPoint();

  float rotationVelocity = 0.8f;
  float distance = 8;
  float angle = 0;
  engine::Ref<engine::GameObject> viewPoint;
  bool moveBackToHomeDuringIdle = true;
  bool acceptCommands = false;
  float pointMovingStep = 5;
  engine::Vector3 referencePoint{};
  engine::Ref<engine::Transform> home;
};

}  // namespace drone
