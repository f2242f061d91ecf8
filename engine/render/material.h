#pragma once
// Materials: how a surface is shaded. The main colour ("_Color"), the main texture ("_MainTex")
// with its tiling and offset, the emission colour ("_EmissionColor", added to the lit colour),
// smoothness ("_Glossiness") and a render mode (opaque, transparent, additive). Other named
// colours, floats and textures may be stored for game code; the shaders read the ones above.
//
// Materials are shared between renderers (shared_ptr); a renderer's material() makes its own copy
// on first use, so changing it touches that renderer alone. Copies are made by copy construction.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/vector3.h"
#include "engine/render/color.h"

namespace engine {

class Texture;

enum class ShaderKind {
  Lit,     // directional light, ambient, shadows, fog
  Unlit,   // colour × texture, fog
  // The sea, on a horizontal surface: moving waves in its normals, the sky reflected more towards
  // the horizon, the sun's glitter, the far water fading into "_HorizonColor" and foam rings
  // around the circles "_Foam0" .. "_Foam7" (colours read as x, z, radius, strength; strength 0 =
  // none). The main colour is the deep water's; "_ZenithColor" and "_HorizonColor" are the sky's.
  Water,
  // A sky seen from inside a large mesh around the view: "_HorizonColor" at the horizon rising to
  // "_ZenithColor" overhead, the main colour below the horizon, and a glow around the sun.
  Sky,
};

// How many foam circles a water material holds.
inline constexpr int kWaterFoamCircles = 8;

enum class RenderMode {
  Opaque,
  Transparent,  // alpha-blended, drawn back to front after opaque surfaces, no depth writes
  Additive,     // added to what is behind, no depth writes
};

class Material : public Object {
 public:
  Material() = default;
  explicit Material(Color color, ShaderKind shader = ShaderKind::Lit) : color_(color), shader_(shader) {}
  // A copy with every property; named like the original.
  Material(const Material& other) = default;
  Material& operator=(const Material&) = default;

  static std::shared_ptr<Material> Create(Color color, ShaderKind shader = ShaderKind::Lit) {
    return std::make_shared<Material>(color, shader);
  }

  ShaderKind shader() const { return shader_; }
  void set_shader(ShaderKind s) { shader_ = s; ++version_; }
  RenderMode renderMode() const { return mode_; }
  void set_renderMode(RenderMode m) { mode_ = m; ++version_; }
  bool transparent() const { return mode_ != RenderMode::Opaque; }
  // 2000 for opaque, 3000 for blended surfaces unless set; lower draws first.
  int renderQueue() const { return renderQueue_ >= 0 ? renderQueue_ : (transparent() ? 3000 : 2000); }
  void set_renderQueue(int q) { renderQueue_ = q; }
  bool doubleSided() const { return doubleSided_; }
  void set_doubleSided(bool on) { doubleSided_ = on; }

  Color color() const { return color_; }
  void set_color(Color c) { color_ = c; ++version_; }
  const std::shared_ptr<Texture>& mainTexture() const { return mainTexture_; }
  void set_mainTexture(std::shared_ptr<Texture> t) { mainTexture_ = std::move(t); ++version_; }
  Vector2 mainTextureScale() const { return mainScale_; }
  void set_mainTextureScale(Vector2 s) { mainScale_ = s; }
  Vector2 mainTextureOffset() const { return mainOffset_; }
  void set_mainTextureOffset(Vector2 o) { mainOffset_ = o; }
  Color emissionColor() const { return emission_; }
  void set_emissionColor(Color c) { emission_ = c; }
  float glossiness() const { return glossiness_; }
  void set_glossiness(float g) { glossiness_ = g; }

  // Named properties. "_Color", "_EmissionColor", "_MainTex" and "_Glossiness" are the fields
  // above; other names are kept as given. A colour or float that was never set reads as black or 0.
  void SetColor(std::string_view name, Color c);
  Color GetColor(std::string_view name) const;
  void SetFloat(std::string_view name, float v);
  float GetFloat(std::string_view name) const;
  void SetTexture(std::string_view name, std::shared_ptr<Texture> t);
  std::shared_ptr<Texture> GetTexture(std::string_view name) const;
  bool HasProperty(std::string_view name) const;

  void EnableKeyword(std::string_view keyword);
  void DisableKeyword(std::string_view keyword);
  bool IsKeywordEnabled(std::string_view keyword) const;

  std::uint64_t version() const { return version_; }

 private:
  struct ColorProp { std::string name; Color value; };
  struct FloatProp { std::string name; float value; };
  struct TextureProp { std::string name; std::shared_ptr<Texture> value; };

  Color color_ = Color::white();
  ShaderKind shader_ = ShaderKind::Lit;
  RenderMode mode_ = RenderMode::Opaque;
  int renderQueue_ = -1;
  bool doubleSided_ = false;
  std::shared_ptr<Texture> mainTexture_;
  Vector2 mainScale_{1, 1};
  Vector2 mainOffset_{0, 0};
  Color emission_ = Color::black();
  float glossiness_ = 0.2f;
  std::vector<ColorProp> colors_;
  std::vector<FloatProp> floats_;
  std::vector<TextureProp> textures_;
  std::vector<std::string> keywords_;
  std::uint64_t version_ = 1;
};

}  // namespace engine
