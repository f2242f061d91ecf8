#pragma once
// The look of a block: a copy of the renderer's shared material wearing another main texture, so
// that only this block changes.
#include <memory>
#include <string_view>

namespace engine {
class Component;
class Texture;
}  // namespace engine

namespace BlockLook {
// Puts a copy of `block`'s renderer's shared material, with `texture` as main texture, in its place.
void Wear(engine::Component& block, std::shared_ptr<engine::Texture> texture);
// The crack texture registered under `path` (null, with the resources' warning, when it is not).
std::shared_ptr<engine::Texture> Crack(engine::Component& block, std::string_view path);
}  // namespace BlockLook
