#pragma once
// Binds a NoiseMaker on the same object to the Space key: each press generates the noise again and
// hands it to the fog material as the 3-D texture "_Noise".
#include <memory>

#include "engine/core/component.h"

namespace engine {
class Material;
class Texture3D;
}  // namespace engine

class NoiseMakerKey : public engine::ComponentBase<NoiseMakerKey> {
 public:
  std::shared_ptr<engine::Material> fogMat;

  // What a Space press does: generate, copy into the drawing texture, give it to the material.
  void Regenerate();
  const std::shared_ptr<engine::Texture3D>& texture() const { return texture_; }

  void Update() override;

 private:
  std::shared_ptr<engine::Texture3D> texture_;
};
