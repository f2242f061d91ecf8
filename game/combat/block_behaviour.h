#pragma once
// Set-up of the blocks' play behaviour and of the content it needs.
#include <string_view>

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace BlockBehaviour {
inline constexpr std::string_view kExplosionPath = "Effects/Explosion";

// Registers the four crack textures ("Textures/texture_crack1", "Textures/texture_crack2",
// "Textures/texture_crack_B1", "Textures/texture_crack_B2") and the explosion effect template
// "Effects/Explosion". Call once at start-up, before any crate explodes.
void InstallBlockContent(engine::Engine& engine);

// Gives a block object (a mesh with its collider, rigid body and one of Block, DestructibleBlock or
// Tnt) what it needs in play: a destructible block and a crate get a MeshBreaker on their own mesh
// (cut on demand, three generations, pieces under the block's parent). A crate takes its explosion
// effect from "Effects/Explosion" when it first explodes. A plain block needs nothing more. Safe to
// call on templates.
void SetUpBlockBehaviour(engine::GameObject& block);
}  // namespace BlockBehaviour
