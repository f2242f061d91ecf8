#pragma once
// Lights. The scene is lit by one directional light (the brightest enabled one), shining along
// its transform's forward axis, optionally casting shadows.
#include "engine/core/component.h"
#include "engine/render/color.h"

namespace engine {

enum class LightType { Directional, Point, Spot };
enum class LightShadows { None, Hard, Soft };

class Light final : public ComponentBase<Light> {
 public:
  Light() = default;
  Light(const Light&) = default;
  ~Light() override;

  LightType type() const { return type_; }
  void set_type(LightType t) { type_ = t; }
  Color color() const { return color_; }
  void set_color(Color c) { color_ = c; }
  float intensity() const { return intensity_; }
  void set_intensity(float i) { intensity_ = i; }
  LightShadows shadows() const { return shadows_; }
  void set_shadows(LightShadows s) { shadows_ = s; }
  // 0 = shadows invisible, 1 = shadowed surfaces get ambient light only.
  float shadowStrength() const { return shadowStrength_; }
  void set_shadowStrength(float s) { shadowStrength_ = s; }
  // How far (metres, along the light) a surface may lie behind the nearest caster and still be lit:
  // the same on the ground whatever the shadow's reach. Slopes and the shadow map's texel size are
  // allowed for on top of it.
  float shadowBias() const { return shadowBias_; }
  void set_shadowBias(float b) { shadowBias_ = b; }
  // Bit i set = objects on layer i are lit.
  int cullingMask() const { return cullingMask_; }
  void set_cullingMask(int m) { cullingMask_ = m; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  LightType type_ = LightType::Directional;
  Color color_ = Color::white();
  float intensity_ = 1.0f;
  LightShadows shadows_ = LightShadows::Soft;
  float shadowStrength_ = 0.8f;
  float shadowBias_ = 0.05f;
  int cullingMask_ = -1;
};

}  // namespace engine
