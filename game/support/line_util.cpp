/*
 * Resamples polylines at an even spacing and smooths them with uniform B-splines. The overloads
 * that return a vector forward to those that fill one. BSpline steps a parameter along the control
 * points and calls BSplineEvaluate for each sample, which sums the few points whose basis weight
 * is not zero. Nothing is kept between calls.
 */
#include "game/support/line_util.h"

#include <cmath>

using engine::Vector3;

std::vector<Vector3> LineUtil::Resample(const std::vector<Vector3>& inputs, float distance) {
  std::vector<Vector3> result;
  Resample(inputs, distance, &result);
  return result;
}

void LineUtil::Resample(const std::vector<Vector3>& inputs, float distance, std::vector<Vector3>* result) {
  // Written as a negation so that a NaN distance is refused too.
  if (!(distance > 0) || inputs.size() < 2 || !result) return;
  result->push_back(inputs.front());
  // Samples fall at arc lengths k × distance; counting k keeps the spacing free of drift.
  long k = 1;
  double segmentStart = 0;  // arc length at the start of the current segment
  for (size_t i = 1; i < inputs.size(); ++i) {
    const Vector3 a = inputs[i - 1];
    const Vector3 b = inputs[i];
    const double length = Vector3::Distance(a, b);
    // Repeated points add no length, and skipping them avoids dividing by zero below.
    if (length <= 0) continue;
    const double segmentEnd = segmentStart + length;
    // k carries over from one segment to the next. For points at 0, 3 and 5 on a line and a
    // distance of 2, the first segment yields 2, the second yields 4 at fraction (4 − 3) / 2 =
    // 0.5, and the end point 5 is added last.
    for (double s = static_cast<double>(k) * distance; s <= segmentEnd; s = static_cast<double>(++k) * distance)
      result->push_back(Vector3::LerpUnclamped(a, b, static_cast<float>((s - segmentStart) / length)));
    segmentStart = segmentEnd;
  }
  if (!(result->back() == inputs.back())) result->push_back(inputs.back());
}

std::vector<Vector3> LineUtil::BSpline(const std::vector<Vector3>& points, int div, int degree, bool cyclic) {
  std::vector<Vector3> result;
  BSpline(points, div, degree, cyclic, result);
  return result;
}

void LineUtil::BSpline(const std::vector<Vector3>& points, int div, int degree, bool cyclic, std::vector<Vector3>& result) {
  result.clear();
  if (points.empty() || div <= 0) return;
  const long last = static_cast<long>(div) * static_cast<long>(points.size());
  for (long i = 0; i <= last; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(div);
    // Open curves run from −0.5 to count − 0.5. At t = −0.5 the nonzero weights are 0.5 and 0.5 on
    // indices −1 and 0, both clamped to point 0, so the curve starts exactly there. Cyclic curves
    // run from 0 to count, so the last sample repeats the first.
    if (!cyclic) t -= 0.5f;
    result.push_back(BSplineEvaluate(points, t, degree, cyclic));
  }
}

Vector3 LineUtil::BSplineEvaluate(const std::vector<Vector3>& points, float t, int degree, bool cyclic) {
  Vector3 sum{};
  if (points.empty()) return sum;
  const long count = static_cast<long>(points.size());
  // For degree 2 and t = 1.2 this is ⌈−0.3⌉ = 0, giving points 0, 1 and 2 with weights 0.045, 0.71
  // and 0.245, which add up to 1.
  const long first = static_cast<long>(std::ceil(t - static_cast<float>(degree + 1) * 0.5f));
  for (int j = 0; j <= degree; ++j) {
    const long k = first + j;
    const float c = static_cast<float>(k);
    float w = 0;
    if (degree == 1) w = BsplineBasisWeight1(c, t);
    else if (degree == 2) w = BSplineBasisWeight2(c, t);
    if (w == 0) continue;
    long index = k;
    // The remainder of a negative number is negative in C++, hence the added count: −1 of 4
    // becomes 3.
    if (cyclic) index = ((k % count) + count) % count;
    else index = k < 0 ? 0 : (k >= count ? count - 1 : k);
    sum += points[static_cast<size_t>(index)] * w;
  }
  return sum;
}

float LineUtil::BsplineBasisWeight1(float c, float t) {
  if (c - 1 <= t && t < c) return t - c + 1;
  if (c <= t && t < c + 1) return c + 1 - t;
  return 0;
}

// The half-open ranges give each t to one piece only; neighbouring pieces meet at 0.5 where |t −
// c| = 0.5.
float LineUtil::BSplineBasisWeight2(float c, float t) {
  if (c - 1.5f <= t && t < c - 0.5f) {
    const float u = t - c + 1.5f;
    return u * u / 2;
  }
  if (c - 0.5f <= t && t < c + 0.5f) {
    const float u = t - c;
    return 0.75f - u * u;
  }
  if (c + 0.5f <= t && t < c + 1.5f) {
    const float u = t - c - 1.5f;
    return u * u / 2;
  }
  return 0;
}
