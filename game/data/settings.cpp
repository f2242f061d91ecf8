/*
 * Turns the settings into JSON text and back, mending what it finds. FromJson starts from the
 * defaults and lets ReadVolume and ReadFlag fill in one member each; they lower the shared clean
 * flag when a value is refused or changed. Load uses that flag to decide whether to write the file
 * again, and Save reports a failure as false instead of throwing.
 */
#include "game/data/settings.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/storage.h"

namespace {

using json = nlohmann::ordered_json;

void Mended(bool* clean) {
  if (clean) *clean = false;
}

void ReadVolume(const json& j, const char* key, float& out, bool* clean) {
  auto it = j.find(key);
  if (it == j.end()) return;
  if (!it->is_number()) {
    engine::Log::Warning("[Settings.Load] {}: \"{}\" kept its default {:.1f}: a number from 0 to 1 expected, found {}",
                         Settings::kFileName, key, out, it->dump());
    Mended(clean);
    return;
  }
  const double v = it->get<double>();
  const float kept = static_cast<float>(std::clamp(v, 0.0, 1.0));
  // Both sides are floats, so the rounding of 0.7 to a float does not count as out of range, while
  // 1.5 becomes 1.0 and is reported.
  if (kept != static_cast<float>(v)) {
    engine::Log::Warning("[Settings.Load] {}: \"{}\" is {}, outside 0 to 1; using {:.1f}", Settings::kFileName, key,
                         it->dump(), kept);
    Mended(clean);
  }
  out = kept;
}

void ReadFlag(const json& j, const char* key, bool& out, bool* clean) {
  auto it = j.find(key);
  if (it == j.end()) return;
  if (!it->is_boolean()) {
    engine::Log::Warning("[Settings.Load] {}: \"{}\" kept its default {}: true or false expected, found {}",
                         Settings::kFileName, key, out, it->dump());
    Mended(clean);
    return;
  }
  out = it->get<bool>();
}

}  // namespace

std::string Settings::ToJson() const {
  json j;
  // Volumes are kept on whole hundredths so the file reads as it was set.
  j["soundVolume"] = std::round(soundVolume * 100.0) / 100.0;
  // 0.6f widened to double is slightly above 0.6; times 100 and rounded it is 60, which is written
  // as 0.6.
  j["musicVolume"] = std::round(musicVolume * 100.0) / 100.0;
  j["muted"] = muted;
  j["fullscreen"] = fullscreen;
  return j.dump(2) + "\n";
}

Settings Settings::FromJson(std::string_view text, bool* clean) {
  Settings s;
  if (clean) *clean = true;
  // The last argument turns exceptions off, so text that cannot be parsed gives a discarded value.
  json j = json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    engine::Log::Warning("[Settings.Load] {} does not hold a JSON object; using the default settings", kFileName);
    Mended(clean);
    return s;
  }
  ReadVolume(j, "soundVolume", s.soundVolume, clean);
  ReadVolume(j, "musicVolume", s.musicVolume, clean);
  ReadFlag(j, "muted", s.muted, clean);
  ReadFlag(j, "fullscreen", s.fullscreen, clean);
  return s;
}

Settings Settings::Load(const std::filesystem::path& folder) {
  engine::Storage storage;
  storage.set_dataPath(folder);
  std::error_code ec;
  // With an error code exists does not throw; an error counts as a missing file here.
  if (!std::filesystem::exists(storage.FullPath(kFileName), ec)) return Settings();
  std::optional<std::string> text = storage.ReadText(kFileName);
  if (!text) {
    engine::Log::Warning("[Settings.Load] {} cannot be read; using the default settings",
                         storage.FullPath(kFileName).string());
    return Settings();
  }
  bool clean = true;
  Settings s = FromJson(*text, &clean);
  // If this write fails, Save has logged the error and the mended values are still used.
  if (!clean && s.Save(folder)) engine::Log::Warning("[Settings.Load] {} written again with the settings in use", kFileName);
  return s;
}

bool Settings::Save(const std::filesystem::path& folder) const {
  const std::filesystem::path path = folder / kFileName;
  try {
    engine::Storage::WriteFileAtomic(path, ToJson());
    return true;
  } catch (const std::exception& e) {
    engine::Log::Error("[Settings.Save] {}", e.what());
    return false;
  }
}

float Settings::Step(float volume, int steps) {
  // Rounding to whole tenths first stops repeated steps from drifting: 0.8 moved by 3 is 8 + 3 =
  // 11, clamped to 10, which gives 1.0.
  const float tenths = std::round(volume * 10.0f) + static_cast<float>(steps);
  return std::clamp(tenths, 0.0f, 10.0f) / 10.0f;
}
