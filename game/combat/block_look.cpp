#include "game/combat/block_look.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace BlockLook {

void Wear(engine::Component& block, std::shared_ptr<engine::Texture> texture) {
  auto* renderer = block.GetComponent<engine::Renderer>();
  if (!renderer) return;
  const std::shared_ptr<engine::Material>& shared = renderer->sharedMaterial();
  // A material this renderer alone holds is already the block's own copy: change it in place, so
  // a block hit again and again allocates nothing.
  if (shared && shared.use_count() == 1) {
    shared->set_mainTexture(std::move(texture));
    return;
  }
  auto copy = shared ? std::make_shared<engine::Material>(*shared) : std::make_shared<engine::Material>();
  copy->set_mainTexture(std::move(texture));
  renderer->set_sharedMaterial(std::move(copy));
}

std::shared_ptr<engine::Texture> Crack(engine::Component& block, std::string_view path) {
  // The path's text is kept between calls, so a crack shown again allocates nothing for it.
  static thread_local std::string key;
  key.assign(path);
  return block.engine().resources().Load<engine::Texture2D>(key);
}

}  // namespace BlockLook
