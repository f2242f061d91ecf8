/*
 * Gives access to material properties by name. The built-in names are tested first and go to the
 * dedicated fields; the rest live in one small list per value type, searched in order. Writing
 * "_Color" or "_MainTex" raises version() through their setters, while the other names leave it
 * unchanged.
 */
#include "engine/render/material.h"

#include <algorithm>

#include "engine/render/texture.h"

namespace engine {

void Material::SetColor(std::string_view name, Color c) {
  if (name == "_Color") return set_color(c);
  if (name == "_EmissionColor") return set_emissionColor(c);
  // Overwriting a match keeps a name at most once in the list, so GetColor can stop at its first
  // hit.
  for (auto& p : colors_)
    if (p.name == name) {
      p.value = c;
      return;
    }
  colors_.push_back({std::string(name), c});
}

Color Material::GetColor(std::string_view name) const {
  if (name == "_Color") return color_;
  if (name == "_EmissionColor") return emission_;
  for (const auto& p : colors_)
    if (p.name == name) return p.value;
  // HasProperty tells a name that was never set from one stored with this same colour.
  return Color::clear();
}

void Material::SetFloat(std::string_view name, float v) {
  if (name == "_Glossiness") return set_glossiness(v);
  for (auto& p : floats_)
    if (p.name == name) {
      p.value = v;
      return;
    }
  floats_.push_back({std::string(name), v});
}

float Material::GetFloat(std::string_view name) const {
  if (name == "_Glossiness") return glossiness_;
  for (const auto& p : floats_)
    if (p.name == name) return p.value;
  return 0.0f;
}

void Material::SetTexture(std::string_view name, std::shared_ptr<Texture> t) {
  if (name == "_MainTex") return set_mainTexture(std::move(t));
  for (auto& p : textures_)
    if (p.name == name) {
      p.value = std::move(t);
      return;
    }
  textures_.push_back({std::string(name), std::move(t)});
}

std::shared_ptr<Texture> Material::GetTexture(std::string_view name) const {
  if (name == "_MainTex") return mainTexture_;
  for (const auto& p : textures_)
    if (p.name == name) return p.value;
  return nullptr;
}

// The lists are independent, so a name set only as a float counts here although GetColor still
// returns its fallback. A texture set to null counts too, because SetTexture stores the null
// pointer instead of removing the entry.
bool Material::HasProperty(std::string_view name) const {
  if (name == "_Color" || name == "_EmissionColor" || name == "_MainTex" || name == "_Glossiness") return true;
  return std::any_of(colors_.begin(), colors_.end(), [&](const ColorProp& p) { return p.name == name; }) ||
         std::any_of(floats_.begin(), floats_.end(), [&](const FloatProp& p) { return p.name == name; }) ||
         std::any_of(textures_.begin(), textures_.end(), [&](const TextureProp& p) { return p.name == name; });
}

void Material::EnableKeyword(std::string_view keyword) {
  if (!IsKeywordEnabled(keyword)) keywords_.emplace_back(keyword);
}

void Material::DisableKeyword(std::string_view keyword) {
  std::erase_if(keywords_, [&](const std::string& k) { return k == keyword; });
}

bool Material::IsKeywordEnabled(std::string_view keyword) const {
  return std::any_of(keywords_.begin(), keywords_.end(), [&](const std::string& k) { return k == keyword; });
}

}  // namespace engine
