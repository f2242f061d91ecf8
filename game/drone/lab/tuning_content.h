#pragma once
// What the tuners fly: the route templates (by name) and the template drone's genetic settings.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/vector3.h"

namespace drone {

struct routeTemplate {
  std::string name;
  std::vector<engine::Vector3> markers;  // relative to the route's origin
};

// "circuit": the default circuit. "sharp": shorter legs, turns of 90 degrees and more, and height
// changes of up to 7 m between markers.
std::span<const routeTemplate> routeTemplates();
// nullptr when no template has that name.
const routeTemplate* findRouteTemplate(std::string_view name);
// The names, comma-separated, for messages.
std::string routeTemplateNames();

// The template drone's genetic settings: per-gene alphas (the genome length) and the genome that
// fixedValues starts from (the default gains).
struct geneticTemplate {
  std::vector<float> valsAlphas;
  std::vector<float> myVals;
  bool fixedValues = false;
  bool hidebody = true;
  static geneticTemplate standard();
};

}  // namespace drone
