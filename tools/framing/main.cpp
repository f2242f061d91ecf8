// framing_check: how the game camera frames the fighters of every shipped level on a 540 x 960
// screen. Each level is played headless from its start, as a player reaches it; once the camera has
// settled, the living fighters are projected through the game camera every quarter second while
// the level is in play. Per level it prints the smallest on-screen height of an enemy that stands
// (top of the head to the soles, in pixels) and whether every fighter stood wholly on the screen at
// every sample; the last line sums the levels up. Exit status 0 also when some level falls short:
// the figures are a report.
//
//   framing_check [--set NAME] [--settle S] [--seconds S] [--seed N] [--profile novice|average|expert]
//
// With --profile that balance bot plays while the figures are taken, so the enemies are measured
// as they are while a player fights them; without it nothing taps (the enemies win quickly on the
// busiest levels, and a level whose user fighter loses its balance before the first sample has
// none). Sampling stops once the user's fighter has lost its balance: the camera then follows its
// fall, and the fight is over.
//
// With --locate tnt|enemy --level N it instead plays level N (from 1) of the set named by --set
// (or of the first set) for --settle seconds of play and prints where the first TNT crate or the
// first living enemy's hips then are in a 540 x 960 window, as "X Y" in pixels from the window's
// top left; scripts/screenshots.sh taps there. Exit status 1 when there is no such thing on the
// screen.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/assets_dir.h"
#include "app/game_session.h"
#include "app/level_attempt.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/render/screen.h"
#include "game/camera/camera_manager.h"
#include "game/combat/blocks.h"
#include "game/combat/player.h"
#include "game/debug/human_bot.h"
#include "game/data/data.h"
#include "game/data/user_data.h"
#include "game/flow/game_manager.h"
#include "game/level/level_file.h"

namespace fs = std::filesystem;

namespace {

struct Options {
  std::string set;       // empty: every set
  double settle = 1.5;   // simulated seconds from the level's start before the first sample (the camera has settled)
  double seconds = 8;    // simulated seconds of sampling
  unsigned seed = 1;
  std::string locate;  // "tnt" or "enemy": print where it is instead of measuring
  int level = 0;       // with --locate: the level's number in its set, from 1
  std::optional<HumanProfile> profile;  // a bot that plays while the figures are taken; none: no input
};

// A started headless game and the bot that plays it.
struct Started {
  std::unique_ptr<app::GameSession> session;
  std::unique_ptr<HumanBot> bot;
};

struct Figures {
  float minEnemyPx = std::numeric_limits<float>::max();
  float minUserPx = std::numeric_limits<float>::max();
  bool allInView = true;  // every fighter not falling, at every sample
  int fallingOut = 0;     // samples with a falling fighter off the screen
  int samples = 0;
  std::string firstOut;  // the first fighter seen off the screen, and when
  double userFellAt = -1;  // seconds from the level's start when the user's fighter lost its balance
};

// The world box of a fighter's body parts (its visible skin, not its gun).
bool BodyBox(Player& p, engine::Vector3& lo, engine::Vector3& hi) {
  bool any = false;
  engine::Animator* body = p.animation();
  if (!body) return false;
  for (engine::MeshRenderer* r : body->gameObject()->GetComponentsInChildren<engine::MeshRenderer>()) {
    if (r->gameObject()->name() != "Skin") continue;
    const engine::Bounds b = r->bounds();
    lo = any ? engine::Vector3::Min(lo, b.min()) : b.min();
    hi = any ? engine::Vector3::Max(hi, b.max()) : b.max();
    any = true;
  }
  return any;
}

// Height on the screen (pixels) from the soles to the top of the head, and whether the whole box is
// in front of the camera and inside the screen.
float Measure(const engine::Camera& cam, const engine::Vector3& lo, const engine::Vector3& hi, int w, int h,
              bool& inView) {
  const engine::Vector3 mid = (lo + hi) * 0.5f;
  const engine::Vector3 top = cam.WorldToScreenPoint({mid.x, hi.y, mid.z});
  const engine::Vector3 feet = cam.WorldToScreenPoint({mid.x, lo.y, mid.z});
  inView = true;
  for (int i = 0; i < 8; ++i) {
    const engine::Vector3 c{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
    const engine::Vector3 s = cam.WorldToScreenPoint(c);
    if (s.z <= 0 || s.x < 0 || s.y < 0 || s.x > static_cast<float>(w) || s.y > static_cast<float>(h)) inView = false;
  }
  return std::abs(top.y - feet.y);
}

// A headless game in a fresh `dir` whose record has just reached level `index` of `set` with the
// guns a player owns there, started, with o.profile's bot (or no input) playing.
Started StartAt(const LevelSetSpec& set, int index, const Options& o, const fs::path& dir) {
  std::error_code ec;
  fs::remove_all(dir, ec);
  std::vector<GunType> guns;
  GunType gun = GunType::HandGun;
  app::GunsOnReaching(set, index, guns, gun);
  app::WriteReachedRecord(dir, index, guns, gun);
  app::GameSessionOptions so;
  so.dataDir = dir.string();
  so.seed = o.seed;
  so.headless = true;
  so.remoteValues = (dir / "none.json").string();
  so.levelSet = set.名前;
  Started started;
  started.session = std::make_unique<app::GameSession>(so);
  started.bot = std::make_unique<HumanBot>(started.session->engine(), o.profile);
  started.session->engine().AddHook(engine::FramePhase::Events, [bot = started.bot.get()] { bot->Step(); });
  started.session->Start();
  return started;
}

Figures MeasureLevel(const LevelSetSpec& set, int index, const Options& o, const fs::path& dir) {
  const Started started = StartAt(set, index, o, dir);
  app::GameSession& session = *started.session;
  engine::Engine& engine = session.engine();
  GameManager* game = session.scene().game;
  const engine::Screen& screen = engine::Screen::Of(engine);
  Figures f;
  double startedAt = -1, nextSample = 0;
  for (long frame = 0; frame < 60L * 600; ++frame) {
    if (!session.RunFrame()) break;
    Data* data = game->data();
    if (!data || !data->game.level.currentLevel) continue;
    const double now = engine.time().realtimeSinceStartupAsDouble();
    if (startedAt < 0) {
      startedAt = now;
      nextSample = now + o.settle;
    }
    LevelData& level = data->game.level;
    if (level.cleared || level.failed || level.retry || now > startedAt + o.settle + o.seconds) break;
    // Once the user's fighter has lost its balance the fight is over: the camera follows its fall.
    if (Player* user = level.player.get(); user && user->falling()) {
      f.userFellAt = now - startedAt;
      break;
    }
    if (now < nextSample) continue;
    nextSample += 0.25;
    const engine::Camera* cam = game->camera() ? game->camera()->mainCamera() : nullptr;
    if (!cam) break;
    ++f.samples;
    auto sample = [&](Player* p, bool enemy) {
      if (!p || p->isKilled()) return;
      engine::Vector3 lo, hi;
      if (!BodyBox(*p, lo, hi)) return;
      bool inView = false;
      const float px = Measure(*cam, lo, hi, screen.width(), screen.height(), inView);
      if (enemy && !p->falling()) f.minEnemyPx = std::min(f.minEnemyPx, px);
      if (!enemy && !p->falling()) f.minUserPx = std::min(f.minUserPx, px);
      if (!inView && p->falling()) {
        ++f.fallingOut;
        return;
      }
      if (!inView && f.allInView) {
        f.allInView = false;
        char buf[96];
        std::snprintf(buf, sizeof buf, "%s off the screen at %.2f s", enemy ? "an enemy" : "the player",
                      now - startedAt);
        f.firstOut = buf;
      }
    };
    sample(level.player.get(), false);
    for (auto& e : level.enemies) sample(e.get(), true);
  }
  return f;
}

// Where the thing `o.locate` names stands in the window after `o.settle` seconds of play on level
// `index` of `set`, in pixels from the top left; false when it is not on the screen.
bool Locate(const LevelSetSpec& set, int index, const Options& o, const fs::path& dir, engine::Vector2& at) {
  const Started started = StartAt(set, index, o, dir);
  app::GameSession& session = *started.session;
  engine::Engine& engine = session.engine();
  GameManager* game = session.scene().game;
  const engine::Screen& screen = engine::Screen::Of(engine);
  double startedAt = -1;
  for (long frame = 0; frame < 60L * 600; ++frame) {
    if (!session.RunFrame()) return false;
    Data* data = game->data();
    if (!data || !data->game.level.currentLevel || !data->game.level.loop()) continue;
    const double now = engine.time().realtimeSinceStartupAsDouble();
    if (startedAt < 0) startedAt = now;
    if (now < startedAt + o.settle) continue;
    const engine::Camera* cam = game->camera() ? game->camera()->mainCamera() : nullptr;
    if (!cam) return false;
    engine::Vector3 world{};
    if (o.locate == "tnt") {
      Tnt* crate = engine.scene().FindObjectOfType<Tnt>();
      if (!crate) return false;
      world = crate->transform()->position();
    } else {
      Player* enemy = nullptr;
      for (auto& e : data->game.level.enemies)
        if (e.get() && !e.get()->isKilled() && e.get()->rigidbody()) {
          enemy = e.get();
          break;
        }
      if (!enemy) return false;
      world = enemy->rigidbody()->position();
    }
    const engine::Vector3 s = cam->WorldToScreenPoint(world);
    at = {s.x, static_cast<float>(screen.height()) - s.y};
    return s.z > 0 && at.x >= 0 && at.y >= 0 && at.x <= static_cast<float>(screen.width()) &&
           at.y <= static_cast<float>(screen.height());
  }
  return false;
}

int Usage(const std::string& what) {
  std::cerr << "framing_check: " << what << "\nusage: framing_check [--set NAME] [--settle S] [--seconds S] [--seed N] [--profile NAME]\n"
               "       framing_check --locate tnt|enemy --level N [--set NAME] [--settle S] [--seed N]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      Usage("measures how tall the fighters stand on screen, or where a thing stands");
      return 0;
    }
    if (i + 1 >= argc) return Usage(a + " needs a value");
    const std::string v = argv[++i];
    try {
      if (a == "--set") o.set = v;
      else if (a == "--settle") o.settle = std::stod(v);
      else if (a == "--seconds") o.seconds = std::stod(v);
      else if (a == "--seed") o.seed = static_cast<unsigned>(std::stoul(v));
      else if (a == "--locate") o.locate = v;
      else if (a == "--level") o.level = std::stoi(v);
      else if (a == "--profile") {
        o.profile = HumanProfile::Named(v);
        if (!o.profile) return Usage("no bot profile named '" + v + "'");
      }
      else return Usage("unknown option " + a);
    } catch (const std::exception&) {
      return Usage(a + ": not a number: " + v);
    }
    if (o.settle < 0 || o.seconds <= 0) return Usage(a + ": out of range: " + v);
  }
  engine::Log::SetConsoleLevel(engine::LogLevel::Off);
  std::vector<LevelSetSpec> sets;
  try {
    sets = ReadAllLevelSets((app::AssetsDir() / "levels").lexically_normal());
  } catch (const std::exception& e) {
    std::cerr << "framing_check: " << e.what() << "\n";
    return 1;
  }
  if (!o.set.empty()) {
    std::erase_if(sets, [&](const LevelSetSpec& s) { return s.名前 != o.set; });
    if (sets.empty()) return Usage("no level set named '" + o.set + "'");
  }
  const fs::path dir = fs::temp_directory_path() / ("tidefire-framing-" + std::to_string(::getpid()));
  if (!o.locate.empty()) {
    if (o.locate != "tnt" && o.locate != "enemy") return Usage("--locate takes tnt or enemy, not " + o.locate);
    const LevelSetSpec& set = sets.front();
    if (o.level < 1 || o.level > static_cast<int>(set.levels.size()))
      return Usage("--level must be between 1 and " + std::to_string(set.levels.size()));
    engine::Vector2 at{};
    const bool found = Locate(set, o.level - 1, o, dir, at);
    std::error_code ec;
    fs::remove_all(dir, ec);
    if (!found) {
      std::cerr << "framing_check: no " << o.locate << " on the screen of " << set.名前 << " " << o.level << "\n";
      return 1;
    }
    std::printf("%.0f %.0f\n", at.x, at.y);
    return 0;
  }
  float worst = std::numeric_limits<float>::max();
  int levels = 0, short80 = 0, outOfView = 0, unsampled = 0;
  std::printf("%-16s %9s %10s %8s %s\n", "level", "enemy px", "player px", "in view", "(samples of a falling fighter off the screen)");
  for (const LevelSetSpec& set : sets)
    for (int i = 0; i < static_cast<int>(set.levels.size()); ++i) {
      const Figures f = MeasureLevel(set, i, o, dir);
      const std::string name = set.名前 + " " + std::to_string(i + 1);
      char fell[48] = "";
      if (f.userFellAt >= 0) std::snprintf(fell, sizeof fell, " the player lost its balance at %.2f s", f.userFellAt);
      if (f.samples == 0) {
        std::printf("%-16s %9s%s\n", name.c_str(), "no sample", fell);
        ++unsampled;
        continue;
      }
      ++levels;
      worst = std::min(worst, f.minEnemyPx);
      short80 += f.minEnemyPx < 80 ? 1 : 0;
      outOfView += f.allInView ? 0 : 1;
      std::printf("%-16s %9.1f %10.1f %8s (%d) %s%s\n", name.c_str(), f.minEnemyPx, f.minUserPx,
                  f.allInView ? "yes" : "NO", f.fallingOut, f.firstOut.c_str(), fell);
      std::fflush(stdout);
    }
  std::error_code ec;
  fs::remove_all(dir, ec);
  std::printf("%d levels: smallest enemy %.1f px, %d below 80 px, %d with a fighter off the screen, %d without a sample\n",
              levels, worst, short80, outOfView, unsampled);
  return 0;
}
