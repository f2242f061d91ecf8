#pragma once
// The look of a block: a copy of the renderer's shared material wearing another main texture, so
// that only this block changes.
//
// The copies come from a store kept by the engine: a copy whose block is gone is handed to the
// next block that cracks, and a level start tops the store up to one free copy per block it sets
// up, so that a crack in play allocates nothing.
#include <memory>
#include <string_view>

namespace engine {
class Component;
class Texture;
}  // namespace engine

namespace BlockLook {
// Puts a copy of `block`'s renderer's shared material, with `texture` as main texture, in its place.
// A copy that this block alone wears already is changed in place.
void Wear(engine::Component& block, std::shared_ptr<engine::Texture> texture);
// Called for each block a level start sets up: makes sure that as many free copies wait in the
// store as blocks have been set up in this frame, and that the crack textures are found.
void Prepare(engine::Component& block);
// The crack texture registered under `path` (null, with the resources' warning, when it is not).
std::shared_ptr<engine::Texture> Crack(engine::Component& block, std::string_view path);
}  // namespace BlockLook
