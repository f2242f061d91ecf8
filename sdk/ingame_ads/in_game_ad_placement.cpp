/*
 * Builds a billboard out of scaled cubes and cycles the colour of its panel. Start creates the
 * parts once; Update then waits for the InGameAds service to be started, adds up unscaled time and
 * moves to the next colour when creativeSeconds is reached. The panel has a material of its own,
 * so recolouring it leaves the posts and frame alone.
 */
#include "sdk/ingame_ads/in_game_ad_placement.h"

#include "engine/core/engine.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "sdk/ingame_ads/in_game_ads.h"

namespace sdk {

namespace {

constexpr engine::Color kCreatives[] = {
    {1.0f, 0.45f, 0.1f, 1}, {0.15f, 0.75f, 0.95f, 1}, {0.95f, 0.2f, 0.55f, 1}, {0.3f, 0.85f, 0.3f, 1}};
constexpr int kCreativeCount = static_cast<int>(sizeof(kCreatives) / sizeof(kCreatives[0]));
constexpr engine::Color kBlank{0.6f, 0.6f, 0.62f, 1};

// Position and size are local to the parent, so the billboard moves and scales with its game
// object.
engine::GameObject* Box(engine::GameObject* parent, const char* name, engine::Vector3 position, engine::Vector3 size,
                        std::shared_ptr<engine::Material> material) {
  engine::GameObject* go = parent->scene()->CreateGameObject(name, parent->transform());
  go->transform()->set_localPosition(position);
  go->transform()->set_localScale(size);
  go->AddComponent<engine::MeshFilter>()->set_sharedMesh(engine::meshes::Cube());
  go->AddComponent<engine::MeshRenderer>()->set_sharedMaterial(std::move(material));
  return go;
}

}  // namespace

engine::Color InGameAdPlacement::panelColor() const { return creative_ < 0 ? kBlank : kCreatives[creative_]; }

void InGameAdPlacement::Start() { Build(); }

void InGameAdPlacement::Build() {
  // Keeps a repeated call from adding a second set of boxes.
  if (panel_) return;
  auto frame = engine::Material::Create(engine::Color(0.12f, 0.13f, 0.16f, 1));
  const float postHeight = height * 0.8f;
  Box(gameObject(), "Post", {-width * 0.4f, postHeight * 0.5f, 0}, {0.15f, postHeight, 0.15f}, frame);
  Box(gameObject(), "Post", {width * 0.4f, postHeight * 0.5f, 0}, {0.15f, postHeight, 0.15f}, frame);
  Box(gameObject(), "Frame", {0, postHeight + height * 0.5f, 0.05f}, {width + 0.2f, height + 0.2f, 0.1f}, frame);
  panelMaterial_ = engine::Material::Create(kBlank, engine::ShaderKind::Unlit);
  // With the default height of 2.25 the posts are 1.8 high and the panel's centre is at 1.8 +
  // 1.125 = 2.925. The small negative z puts the panel in front of the frame's centre at 0.05.
  panel_ = Box(gameObject(), "Panel", {0, postHeight + height * 0.5f, -0.01f}, {width, height, 0.02f}, panelMaterial_);
}

void InGameAdPlacement::Update() {
  auto* service = engine().Get<InGameAds>();
  if (!service || !service->started()) return;
  shown_ += engine().time().unscaledDeltaTime();
  if (creative_ < 0 || shown_ >= creativeSeconds) {
    // The first started frame goes from -1 to 0 without waiting; later steps wrap from 3 back to
    // 0.
    creative_ = (creative_ + 1) % kCreativeCount;
    shown_ = 0;
    if (panelMaterial_) panelMaterial_->set_color(kCreatives[creative_]);
  }
}

}  // namespace sdk
