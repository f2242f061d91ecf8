/*
 * Holds the built-in routes and the standard genetic settings. The route list is built on the
 * first call and lives until the program ends, so the spans and pointers handed out stay valid.
 */
#include "game/drone/lab/tuning_content.h"

#include "game/drone/drone_settings.h"
#include "game/drone/flight_scene.h"

namespace drone {

std::span<const routeTemplate> routeTemplates() {
  static const std::vector<routeTemplate> all = [] {
    std::vector<routeTemplate> t;
    const auto circuit = defaultCircuitMarkers();
    t.push_back({"circuit", {circuit.begin(), circuit.end()}});
    t.push_back({"sharp",
                 {{0, 0, 0}, {12, 2, 6}, {4, 5, 16}, {16, 1, 24}, {26, -2, 14}, {20, 3, 2}, {30, 4, -8},
                  {14, -2, -12}, {2, -3, -8}}});
    return t;
  }();
  return all;
}

const routeTemplate* findRouteTemplate(std::string_view name) {
  for (const routeTemplate& r : routeTemplates())
    if (r.name == name) return &r;
  return nullptr;
}

std::string routeTemplateNames() {
  std::string out;
  // The separator goes before each name but the first, giving "circuit, sharp".
  for (const routeTemplate& r : routeTemplates()) out += (out.empty() ? "" : ", ") + r.name;
  return out;
}

geneticTemplate geneticTemplate::standard() {
  geneticTemplate t;
  // Controller gains (slots 0-15) may move by half their spread, the cascade constants by less;
  // slot 21 is not read and stays put.
  t.valsAlphas.assign(24, 0.5f);
  for (int k = 16; k < 24; ++k) t.valsAlphas[static_cast<std::size_t>(k)] = 0.3f;
  // Must follow the loop, which has just given slot 21 the value 0.3.
  t.valsAlphas[21] = 0;
  const GainsRecord g = droneSettings::defaultGains();
  t.myVals.assign(g.begin(), g.end());
  return t;
}

}  // namespace drone
