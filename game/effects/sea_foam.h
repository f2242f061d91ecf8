#pragma once
// On a sea surface with a water material: at every level start, rings of foam where the level's
// fixed structures (static boxes) stand in the water, up to the material's number of foam circles,
// nearest to the level's centre first. Only drawing: the material's foam circles, nothing else.
#include <memory>

#include "engine/core/component.h"
#include "engine/render/material.h"
#include "game/level/i_start_level.h"

class SeaFoam : public engine::ComponentBase<SeaFoam>, public IStartLevel {
 public:
  // The sea's material, whose foam circles it sets.
  void Setup(std::shared_ptr<engine::Material> sea) { _sea = std::move(sea); }
  void StartLevel() override;
  // Sets the foam circles from the static boxes below `level` (none when null).
  void FoamAround(const engine::GameObject* level);

 private:
  std::shared_ptr<engine::Material> _sea;
};
