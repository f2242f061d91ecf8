#pragma once
// The player's desktop settings: effect and music volume, mute and full screen. They live in their
// own file, "settings.json" in the data folder, apart from the saved record, and are written
// crash-safely and owner-only.
//
// Reading is member by member: a missing member keeps its default quietly; a member of the wrong
// kind keeps its default, and a volume outside 0..1 is brought inside, each with a warning line
// naming the file and the member. A file that is not a JSON object gives the defaults with one
// warning line. Whatever was wrong, the file is written again at once with the values in use, so
// the next start reads it cleanly.
#include <filesystem>
#include <string>
#include <string_view>

struct Settings {
  static constexpr const char* kFileName = "settings.json";

  float soundVolume = 0.8f;  // effects, 0..1
  float musicVolume = 0.6f;  // music, 0..1
  bool muted = false;        // silences everything at once, music included
  bool fullscreen = false;

  bool operator==(const Settings&) const = default;

  std::string ToJson() const;
  // `clean` (when given) is set to false when anything had to be mended.
  static Settings FromJson(std::string_view text, bool* clean = nullptr);

  // Reads FOLDER/settings.json; a missing file gives the defaults (and writes nothing), a bad one
  // the mended values, written back at once.
  static Settings Load(const std::filesystem::path& folder);
  // Replaces FOLDER/settings.json. False, with an error line naming the file and the reason, when
  // it cannot be written; the old file is then as it was.
  bool Save(const std::filesystem::path& folder) const;

  // A volume moved by `steps` tenths, kept on the tenths and inside 0..1.
  static float Step(float volume, int steps);
};
