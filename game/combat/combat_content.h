#pragma once
// The fighting content, made in code: the character templates of every constant in
// assets/characters.json, the skin materials "PlayerSkin/<name>" with their pattern textures, the
// gun templates "Guns/...", the "Bullet" template, hit effects and the blood template
// "Effects/Bloods". Everything is registered as a resource of the engine; the manager's constants
// and containers are filled.
#include <filesystem>

namespace engine {
class Engine;
}
class PlayerManager;

// Builds and registers the content and fills `manager` (constants, active name, effect root).
// `charactersFile` defaults to characters.json in the resources' assets folder; a missing or bad
// file gives the built-in values with a warning.
void InstallCombatContent(engine::Engine& engine, PlayerManager& manager,
                          const std::filesystem::path& charactersFile = {});
