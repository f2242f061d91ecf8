#pragma once
// What the reward windows reach outside the screen: the rewarded advertisement, the data graph
// (for the advertisement flag) and the sound effects. Absent members are taken from the running
// game (its advertisement manager, data and sound manager).
#include <functional>
#include <string_view>

class Data;

struct RewardServices {
  // Whether a rewarded advertisement can be shown now.
  std::function<bool()> rewardedReady;
  // Shows one: 0 when it started (then `onEnd(success)` follows once), another code otherwise.
  std::function<int(std::function<void()> onBegin, std::function<void(bool)> onEnd)> showRewarded;
  Data* data = nullptr;
  std::function<void(std::string_view)> playSe;

  // Fills what is absent from the running game (nothing when there is none).
  RewardServices Resolved() const;
  void PlaySe(std::string_view name) const {
    if (playSe) playSe(name);
  }
};
