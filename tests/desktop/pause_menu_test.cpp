// The desktop game's pause menu over the whole game, headless: a pause stops the game and leaves
// it where an unpaused run of the same frames is; the menu's controls act on the sound, the
// window and the settings file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <memory>
#include <vector>

#include "app/game_session.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/platform/input_state.h"
#include "engine/ui/rect_transform.h"
#include "game/data/data.h"
#include "game/data/user_data.h"
#include "game/flow/game_manager.h"
#include "game/support/sound_manager.h"
#include "game/ui/pause_menu.h"

namespace fs = std::filesystem;

namespace {

// The first place where two worlds differ, or nothing.
template <class W>
::testing::AssertionResult SameWorld(const W& a, const W& b) {
  if (a.size() != b.size()) return ::testing::AssertionFailure() << a.size() << " objects against " << b.size();
  for (size_t i = 0; i < a.size(); ++i)
    if (!(a[i] == b[i]))
      return ::testing::AssertionFailure() << a[i].path << " at (" << a[i].position.x << ", " << a[i].position.y << ", "
                                           << a[i].position.z << ") against " << b[i].path << " at (" << b[i].position.x
                                           << ", " << b[i].position.y << ", " << b[i].position.z << ")";
  return ::testing::AssertionSuccess();
}

fs::path Dir(const std::string& tag) {
  return fs::temp_directory_path() / ("tidefire-pause-" + std::to_string(::getpid()) + "-" + tag);
}

// A headless game with the pause menu, past its consent check, in its own data folder.
class Game {
 public:
  explicit Game(const std::string& tag) : dir_(Dir(tag)) {
    fs::remove_all(dir_);
    fs::create_directories((dir_ / UserData::kPath).parent_path());
    std::ofstream(dir_ / UserData::kPath) << R"({"canSkipGdprCheck":true,"level":0,"test0":"Ketch83Default"})";
    app::GameSessionOptions o;
    o.dataDir = dir_.string();
    o.seed = 11;
    o.remoteValues = (dir_ / "none.json").string();
    o.pauseMenu = true;
    session_ = std::make_unique<app::GameSession>(o);
    session_->Start();
  }
  ~Game() {
    session_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) session_->RunFrame();
  }
  void Key(const char* name) {
    input().InjectKey(name, true);
    Frames(1);
    input().InjectKey(name, false);
  }
  // Presses and releases the menu's control at `path` under its panel.
  void Click(const char* path) {
    engine::Transform* t = menu().root()->transform()->Find(std::string("Panel/") + path);
    ASSERT_NE(t, nullptr) << path;
    const engine::Rect r = t->gameObject()->GetComponent<engine::RectTransform>()->worldRect();
    const engine::Vector2 at{r.x + r.width / 2, r.y + r.height / 2};
    input().InjectMouseButton(0, true, at);
    Frames(1);
    input().InjectMouseButton(0, false, at);
    Frames(1);
  }
  // Every object's path and world position, in scene order, but for the menu's own canvas (laid
  // out once it has been shown): the state of the world in one list.
  struct Place {
    std::string path;
    engine::Vector3 position;
    bool operator==(const Place& o) const { return path == o.path && position == o.position; }
  };
  std::vector<Place> World() {
    std::vector<Place> out;
    std::function<void(engine::Transform*, const std::string&)> walk = [&](engine::Transform* t, const std::string& at) {
      const std::string path = at + "/" + t->gameObject()->name();
      out.push_back({path, t->position()});
      for (engine::Transform* c : t->children()) walk(c, path);
    };
    for (engine::GameObject* root : engine().scene().rootObjects())
      if (root != menu().root()) walk(root->transform(), "");
    return out;
  }
  engine::Engine& engine() { return session_->engine(); }
  engine::InputState& input() { return session_->host().input(); }
  PauseMenu& menu() { return *engine().Get<PauseMenu>(); }
  Data& data() { return *session_->scene().game->data(); }
  Tessel::SoundManager& sound() { return *session_->scene().sound; }
  const fs::path& dir() const { return dir_; }
  app::GameSession& session() { return *session_; }

 private:
  fs::path dir_;
  std::unique_ptr<app::GameSession> session_;
};

TEST(PauseMenu, APauseStopsTheGameAndResumesWhereAnUnpausedRunIs) {
  Game paused("paused"), control("control");
  paused.Frames(420);  // past start-up, into the first level's play
  control.Frames(420);
  ASSERT_TRUE(paused.data().game.level.loop());

  paused.Key("escape");  // seen in this frame, which still runs; the pause holds from the next
  control.Frames(1);
  ASSERT_TRUE(paused.menu().isOpen());
  const auto world = paused.World();
  const double fixedTime = paused.engine().time().fixedTime();
  const double playTime = paused.data().user.totalPlayTime;
  const float timeScale = paused.engine().time().timeScale();
  paused.Frames(240);
  EXPECT_TRUE(paused.engine().paused());
  EXPECT_TRUE(SameWorld(paused.World(), world));
  EXPECT_EQ(paused.engine().time().fixedTime(), fixedTime);
  EXPECT_EQ(paused.data().user.totalPlayTime, playTime);
  EXPECT_EQ(paused.engine().time().timeScale(), timeScale);  // never written by the pause

  paused.Key("escape");  // a paused frame; the game runs again from the next
  EXPECT_FALSE(paused.menu().isOpen());
  paused.Frames(300);
  control.Frames(300);
  EXPECT_FALSE(paused.engine().paused());
  EXPECT_EQ(paused.engine().time().fixedTime(), control.engine().time().fixedTime());
  EXPECT_EQ(paused.data().user.totalPlayTime, control.data().user.totalPlayTime);
  EXPECT_TRUE(SameWorld(paused.World(), control.World()));
  EXPECT_FALSE(SameWorld(world, control.World()));  // the world did move meanwhile
}

TEST(PauseMenu, ControlsSetTheSoundTheWindowAndTheSettingsFile) {
  Game game("controls");
  game.Frames(300);
  game.input().InjectFocus(false);  // the window loses the focus: the game pauses
  game.Frames(1);
  ASSERT_TRUE(game.menu().isOpen());
  game.Frames(1);
  ASSERT_TRUE(game.engine().paused());

  game.Click("SoundUp");
  game.Click("MusicDown");
  game.Click("MusicDown");
  EXPECT_FLOAT_EQ(game.menu().settings().soundVolume, 0.9f);
  EXPECT_FLOAT_EQ(game.menu().settings().musicVolume, 0.4f);
  EXPECT_FLOAT_EQ(game.sound().seVolume, Tessel::SoundManager::ToDecibel(0.9f));
  EXPECT_FLOAT_EQ(game.sound().bgmVolume, Tessel::SoundManager::ToDecibel(0.4f));
  game.Click("Mute");
  EXPECT_TRUE(game.sound().silenced());
  game.Key("f11");
  EXPECT_TRUE(game.session().host().fullscreen());
  EXPECT_TRUE(game.engine().paused());  // the controls work while the game stands still

  Settings saved = Settings::Load(game.dir());
  EXPECT_EQ(saved, game.menu().settings());
  EXPECT_TRUE(saved.muted && saved.fullscreen);

  game.Click("Resume");
  game.Frames(1);
  EXPECT_FALSE(game.engine().paused());
  game.Key("escape");
  game.Click("Quit");
  EXPECT_TRUE(game.engine().quitRequested());
}

}  // namespace
