// Rotation conventions every authored value relies on: degrees, z then x then y, left-handed.
#include <gtest/gtest.h>

#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"

using namespace engine;

namespace {

// Pins down what rotations and matrices do by moving sample vectors and comparing the results
// component by component. The tests judge a rotation mostly by its effect, since different angles
// or quaternions can describe the same turn. The comparison allows a small absolute error, 1e-4
// unless a caller passes another, to absorb float rounding.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Rotation, AxisTurnsFollowTheLeftHandedFrame) {
  ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::forward(), Vector3::right());  // yaw right
  ExpectNear(Quaternion::Euler(90, 0, 0) * Vector3::forward(), Vector3::down());   // pitch down
  ExpectNear(Quaternion::Euler(0, 0, 90) * Vector3::right(), Vector3::up());       // roll left
}

TEST(Rotation, EulerOrderIsZThenXThenY) {
  Quaternion q = Quaternion::Euler(30, 40, 50);
  // The rightmost factor acts first: 50 degrees about z, then 30 about x, then 40 about y.
  Quaternion manual = Quaternion::AngleAxis(40, Vector3::up()) * Quaternion::AngleAxis(30, Vector3::right()) *
                      Quaternion::AngleAxis(50, Vector3::forward());
  ExpectNear(q * Vector3{1, 2, 3}, manual * Vector3{1, 2, 3});
}

TEST(Rotation, EulerAnglesRoundTrip) {
  for (Vector3 e : {Vector3{10, 20, 30}, Vector3{350, 180, 5}, Vector3{80, 270, 300}, Vector3{0, 0, 0}}) {
    Vector3 back = Quaternion::Euler(e).eulerAngles();
    // Compares effects, not angles, because eulerAngles may return another triple for the same
    // rotation.
    ExpectNear(Quaternion::Euler(back) * Vector3{1, 2, 3}, Quaternion::Euler(e) * Vector3{1, 2, 3});
  }
}

TEST(Rotation, LookRotationFacesTheDirectionWithUpKept) {
  Quaternion q = Quaternion::LookRotation({1, 0, 1});
  ExpectNear(q * Vector3::forward(), Vector3{1, 0, 1}.normalized());
  // The direction is horizontal, so up can stay exactly vertical.
  EXPECT_NEAR((q * Vector3::up()).y, 1, 1e-5);
  EXPECT_NEAR(Quaternion::Angle(Quaternion::Euler(0, 10, 0), Quaternion::Euler(0, 50, 0)), 40, 1e-3);
}

TEST(Matrix, TrsInverseRoundTrip) {
  Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), {2, 2, 2});
  ExpectNear(m.inverse().MultiplyPoint(m.MultiplyPoint({4, 5, 6})), {4, 5, 6});
}

}  // namespace
