#pragma once
// A bot that taps the way a person does: it waits a reaction time after an enemy becomes visible,
// taps at a human rate with a finger's aim error, and now and then lets a moment pass. Its taps
// are touches injected into the engine's input state, so they reach the game by the same way as a
// finger's (event system, input manager, the tap ray through the touched pixel). Every random draw
// comes from the engine's shared generator. docs/balance.md describes the model and the profiles.
#include <optional>
#include <string>
#include <vector>

#include "engine/math/vector3.h"
#include "engine/ui/event_system.h"

namespace engine {
class Engine;
}
class Player;

// The human limits of one kind of player.
struct HumanProfile {
  std::string name;
  float reactionMeanS = 0.4f;   // delay of the first tap at a new target
  float reactionSpreadS = 0.1f; // its standard deviation (log-normal draw; 0 = always the mean)
  float aimErrorPx = 20;        // standard deviation per screen axis, pixels of a 540-pixel-wide screen
  float tapsPerSecond = 3;      // mean tap rate while a target is ready
  float lapseChance = 0.08f;    // chance of letting a tap moment pass
  float pressS = 0.1f;          // how long a tap holds the touch down

  // The named profiles: "novice", "average", "expert". Nothing for another name.
  static std::optional<HumanProfile> Named(const std::string& name);
  // The names Named knows, easiest first.
  static const std::vector<std::string>& Names();
};

class HumanBot {
 public:
  // Without a profile the bot is the idle control: it watches but never taps.
  HumanBot(engine::Engine& engine, std::optional<HumanProfile> profile);

  // Looks at the frame and injects at most one touch event; run once per frame in the Events
  // phase, after the input state has applied the frame's events. The injected event is seen by the
  // game on the next frame, as a finger's would be.
  void Step();

  const std::optional<HumanProfile>& profile() const { return profile_; }
  // Presses made since construction, and since the current level began.
  int taps() const { return taps_; }
  int tapsThisLevel() const { return levelTaps_; }
  // Where the last press went, in screen pixels (origin bottom-left).
  engine::Vector2 lastTap() const { return lastTap_; }

 private:
  struct Seen {
    const Player* enemy;
    double since;  // unscaled time it became visible
  };
  bool PlayOpen() const;
  void ForgetLevel();
  double DrawLogNormal(double mean, double spread);
  void Release();

  engine::Engine& engine_;
  std::optional<HumanProfile> profile_;
  const void* level_ = nullptr;
  std::vector<Seen> seen_;
  // Scratch kept between steps so a steady step allocates nothing.
  std::vector<Seen> visible_;
  std::vector<engine::RaycastResult> hits_;
  const Player* target_ = nullptr;
  double lostAt_ = -1e9;    // when the previous target was lost
  double readyAt_ = 0;      // the reaction to the current target ends
  double nextTapAt_ = 0;
  double releaseAt_ = 0;
  bool pressed_ = false;
  engine::Vector2 lastTap_{};
  int taps_ = 0;
  int levelTaps_ = 0;
};
