#pragma once
// A small screen to look at the UI: a title, a Japanese label and a button (an image with a text)
// that darkens while held and changes colour with every click.
#include <functional>

namespace engine {

class Engine;

// Builds the demo canvas in the engine's scene. `onClick`, when given, runs on every click.
void BuildUiDemo(Engine& engine, std::function<void()> onClick = nullptr);

}  // namespace engine
