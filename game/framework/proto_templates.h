#pragma once
// The pieces of the prototype scene that are drawn in 3-D: the light and the three level templates.
#include <vector>

namespace engine {
class Engine;
class Scene;
}  // namespace engine

namespace proto {

class ProtoLevel;

void AddProtoLighting(engine::Engine& engine);
// The inactive templates of the three levels, in playing order.
std::vector<ProtoLevel*> BuildProtoTemplates(engine::Scene& scene);

}  // namespace proto
