#pragma once
// Polyline helpers: resampling at an even spacing and uniform B-spline smoothing.
#include <vector>

#include "engine/math/vector3.h"

class LineUtil {
 public:
  // Points every `distance` of arc length along the polyline, from its first point, ending with its
  // last point (added unless the last sample already equals it). Nothing for a distance ≤ 0 or fewer
  // than two inputs. The second form appends to `result`, which is expected empty.
  static std::vector<engine::Vector3> Resample(const std::vector<engine::Vector3>& inputs, float distance);
  static void Resample(const std::vector<engine::Vector3>& inputs, float distance, std::vector<engine::Vector3>* result);

  // A uniform B-spline of degree 1 or 2 through the control points, `div` samples per control point
  // (div × count + 1 samples in all). Open curves start and end on the first and last points;
  // cyclic ones wrap around. The second form clears `result` first. Other degrees give zero points.
  static std::vector<engine::Vector3> BSpline(const std::vector<engine::Vector3>& points, int div, int degree, bool cyclic);
  static void BSpline(const std::vector<engine::Vector3>& points, int div, int degree, bool cyclic,
                      std::vector<engine::Vector3>& result);

  // The curve at parameter t: Σ_j w_j × points[k_j] for j = 0 … degree, k_j = ⌈t − (degree + 1) / 2⌉ + j,
  // w_j the basis centred on k_j. Indices outside the list wrap when cyclic and clamp otherwise.
  static engine::Vector3 BSplineEvaluate(const std::vector<engine::Vector3>& points, float t, int degree, bool cyclic);
  // The linear and the quadratic uniform basis functions centred on c.
  static float BsplineBasisWeight1(float c, float t);
  static float BSplineBasisWeight2(float c, float t);
};
