#pragma once
// The desktop game's pause menu and its settings.
//
// Esc, or the window losing the keyboard focus, pauses the whole game through the engine's pause
// (no clock, component, routine or sound effect moves; the time scale is not touched) and opens the
// menu; Esc again or "Resume" closes it and the game goes on exactly where it stood. The menu sets
// the effect and music volume in tenths, mute (everything silent at once, music included) and full
// screen, each saved to the settings file at once, lists the keys and quits. F11 switches full
// screen at any time. The menu is drawn with the game's own screen elements on a canvas above every
// other, and works while the game stands still because pointer events run in every frame.
//
// One menu per engine: a service that looks at the keys after the frame's pointer events.
#include <filesystem>
#include <functional>
#include <memory>

#include "engine/core/object.h"
#include "game/data/settings.h"

namespace engine {
class Engine;
class GameObject;
class Text;
}  // namespace engine
namespace Tessel {
class SoundManager;
}

struct PauseMenuOptions {
  std::filesystem::path settingsFolder;      // where settings.json is kept
  engine::Ref<Tessel::SoundManager> sound;   // the levels and the silence go here (may be absent)
  std::function<bool(bool on)> setFullscreen; // the window's full screen; false when refused
  bool fullscreen = false;                   // whether the window starts full screen
  bool devKeys = false;                      // list the development keys as well
};

class PauseMenu {
 public:
  // Builds the menu (closed) in the engine's scene, applies `settings` to the sound at once and
  // hooks the menu into every frame.
  static std::shared_ptr<PauseMenu> Install(engine::Engine& engine, PauseMenuOptions options, Settings settings);

  PauseMenu(engine::Engine& engine, PauseMenuOptions options, Settings settings);
  PauseMenu(const PauseMenu&) = delete;
  PauseMenu& operator=(const PauseMenu&) = delete;

  bool isOpen() const { return open_; }
  bool fullscreen() const { return fullscreen_; }
  const Settings& settings() const { return settings_; }

  void Open();
  void Close();
  // Each change is applied and saved at once.
  void ChangeSoundVolume(int tenths);
  void ChangeMusicVolume(int tenths);
  void SetMuted(bool on);
  void SetFullscreen(bool on);
  void Quit();

  // The frame's keys and focus: Esc, F11, focus loss. Called by the frame hook.
  void OnFrame();

  engine::GameObject* root() const { return root_.get(); }

 private:
  void Build();
  void Refresh();
  void ApplySound(float musicBefore);
  void Save() const;

  engine::Engine& engine_;
  PauseMenuOptions options_;
  Settings settings_;
  bool open_ = false;
  // The window's state; the saved setting follows it only when the menu or F11 changes it, so a
  // full screen asked for on the command line is not remembered.
  bool fullscreen_ = false;
  engine::Ref<engine::GameObject> root_;
  engine::Ref<engine::Text> soundValue_;
  engine::Ref<engine::Text> musicValue_;
  engine::Ref<engine::Text> muteLabel_;
  engine::Ref<engine::Text> fullscreenLabel_;
};
