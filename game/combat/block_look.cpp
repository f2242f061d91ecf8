#include "game/combat/block_look.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "game/combat/crack_textures.h"

namespace BlockLook {

namespace {

// Material copies worn by blocks, one store per engine. The store holds every copy it made; a copy
// that only the store holds is free.
class MaterialStore {
 public:
  static MaterialStore& Of(engine::Engine& engine) { return engine.GetOrMake<MaterialStore>(); }

  // True when `m` is a copy of this store worn by one renderer only.
  bool WornByOneOnly(const std::shared_ptr<engine::Material>& m) const {
    return m.use_count() == 2 && std::any_of(copies_.begin(), copies_.end(), [&](const auto& c) { return c == m; });
  }

  // A free copy made equal to `source` (a default material when none).
  std::shared_ptr<engine::Material> CopyOf(const engine::Material* source) {
    for (const auto& c : copies_)
      if (c.use_count() == 1) {
        if (source) *c = *source;  // an assignment: the copy keeps its own storage
        else *c = engine::Material();
        return c;
      }
    copies_.push_back(source ? std::make_shared<engine::Material>(*source) : std::make_shared<engine::Material>());
    return copies_.back();
  }

  void Prepare(long frame) {
    if (frame != frame_) {
      frame_ = frame;
      prepared_ = 0;
    }
    ++prepared_;
    const auto free = static_cast<std::size_t>(
        std::count_if(copies_.begin(), copies_.end(), [](const auto& c) { return c.use_count() == 1; }));
    if (free < prepared_) copies_.push_back(std::make_shared<engine::Material>());
  }

 private:
  std::vector<std::shared_ptr<engine::Material>> copies_;
  long frame_ = -1;
  std::size_t prepared_ = 0;  // blocks set up in frame_
};

// The crack textures found so far, one store per engine: a crack shown again is found here without
// building the resources' lookup key. (Crack textures are registered once, when the block content
// is installed.)
class CrackStore {
 public:
  static CrackStore& Of(engine::Engine& engine) { return engine.GetOrMake<CrackStore>(); }

  std::shared_ptr<engine::Texture> Find(engine::Engine& engine, std::string_view path) {
    for (const auto& [known, texture] : found_)
      if (known == path) return texture;
    std::shared_ptr<engine::Texture> texture = engine.resources().Load<engine::Texture2D>(std::string(path));
    if (texture) found_.emplace_back(std::string(path), texture);
    return texture;
  }

 private:
  std::vector<std::pair<std::string, std::shared_ptr<engine::Texture>>> found_;
};

}  // namespace

void Wear(engine::Component& block, std::shared_ptr<engine::Texture> texture) {
  auto* renderer = block.GetComponent<engine::Renderer>();
  if (!renderer) return;
  const std::shared_ptr<engine::Material>& shared = renderer->sharedMaterial();
  MaterialStore& store = MaterialStore::Of(block.engine());
  // A material this renderer alone holds is already the block's own copy: change it in place, so
  // a block hit again and again allocates nothing.
  if (shared && (shared.use_count() == 1 || store.WornByOneOnly(shared))) {
    shared->set_mainTexture(std::move(texture));
    return;
  }
  std::shared_ptr<engine::Material> copy = store.CopyOf(shared.get());
  copy->set_mainTexture(std::move(texture));
  renderer->set_sharedMaterial(std::move(copy));
}

void Prepare(engine::Component& block) {
  MaterialStore::Of(block.engine()).Prepare(block.engine().time().frameCount());
  // The cracks a block can show are found ahead, so that the first crack of play finds them kept.
  CrackStore& cracks = CrackStore::Of(block.engine());
  for (std::string_view path : {CrackTextures::kCrack1, CrackTextures::kCrack2, CrackTextures::kCrackB1, CrackTextures::kCrackB2})
    cracks.Find(block.engine(), path);
}

std::shared_ptr<engine::Texture> Crack(engine::Component& block, std::string_view path) {
  return CrackStore::Of(block.engine()).Find(block.engine(), path);
}

}  // namespace BlockLook
