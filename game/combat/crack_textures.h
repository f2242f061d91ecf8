#pragma once
// The crack textures of the blocks, drawn in code: dark cracks on white, so that they darken the
// block's own colour where they run. Plain blocks use crack 1 and crack 2 as they wear; destructible
// blocks use B1 and B2, which splinter into more and shorter branches.
#include <memory>
#include <string_view>

namespace engine {
class Resources;
class Texture2D;
}  // namespace engine

namespace CrackTextures {
inline constexpr std::string_view kCrack1 = "Textures/texture_crack1";
inline constexpr std::string_view kCrack2 = "Textures/texture_crack2";
inline constexpr std::string_view kCrackB1 = "Textures/texture_crack_B1";
inline constexpr std::string_view kCrackB2 = "Textures/texture_crack_B2";

// One of the four textures by its resource path (a new texture each call; null for another path).
std::shared_ptr<engine::Texture2D> Make(std::string_view path, int size = 128);
// Registers the four textures under their paths (as engine::Texture2D).
void Register(engine::Resources& resources);
}  // namespace CrackTextures
