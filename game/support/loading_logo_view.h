#pragma once
// The loading gauge on screen: a dark track with a bar that grows from its left end.
namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace Tessel {

class LoadingLogo;

// Adds a gauge centred `y` canvas units above the middle of `parent` (a canvas element), with a
// LoadingLogo that drives the bar. The gauge starts empty with one step.
LoadingLogo* AddLoadingLogo(engine::Scene& scene, engine::GameObject* parent, float y = -300);

}  // namespace Tessel
