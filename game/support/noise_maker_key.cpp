/*
 * Regenerates the noise when Space is pressed, using the NoiseMaker on the same object, then
 * uploads the texels to a render texture and hands it to the fog material.
 */
#include "game/support/noise_maker_key.h"

#include <span>

#include "engine/core/engine.h"
#include "engine/platform/input_state.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"
#include "game/support/noise_maker.h"

void NoiseMakerKey::Regenerate() {
  auto* maker = GetComponent<NoiseMaker>();
  if (!maker) return;
  maker->Generate();
  const NoiseTexture3D* noise = maker->tex3D();
  if (!noise) return;
  // The render texture is replaced only when its size no longer fits; otherwise the same object is
  // refilled.
  if (!texture_ || texture_->width() != noise->width || texture_->height() != noise->height ||
      texture_->depth() != noise->depth)
    texture_ = std::make_shared<engine::Texture3D>(noise->width, noise->height, noise->depth);
  texture_->SetValues(std::span<const float>(noise->texels));
  texture_->Apply();
  if (fogMat) fogMat->SetTexture("_Noise", texture_);
}

void NoiseMakerKey::Update() {
  auto* input = engine().Get<engine::InputState>();
  if (input && input->GetKeyDown("space")) Regenerate();
}
