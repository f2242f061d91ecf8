#pragma once
// The screen UI service: keeps the enabled canvases, lays them out for the screen, and each frame
// fills the engine's UiDrawList with their quads, back to front.
//
// UiSystem::Install(engine) (also done on first use by any canvas or raycaster) provides
// UiSystem, EventSystem and UiDrawList when absent, makes sure the input state is installed, and
// hooks two frame phases: Events (after the input state is read: layout, then pointer events) and
// Render (layout of what changed since, then the draw list, after every update and end-of-frame
// destruction).
#include <cstddef>
#include <memory>
#include <vector>

namespace engine {

class Canvas;
class Engine;
class Font;
class Texture2D;
class UiDrawList;

class UiSystem {
 public:
  explicit UiSystem(Engine& engine);
  ~UiSystem();

  static UiSystem& Install(Engine& engine);
  // Same as Install: the engine's UI, created when absent.
  static UiSystem& Of(Engine& engine) { return Install(engine); }

  void Register(Canvas* canvas);
  void Unregister(Canvas* canvas);
  long NextSerial() { return ++serial_; }
  // Enabled canvases, back to front (as of the last layout).
  const std::vector<Canvas*>& canvases() const { return canvases_; }

  // Sizes every canvas for the current screen and places the elements that need it. Runs before the
  // pointer events and again before drawing; the second pass places only what changed in between.
  void UpdateLayout();
  // Elements placed by layout passes so far (a frame in which nothing changed adds none).
  std::size_t elementsPlaced() const { return elementsPlaced_; }
  // Clears the list and adds every visible element's quads, back to front.
  void BuildDrawList(UiDrawList& list);

  // Shared default font (DejaVu Sans with a CJK fallback), read on first use.
  Font& defaultFont();
  // Screen size used for layout: the engine's Screen.
  int screenWidth() const;
  int screenHeight() const;

 private:
  Engine& engine_;
  std::vector<Canvas*> canvases_;
  std::shared_ptr<Font> font_;
  // Textures named by the last list, kept alive until the next one is built (the list may be drawn
  // after this frame's destruction).
  std::vector<std::shared_ptr<Texture2D>> held_;
  long serial_ = 0;
  std::size_t elementsPlaced_ = 0;
};

}  // namespace engine
