#pragma once
// The prototype scene: an orthographic camera over three one-touch levels played by the sample
// manager, a full-screen main button, the result labels and a heads-up line with the level's hint.
#include <vector>

namespace engine {
class Engine;
class Text;
class Camera;
}  // namespace engine

namespace Corvalen::Draftwell {
class MainButton;
namespace Sample {
class Manager;
}
}  // namespace Corvalen::Draftwell

namespace proto {

class ProtoLevel;

struct ProtoScene {
  Corvalen::Draftwell::Sample::Manager* manager = nullptr;
  Corvalen::Draftwell::MainButton* mainButton = nullptr;
  std::vector<ProtoLevel*> templates;  // inactive level templates, in playing order
  engine::Camera* camera = nullptr;
  engine::Text* title = nullptr;
  engine::Text* hint = nullptr;
};

// Builds the scene into the engine's scene (installs the UI when absent). The manager prepares
// `firstLevel` (wrapped) at once and slides it in at the first frame.
ProtoScene BuildProtoScene(engine::Engine& engine, int firstLevel = 0);

}  // namespace proto
