/*
 * Builds the pause menu once, hidden, and then only switches its canvas on and off. Install
 * creates the menu, registers it as a service and hooks OnFrame into every frame, where Esc, F11
 * and focus loss are read. Button actions and keys end in the same public methods. A settings
 * change updates `settings_`, passes it on to the sound or the window, redraws the captions
 * through Refresh and saves the file. Opening and closing also set and clear the engine's pause.
 */
#include "game/ui/pause_menu.h"

#include <cmath>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/platform/input_state.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/support/music.h"
#include "game/support/sound_manager.h"
#include "game/ui/key_list.h"
#include "game/ui/menu_button.h"
#include "game/ui/ui_sprites.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;

constexpr int kSortingOrder = 1000;  // above every screen, the start-up cover included
const Color kPanel(0.07f, 0.10f, 0.18f, 0.95f);
const Color kGreen(0.30f, 0.74f, 0.36f);
const Color kBlue(0.22f, 0.46f, 0.82f);
const Color kRed(0.84f, 0.30f, 0.30f);
const Color kMuted(0.55f, 0.55f, 0.60f);
const Color kInk(0.92f, 0.94f, 1.0f);

// Both anchors are the same point, so `size` is the element's real size and `pos` its offset from
// that point.
engine::RectTransform* Place(GameObject* go, Vector2 pos, Vector2 size, Vector2 anchor = {0.5f, 0.5f}) {
  auto* rt = go->GetComponent<engine::RectTransform>();
  // Adds a rect only if the object has none yet, so it can be called after a graphic was added.
  if (!rt) rt = go->AddComponent<engine::RectTransform>();
  rt->set_anchorMin(anchor);
  rt->set_anchorMax(anchor);
  rt->set_sizeDelta(size);
  rt->set_anchoredPosition(pos);
  return rt;
}

engine::Text* Label(engine::Scene& scene, GameObject* parent, const std::string& text, int size, Vector2 pos,
                    Vector2 box, engine::TextAnchor align = engine::TextAnchor::MiddleCenter) {
  GameObject* go = scene.CreateGameObject("Label", parent->transform());
  auto* t = go->AddComponent<engine::Text>();
  t->set_text(text);
  t->set_fontSize(size);
  t->set_color(kInk);
  t->set_alignment(align);
  // Captions lie over their button's face; as touch targets they would take the clicks meant for
  // it.
  t->set_raycastTarget(false);
  Place(go, pos, box);
  return t;
}

// A rounded button with a caption; returns the caption.
engine::Text* Button(engine::Scene& scene, GameObject* parent, const char* name, const std::string& caption, Vector2 pos,
                     Vector2 size, Color colour, std::function<void()> action) {
  GameObject* go = scene.CreateGameObject(name, parent->transform());
  auto* face = go->AddComponent<engine::Image>();
  // The sprite is made at half the button's size, with a corner of a fifth of the shorter side: a
  // 660 by 140 button asks for 330, 70 and 28.
  face->set_sprite(ScreenSprites::RoundedRect(static_cast<int>(size.x / 2), static_cast<int>(size.y / 2),
                                              static_cast<int>(std::min(size.x, size.y) / 5)));
  face->set_color(colour);
  Place(go, pos, size);
  auto* button = go->AddComponent<MenuButton>();
  button->face = face;
  button->colour = colour;
  button->onClick.value = std::move(action);
  return Label(scene, go, caption, static_cast<int>(size.y * 0.42f), {0, 0}, size);
}

// Rounds to the nearest whole percent: 0.296 gives "30 %", where a plain cast would give 29.
std::string Percent(float volume) { return std::to_string(static_cast<int>(std::lround(volume * 100))) + " %"; }

}  // namespace

std::shared_ptr<PauseMenu> PauseMenu::Install(engine::Engine& engine, PauseMenuOptions options, Settings settings) {
  auto menu = std::make_shared<PauseMenu>(engine, std::move(options), settings);
  engine.Provide<PauseMenu>(menu);
  // The hook holds only a weak reference, so it does not keep the menu alive and does nothing once
  // the menu is gone.
  std::weak_ptr<PauseMenu> weak = menu;
  engine.AddHook(engine::FramePhase::Events, [weak] {
    if (auto m = weak.lock()) m->OnFrame();
  });
  return menu;
}

PauseMenu::PauseMenu(engine::Engine& engine, PauseMenuOptions options, Settings settings)
    : engine_(engine), options_(std::move(options)), settings_(settings), fullscreen_(options_.fullscreen) {
  Build();
  // Passing the current volume as the previous one means this call sets the levels but never
  // starts the music.
  ApplySound(settings_.musicVolume);
}

void PauseMenu::Build() {
  engine::Scene& scene = engine_.scene();
  engine::UiSystem::Install(engine_);
  GameObject* canvas = scene.CreateGameObject("PauseMenu");
  // Switched off before anything is added, so the menu starts closed; Open turns it on.
  canvas->SetActive(false);
  canvas->AddComponent<engine::Canvas>()->set_sortingOrder(kSortingOrder);
  canvas->AddComponent<engine::CanvasScaler>()->screenMatchMode = engine::ScreenMatchMode::Expand;
  canvas->AddComponent<engine::GraphicRaycaster>();
  root_ = canvas;

  // The dimmed game behind; it takes every touch, so nothing reaches the game while paused.
  GameObject* dim = scene.CreateGameObject("Dim", canvas->transform());
  auto* dimRect = dim->AddComponent<engine::RectTransform>();
  dim->AddComponent<engine::Image>()->set_color(Color(0, 0, 0, 0.55f));
  // Anchors in opposite corners with no extra size stretch the dimming over the whole canvas.
  dimRect->set_anchorMin({0, 0});
  dimRect->set_anchorMax({1, 1});
  dimRect->set_sizeDelta({0, 0});

  const Vector2 panelSize{900, 1420};
  GameObject* panel = scene.CreateGameObject("Panel", canvas->transform());
  auto* panelImage = panel->AddComponent<engine::Image>();
  panelImage->set_sprite(ScreenSprites::RoundedRect(450, 710, 40));
  panelImage->set_color(kPanel);
  Place(panel, {0, 0}, panelSize);

  Label(scene, panel, "Paused", 110, {0, 590}, {800, 140});
  Button(scene, panel, "Resume", "Resume", {0, 430}, {660, 140}, kGreen, [this] { Close(); });

  // Builds a row of name, minus, value and plus. `change` is copied into both buttons because they
  // outlive this function, while `value` is filled at once for Refresh to use. The actions hold a
  // plain `this`, so the menu must live as long as its buttons can be clicked.
  auto volumeRow = [&](const char* name, float y, engine::Ref<engine::Text>& value, std::function<void(int)> change) {
    Label(scene, panel, name, 56, {-250, y}, {280, 110}, engine::TextAnchor::MiddleLeft);
    Button(scene, panel, (std::string(name) + "Down").c_str(), "-", {20, y}, {120, 110}, kBlue, [change] { change(-1); });
    value = Label(scene, panel, "", 52, {175, y}, {150, 110});
    Button(scene, panel, (std::string(name) + "Up").c_str(), "+", {330, y}, {120, 110}, kBlue, [change] { change(1); });
  };
  volumeRow("Sound", 270, soundValue_, [this](int d) { ChangeSoundVolume(d); });
  volumeRow("Music", 135, musicValue_, [this](int d) { ChangeMusicVolume(d); });

  // The state is read at the moment of the click, so each click flips it. The caption is empty
  // until Refresh fills it in.
  muteLabel_ = Button(scene, panel, "Mute", "", {0, -5}, {660, 120}, kBlue, [this] { SetMuted(!settings_.muted); });
  fullscreenLabel_ =
      Button(scene, panel, "Fullscreen", "", {0, -150}, {660, 120}, kBlue, [this] { SetFullscreen(!fullscreen_); });
  Button(scene, panel, "Quit", "Quit", {0, -295}, {660, 120}, kRed, [this] { Quit(); });

  Label(scene, panel, "Keys", 48, {0, -405}, {760, 70});
  engine::Text* keys = Label(scene, panel, GameKeysText(options_.devKeys), 34, {0, -560}, {780, 220},
                             engine::TextAnchor::UpperLeft);
  keys->set_color(Color(0.80f, 0.84f, 0.92f));
  Refresh();
}

void PauseMenu::Refresh() {
  if (engine::Text* t = soundValue_.get()) t->set_text(Percent(settings_.soundVolume));
  if (engine::Text* t = musicValue_.get()) t->set_text(Percent(settings_.musicVolume));
  if (engine::Text* t = muteLabel_.get()) t->set_text(settings_.muted ? "Mute: on" : "Mute: off");
  if (engine::Text* t = fullscreenLabel_.get()) t->set_text(fullscreen_ ? "Full screen: on" : "Full screen: off");
}

// `musicBefore` is the music volume before the change. Going from 0 to 0.1 starts the theme if the
// sound is initialized and no music plays; going from 0.1 to 0.2 only changes the level. Without a
// sound manager nothing happens.
void PauseMenu::ApplySound(float musicBefore) {
  Tessel::SoundManager* sound = options_.sound.get();
  if (!sound) return;
  // Both levels must be set before SetSilenced, which is the call that makes them take effect.
  sound->seVolume = Tessel::SoundManager::ToDecibel(settings_.soundVolume);
  sound->bgmVolume = Tessel::SoundManager::ToDecibel(settings_.musicVolume);
  sound->SetSilenced(settings_.muted);  // applies every level at once
  // Music that could not start while its level was silent starts when the level is raised.
  if (musicBefore <= 0 && settings_.musicVolume > 0 && sound->initialized() && !sound->BgmPlaying())
    sound->PlayBgm(GameMusic::kTheme, 0, true, 0, 0);
}

void PauseMenu::Save() const { settings_.Save(options_.settingsFolder); }

void PauseMenu::Open() {
  // Makes a repeated call harmless, such as a focus loss while the menu is already open.
  if (open_) return;
  open_ = true;
  engine_.SetPaused(true);
  Refresh();
  if (GameObject* r = root_.get()) r->SetActive(true);
}

void PauseMenu::Close() {
  if (!open_) return;
  open_ = false;
  if (GameObject* r = root_.get()) r->SetActive(false);
  engine_.SetPaused(false);
}

void PauseMenu::ChangeSoundVolume(int tenths) {
  settings_.soundVolume = Settings::Step(settings_.soundVolume, tenths);
  ApplySound(settings_.musicVolume);
  Refresh();
  Save();
}

void PauseMenu::ChangeMusicVolume(int tenths) {
  // Kept before the step, since ApplySound needs the old value to notice the music rising from
  // zero.
  const float before = settings_.musicVolume;
  settings_.musicVolume = Settings::Step(settings_.musicVolume, tenths);
  ApplySound(before);
  Refresh();
  Save();
}

void PauseMenu::SetMuted(bool on) {
  settings_.muted = on;
  ApplySound(settings_.musicVolume);
  Refresh();
  Save();
}

void PauseMenu::SetFullscreen(bool on) {
  // The window is asked first, so a refusal leaves caption, setting and file untouched. Without a
  // callback the change is simply recorded.
  if (options_.setFullscreen && !options_.setFullscreen(on)) return;  // refused: the setting stays
  fullscreen_ = on;
  settings_.fullscreen = on;
  Refresh();
  Save();
}

void PauseMenu::Quit() {
  engine::Log::Info("[PauseMenu.Quit]");
  engine_.Quit();
}

void PauseMenu::OnFrame() {
  const engine::InputState* input = engine_.Get<engine::InputState>();
  if (!input) return;
  if (input->GetKeyDown("escape")) {
    // Esc comes before focus loss, so if both arrive in one frame an open menu closes and is not
    // reopened at once.
    if (open_)
      Close();
    else
      Open();
  } else if (input->focusLost()) {
    // Focus loss only ever opens the menu; regaining focus does not close it.
    Open();
  }
  // Tested apart from the branch above, so F11 works with the menu open or closed.
  if (input->GetKeyDown("f11")) SetFullscreen(!fullscreen_);
}
