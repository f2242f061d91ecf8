/*
 * Holds the key descriptions in one table and turns them into text, so the menu's list follows the
 * table.
 */
#include "game/ui/key_list.h"

std::vector<KeyBinding> GameKeys(bool dev) {
  std::vector<KeyBinding> keys = {
      {"Click / tap", "fire at what is under the pointer"},
      {"Hold", "keep firing the machine gun"},
      {"Esc", "pause and resume"},
      {"F11", "full screen on and off"},
  };
  if (dev) {
    keys.push_back({"R / E / W", "retry, clear or fail the level"});
    keys.push_back({"F / D", "next or previous level"});
  }
  return keys;
}

std::string GameKeysText(bool dev) {
  std::string text;
  for (const KeyBinding& k : GameKeys(dev)) {
    if (!text.empty()) text += "\n";
    // The std::string is needed because two plain C strings cannot be added.
    text += std::string(k.keys) + "   " + k.action;
  }
  return text;
}
