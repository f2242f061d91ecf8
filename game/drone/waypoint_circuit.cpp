/*
 * Turns the circuit's child markers into a closed smooth route and answers queries about it by
 * distance travelled. Awake fills the cache of marker positions and running distances, and the
 * position, nearest-point and in-between queries all read that cache instead of the live markers.
 * Distances wrap round the lap, so callers may pass values below zero or beyond the length. Even a
 * plain position query overwrites the fields of the last spline evaluation, so queries on one
 * circuit must not run on several threads at once.
 */
#include "game/drone/waypoint_circuit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "game/drone/polyline.h"

namespace drone {

using engine::Vector3;

namespace {
// The curve passes through p1 at t = 0 and p2 at t = 1; p0 and p3 only shape the bend, the slope
// at p1 being (p2 - p0) / 2.
Vector3 CatmullRom(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t) {
  float t2 = t * t;
  float t3 = t2 * t;
  return ((p1 * 2.0f) + (-p0 + p2) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * t2 +
          (-p0 + p1 * 3.0f - p2 * 3.0f + p3) * t3) *
         0.5f;
}

float InverseLerp(float a, float b, float v) {
  // Two neighbouring markers in the same place give a == b, which would divide by zero below.
  if (a == b) return 0;
  float t = (v - a) / (b - a);
  return t < 0 ? 0 : (t > 1 ? 1 : t);
}
}  // namespace

bool WaypointCircuit::TransformNameComparer::operator()(const engine::Transform* a,
                                                         const engine::Transform* b) const {
  // The comparison is by text, so numbered names need their zero padding: "Waypoint 010" sorts
  // after "Waypoint 002", whereas "Waypoint 10" would sort before "Waypoint 2".
  return a->gameObject()->name() < b->gameObject()->name();
}

void WaypointCircuit::Awake() {
  waypointList.circuit = this;
  waypointList.items = Waypoints();
  numPoints = static_cast<int>(waypointList.items.size());
  if (numPoints > 1) {
    CachePositionsAndDistances();
    drawCircuit();
  }
}

// Samples are counted with the same float loop that later writes them, so rounding cannot make the
// two passes disagree. The extra slot holds the closing point.
void WaypointCircuit::drawCircuit() {
  polyline* line = GetComponent<polyline>();
  if (!line || getLength() <= 0) return;
  const float step = SampleStep();
  int count = 0;
  for (float s = 0; s < Length; s += step) ++count;
  line->set_positionCount(count + 1);
  int k = 0;
  for (float s = 0; s < Length; s += step) line->SetPosition(k++, transform()->InverseTransformPoint(GetRoutePosition(s)));
  line->SetPosition(k, transform()->InverseTransformPoint(points[0]));  // closes back to the first marker
}

std::vector<engine::Transform*> WaypointCircuit::Waypoints() const {
  std::vector<engine::Transform*> out;
  for (engine::Transform* child : transform()->children())
    if (!child->gameObject()->destroying()) out.push_back(child);
  // Markers with equal names keep their child order, because the sort is stable.
  std::stable_sort(out.begin(), out.end(), TransformNameComparer{});
  return out;
}

void WaypointCircuit::CachePositionsAndDistances() {
  waypointList.items = Waypoints();
  const auto& items = waypointList.items;
  const size_t n = items.size();
  numPoints = static_cast<int>(n);
  points.assign(n + 1, Vector3{});
  distances.assign(n + 1, 0.0f);
  Length = 0;
  if (n == 0) return;
  float sum = 0;
  // Runs one step past the last marker to store the closing point. Three markers with sides of 30,
  // 40 and 50 m give distances 0, 30, 70, 120, and points[3] repeats points[0].
  for (size_t k = 0; k <= n; ++k) {
    engine::Transform* a = items[k % n];
    engine::Transform* b = items[(k + 1) % n];
    if (a && b) {
      points[k] = a->position();
      distances[k] = sum;
      sum += Vector3::Distance(a->position(), b->position());
    }
  }
  // Rounding down makes the sample step 1 m or slightly more: a lap of 250.6 m gets 250 steps of
  // about 1.002 m.
  editorVisualisationSubsteps = std::floor(distances[n]);
  samplesLength_ = -1;  // the scan samples follow the new cache
}

// Rebuilding the cache sets Length to 0, and the first call afterwards fills it in from the last
// running distance.
float WaypointCircuit::getLength() {
  if (Length == 0 && !distances.empty()) Length = distances.back();
  return Length;
}

float WaypointCircuit::WrapDistance(float dist) {
  float len = getLength();
  // Rounding down also brings negative distances into the lap: with a length of 100, -10 becomes
  // 90 and 230 becomes 30. The length must be above zero, which callers check first.
  return dist - std::floor(dist / len) * len;
}

Vector3 WaypointCircuit::GetRoutePosition(float dist) {
  // Without a usable cache (fewer than two markers, or all in one place) the route is a point.
  if (distances.empty() || numPoints < 1) return transform()->position();
  if (getLength() <= 0) return points[0];
  dist = WrapDistance(dist);
  // The first cumulative distance not below dist.
  const auto found = std::lower_bound(distances.begin(), distances.end(), dist);
  int point = found == distances.end() ? static_cast<int>(distances.size()) - 1
                                       : static_cast<int>(found - distances.begin());
  // The curve runs from marker point - 1 to marker point, with one neighbour on either side. At
  // distance 0, point is 0, so the segment is the one that closes the lap, and i comes out as 1,
  // which is the first marker.
  p1n = (point - 1 + numPoints) % numPoints;
  p2n = point % numPoints;
  p3n = (point + 1) % numPoints;
  p0n = (point - 2 + numPoints) % numPoints;
  // The end distance is indexed by point, not p2n: on the closing segment p2n wraps to 0, whose
  // distance is 0 instead of the full lap.
  i = InverseLerp(distances[static_cast<size_t>(p1n)], distances[static_cast<size_t>(point)], dist);
  P0 = points[static_cast<size_t>(p0n)];
  P1 = points[static_cast<size_t>(p1n)];
  P2 = points[static_cast<size_t>(p2n)];
  P3 = points[static_cast<size_t>(p3n)];
  return CatmullRom(P0, P1, P2, P3, i);
}

Waypoint::RoutePoint WaypointCircuit::GetRoutePoint(float dist) {
  Vector3 p1 = GetRoutePosition(dist);
  // The direction is that of the short chord to a position 0.1 m further on.
  Vector3 p2 = GetRoutePosition(dist + 0.1f);
  return {p1, (p2 - p1).normalized()};
}

float WaypointCircuit::SampleStep() {
  // A circuit shorter than 1 m rounds down to 0 substeps; using 1 avoids dividing by zero.
  float substeps = editorVisualisationSubsteps < 1 ? 1.0f : editorVisualisationSubsteps;
  return getLength() / substeps;
}

void WaypointCircuit::EnsureSamples() {
  // Callers run getLength first, so that Length is already filled in when it is compared here.
  if (samplesLength_ == Length && samplesSubsteps_ == editorVisualisationSubsteps) return;
  samplesLength_ = Length;
  samplesSubsteps_ = editorVisualisationSubsteps;
  samples_.clear();
  const float step = SampleStep();
  for (float s = 0; s < Length; s += step) samples_.push_back({s, GetRoutePosition(s + 1)});
}

float WaypointCircuit::getNearestPointTo(Vector3 position) {
  if (getLength() <= 0) return 0;
  EnsureSamples();
  float best = 0;
  float bestSqr = INFINITY;
  for (const Sample& sample : samples_) {
    float d = (sample.position - position).sqrMagnitude();
    // On a tie the earliest sample wins. The answer is as coarse as the sample step.
    if (d < bestSqr) {
      bestSqr = d;
      best = sample.s;
    }
  }
  return best;
}

void WaypointCircuit::pointsBetween(Vector3 pt1, Vector3 pt2, int nOfPoints, std::vector<Vector3>& out) {
  out.clear();
  if (getLength() <= 0) return;
  if (nOfPoints < 1) nOfPoints = 1;
  EnsureSamples();
  float b = 0, d = 0;
  float best1 = INFINITY, best2 = INFINITY;
  for (const Sample& sample : samples_) {
    float d1 = (sample.position - pt1).sqrMagnitude();
    float d2 = (sample.position - pt2).sqrMagnitude();
    if (d1 < best1) {
      best1 = d1;
      b = sample.s;
    }
    if (d2 < best2) {
      best2 = d2;
      d = sample.s;
    }
  }
  // When the second point lies past the start line the span goes through it: on a 100 m lap, from
  // 90 to 10 is 20 m.
  float span = b < d ? d - b : d + Length - b;
  // Writes nOfPoints + 2 positions; the one at k = nOfPoints - 1 falls on the end of the span and
  // the last two lie beyond it.
  for (int k = 0; k < nOfPoints + 2; ++k)
    out.push_back(GetRoutePosition(WrapDistance(b + span * static_cast<float>(k + 1) / static_cast<float>(nOfPoints))));
}

void WaypointCircuit::addPointAtTheEndOfTheCircuit(Vector3 pt) {
  engine::Scene& scene = engine().scene();
  engine::GameObject* marker = waypointCircuitSinglePoint
                                   ? scene.Instantiate(*waypointCircuitSinglePoint, transform())
                                   : scene.CreateGameObject("", transform());
  marker->SetActive(true);
  marker->transform()->set_position(pt);
  marker->set_name("Waypoint " + toStringOfXdigits(actualChildrenIndx));
  ++actualChildrenIndx;
}

void WaypointCircuit::cleanOldestWaypoint() {
  const std::string name = "Waypoint " + toStringOfXdigits(minChildrenIndx);
  for (engine::Transform* child : transform()->children())
    if (child->gameObject()->name() == name && !child->gameObject()->destroying()) {
      engine().scene().Destroy(child->gameObject());
      break;
    }
  // The number moves on even when no marker had that name.
  ++minChildrenIndx;
}

std::string WaypointCircuit::toStringOfXdigits(int number) {
  char buf[16];
  // Pads to three digits, 7 becoming "007"; longer numbers are not cut, and 16 characters hold any
  // 32-bit int.
  std::snprintf(buf, sizeof buf, "%0*d", digitsNumber, number);
  return buf;
}

}  // namespace drone
