#pragma once
// The keys and buttons a player can use, by screen: printed by --help and meant for any screen
// that lists them. One table, so that a new key is added in one place.
#include <span>
#include <string>
#include <string_view>

namespace app {

struct KeyUse {
  const char* where;  // "game", "game with --dev", "drone fly", "proto"
  const char* keys;   // "Left button or touch"
  const char* what;   // "shoot where you point"
};

std::span<const KeyUse> KeyList();

// The table as text, a line per key, grouped by `where`, every line indented by `indent`; only the
// keys whose `where` begins with `wherePrefix` (all by default). Empty when none match.
std::string KeyListText(int indent, std::string_view wherePrefix = {});

}  // namespace app
