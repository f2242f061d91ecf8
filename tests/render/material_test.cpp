// Materials and renderers: named properties, shared materials and per-renderer copies.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/render/material.h"
#include "engine/render/render_world.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

using namespace engine;

namespace {

// Checks that materials can be edited without changing others they were copied from. Named setters
// and dedicated accessors reach the same values, and a copied material takes over name, colours,
// floats and textures but then changes separately. On a renderer, sharedMaterial() exposes the
// common object, while material() makes a private copy on first use and puts it in the renderer's
// slot, so asking for it is itself a change.
TEST(MaterialTest, NamedPropertiesAndCopies) {
  Material m(Color::red());
  m.set_name("Skin");
  m.SetColor("_EmissionColor", {0.5f, 0.25f, 0, 1});
  m.SetColor("_RimColor", Color::blue());
  m.SetFloat("_Cutoff", 0.3f);
  auto crack = std::make_shared<Texture2D>(4, 4);
  m.SetTexture("_MainTex", crack);
  EXPECT_EQ(m.emissionColor(), (Color{0.5f, 0.25f, 0, 1}));
  EXPECT_EQ(m.GetColor("_Color"), Color::red());
  EXPECT_EQ(m.mainTexture(), crack);
  EXPECT_TRUE(m.HasProperty("_RimColor"));
  EXPECT_FALSE(m.HasProperty("_Missing"));
  // Reading an unset colour is allowed and gives clear, so HasProperty is what tells a missing
  // colour from one set to clear.
  EXPECT_EQ(m.GetColor("_Missing"), Color::clear());

  Material copy(m);
  EXPECT_EQ(copy.name(), "Skin");
  EXPECT_EQ(copy.GetColor("_RimColor"), Color::blue());
  EXPECT_FLOAT_EQ(copy.GetFloat("_Cutoff"), 0.3f);
  // The copy holds the same texture object, not a duplicate of its pixels.
  EXPECT_EQ(copy.GetTexture("_MainTex"), crack);
  copy.SetColor("_EmissionColor", Color::black());
  copy.SetColor("_RimColor", Color::green());
  EXPECT_EQ(m.GetColor("_EmissionColor"), (Color{0.5f, 0.25f, 0, 1}));
  EXPECT_EQ(m.GetColor("_RimColor"), Color::blue());
}

TEST(MaterialTest, RendererMaterialIsItsOwnCopy) {
  Engine engine;
  auto shared = Material::Create(Color::white());
  shared->set_name("Block");
  GameObject* a = CreatePrimitive(engine.scene(), PrimitiveType::Cube);
  a->GetComponent<MeshRenderer>()->set_sharedMaterial(shared);
  // Instantiated before a asks for its own material, so b keeps pointing at the original and can
  // show whether a's edits leak.
  GameObject* b = engine.scene().Instantiate(*a);
  auto* ra = a->GetComponent<MeshRenderer>();
  auto* rb = b->GetComponent<MeshRenderer>();
  EXPECT_EQ(rb->sharedMaterial(), shared);  // copies of an object share its material

  Material* own = ra->material();
  EXPECT_EQ(ra->material(), own);  // made once
  EXPECT_NE(own, shared.get());
  EXPECT_EQ(own->name(), "Block (Instance)");
  own->SetColor("_EmissionColor", Color::red());
  own->set_color(Color::green());
  EXPECT_EQ(shared->emissionColor(), Color::black());
  EXPECT_EQ(shared->color(), Color::white());
  EXPECT_EQ(rb->sharedMaterial()->color(), Color::white());

  // A copy of an object whose renderer has its own material shares that material until it asks
  // for its own.
  GameObject* c = engine.scene().Instantiate(*a);
  auto* rc = c->GetComponent<MeshRenderer>();
  EXPECT_EQ(rc->sharedMaterial().get(), own);
  // This first call clones a's private material, not the original white one, which is why the
  // green set above carries over.
  EXPECT_NE(rc->material(), own);
  EXPECT_EQ(rc->material()->color(), Color::green());

  // Without any material, the copy starts from the default one.
  GameObject* d = engine.scene().CreateGameObject("bare");
  auto* rd = d->AddComponent<MeshRenderer>();
  EXPECT_EQ(rd->material()->color(), RenderWorld::Of(engine).defaultMaterial()->color());
}

}  // namespace
