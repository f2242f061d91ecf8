#pragma once
// The keys of the desktop game, for the pause menu and the help text.
#include <string>
#include <vector>

struct KeyBinding {
  const char* keys;
  const char* action;
};

// The player's keys; with `dev`, the development keys as well.
std::vector<KeyBinding> GameKeys(bool dev);
// The keys as lines "KEYS  action", one per binding.
std::string GameKeysText(bool dev);
