#pragma once
// What the level progress display shows for a clear count: the level label and a row of five
// steps covering the block of five levels that holds the current one.
#include <array>
#include <string>

struct LevelProgressStep {
  std::string text;      // "06" .. "10"
  bool current = false;  // the marker of the level being played
  bool next = false;     // shown for levels already passed
  bool complete = false;
};

struct LevelProgressView {
  std::string levelText;  // "Level. 08"
  std::array<LevelProgressStep, 5> steps;
};

// `slim` marks only the step of the level being played as current; otherwise every step up to it.
LevelProgressView ComputeLevelProgress(int totalClearLevel, bool slim);
