#pragma once
// Scene content of the game world that is not part of a level: the sea backgrounds, the shark with
// its swimming path, the bevelled block mesh.
#include <memory>

#include "engine/core/engine.h"

namespace engine {
class Mesh;
}

class ParticleManager;

namespace app {

// "SeaShark" (open sea) and "Fog" (sea under fog) below `bgRoot`, both at the water line y = 0.
void BuildBackgrounds(engine::Scene& scene, engine::GameObject* bgRoot);
// The shark below `parent`, following the loop of points below `path`.
engine::GameObject* BuildShark(engine::Scene& scene, engine::GameObject* parent, engine::GameObject* path);
std::shared_ptr<engine::Mesh> BevelledCube(engine::Engine& engine);

enum class EffectKind { WaterSplash, SharkSplash, SharkBite };
// A pool of one effect below `parent`, its template stored inactive inside it.
ParticleManager* BuildEffectPool(engine::Scene& scene, engine::GameObject* parent, EffectKind kind);

}  // namespace app
