/*
 * Joins the game's own key table with the keys of the other screens into one list, built on the
 * first call and kept from then on. The text form walks that list twice, first to find the column
 * width and then to write the lines, and relies on entries of one screen standing next to each
 * other.
 */
#include "app/key_list.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "game/ui/key_list.h"

namespace app {

namespace {

// The game's own keys come from the game's table (the pause menu lists the same); these are the
// rest: the test keys of the game and the other screens' keys.
constexpr std::array kOtherKeys = {
    KeyUse{"game", "U, J, M", "an enemy shoots above, at or below the player's height"},
    KeyUse{"drone fly", "Space", "switch between the circuit and the steered point"},
    KeyUse{"drone fly", "arrow keys", "move the steered point forward, back, left and right"},
    KeyUse{"drone fly", "W, S", "move the steered point up and down"},
    KeyUse{"drone fly", "A, D", "turn the steered point's look direction"},
    KeyUse{"drone fly", "V", "switch between the chase view and the camera's fixed places"},
    KeyUse{"drone fly", "C", "move the camera to its next fixed place (in that view)"},
    KeyUse{"drone fly", "H", "hide or show the developer panel"},
    KeyUse{"proto", "1, 2, 3", "jump to that level"},
};

}  // namespace

std::span<const KeyUse> KeyList() {
  static const std::vector<KeyUse> keys = [] {
    std::vector<KeyUse> all;
    const std::vector<KeyBinding> player = GameKeys(false), dev = GameKeys(true);
    for (const KeyBinding& k : player) all.push_back({"game", k.keys, k.action});
    // This one goes in before the --dev keys so that the "game" entries stay together; apart, they
    // would get a second heading.
    all.push_back(kOtherKeys[0]);
    // Relies on the dev table beginning with the player's entries: with 5 player keys and 8 dev
    // keys, indexes 5 to 7 are added.
    for (size_t i = player.size(); i < dev.size(); ++i) all.push_back({"game with --dev", dev[i].keys, dev[i].action});
    all.insert(all.end(), kOtherKeys.begin() + 1, kOtherKeys.end());
    return all;
  }();
  return keys;
}

std::string KeyListText(int indent, std::string_view wherePrefix) {
  // An empty prefix matches everything, and "game" also matches "game with --dev".
  auto chosen = [&](const KeyUse& k) { return std::string_view(k.where).starts_with(wherePrefix); };
  size_t width = 0;
  for (const KeyUse& k : KeyList())
    if (chosen(k)) width = std::max(width, std::strlen(k.keys));
  const std::string pad(static_cast<size_t>(std::max(0, indent)), ' ');
  std::string out;
  const char* where = nullptr;
  for (const KeyUse& k : KeyList()) {
    if (!chosen(k)) continue;
    if (!where || std::strcmp(where, k.where) != 0) {
      where = k.where;
      out += pad + where + ":\n";
    }
    // The padding puts the actions two columns past the longest chosen key text: "arrow keys" has
    // 10 characters, so "W, S" with 4 gets 8 spaces.
    out += pad + "  " + k.keys + std::string(width - std::strlen(k.keys) + 2, ' ') + k.what + "\n";
  }
  return out;
}

}  // namespace app
