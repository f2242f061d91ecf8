#pragma once
// Turns level files into scene content: one inactive template per level under its set root, below
// the level asset manager, with stand points, physical blocks, static platforms and the water
// trigger.
#include <filesystem>
#include <vector>

#include "engine/core/scene.h"
#include "game/level/level_file.h"

class LevelAssetManager;
class ParticleManager;

#include <map>
#include <memory>
#include <tuple>

namespace engine {
class Material;
}

class LevelTemplateBuilder {
 public:
  // `splashes` is the pool the water of every level takes its splash effects from (may be null).
  LevelTemplateBuilder(engine::Scene& scene, ParticleManager* splashes) : scene_(scene), splashes_(splashes) {}
  // Builds one level template (inactive) under `parent`.
  engine::GameObject* Build(const LevelSpec& level, int 破壊被弾数, engine::Transform* parent);

 private:
  // One shared material per colour, so that a level of many blocks draws with few materials.
  std::shared_ptr<engine::Material> MaterialFor(const Colour& c);
  engine::GameObject* Box(const char* name, engine::Transform* parent, engine::Vector3 position, engine::Vector3 size,
                          engine::Vector3 rotation, const Colour& colour);

  engine::Scene& scene_;
  ParticleManager* splashes_;
  std::map<std::tuple<float, float, float, float>, std::shared_ptr<engine::Material>> materials_;
};

// Reads every set below `levelsRoot` and, only when all of them read cleanly, builds their set
// roots and templates under `manager` and fills its set list. Raises LevelFileError otherwise,
// with nothing built.
void LoadLevelSets(LevelAssetManager& manager, const std::filesystem::path& levelsRoot,
                   ParticleManager* splashes = nullptr);
