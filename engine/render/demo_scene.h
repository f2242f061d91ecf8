#pragma once
// A lit 3-D test scene that shows what the renderer does: a sea-blue ground, chunky coloured
// blocks, a sphere, fog, a directional light with soft shadows, a line and a looping particle
// fountain. Adds its objects to the engine's current scene.
namespace engine {

class Engine;

void BuildRenderDemoScene(Engine& engine);

}  // namespace engine
