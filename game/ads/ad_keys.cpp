/*
 * Reads the advertisement keys from JSON through two separate readers. AdKey takes its settings
 * from the storage's data folder and replaces each bad member by an empty value; SecretConfig
 * reads an asset file and drops the whole record when one member has the wrong type. In both,
 * missing text leaves every key empty.
 */
#include "game/ads/ad_keys.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/storage.h"
#include "game/ads/ads_util.h"

namespace Tessel {

std::unique_ptr<AdKeysBase> AdKeysBase::Instantiate(const engine::Storage& storage) {
  return InstantiateFrom<HcAd::AdKey>(storage);
}

namespace HcAd {

AdKey::AdKey(const engine::Storage& storage) {
  const std::optional<std::string> text = storage.ReadText(kSettingsFile);
  if (text)
    Read(std::string_view(*text));
  else
    Read(std::nullopt);
}

AdKey::AdKey(std::optional<std::string_view> settingsJson) { Read(settingsJson); }

void AdKey::Read(std::optional<std::string_view> settingsJson) {
  if (!settingsJson) return;
  // With exceptions turned off, malformed text gives a discarded value; that is not an object
  // either, so the next check catches both cases.
  const nlohmann::json j = nlohmann::json::parse(settingsJson->begin(), settingsJson->end(), nullptr, false);
  if (!j.is_object()) {
    engine::Log::Error("AdKey: {} is not a JSON object; every key is empty", kSettingsFile);
    return;
  }
  auto get = [&j](const char* name) {
    auto it = j.find(name);
    // A member that is absent or not text gives an empty string, so a maxSdkKey of 5 reads as
    // empty.
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  maxSdkKey_ = get("maxSdkKey");
  interstitial_ = get("maxInterstitialAdUnitId");
  rewarded_ = get("maxRewardedAdUnitId");
  banner_ = get("maxBannerAdUnitId");
  tenjin_ = get("tenjinApiKey");
  auto consent = j.find("dummyNeedsGdprConsent");
  // Only a JSON true turns this on; the text "true" does not.
  dummyConsent_ = consent != j.end() && consent->is_boolean() && consent->get<bool>();
}

}  // namespace HcAd

namespace {

std::optional<std::string> ReadResource(const char* name) {
  std::string folder;
  // A variable that is set but empty counts as unset, and the built-in folder is used.
  if (const char* env = std::getenv("TIDEFIRE_ASSETS"); env && *env)
    folder = env;
  else
    folder = TIDEFIRE_SOURCE_ASSETS;
  std::ifstream in(folder + "/" + name + ".json", std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

SecretConfig SecretConfig::Load() { return Parse(ReadResource("SecretConfig")); }

SecretConfig SecretConfig::Parse(const std::optional<std::string>& text) {
  SecretConfig config;
  if (!text) return config;
  engine::Log::Info("SecretConfig.Load asset found.");
  try {
    const nlohmann::json j = nlohmann::json::parse(*text);
    if (!j.is_object()) return config;
    auto get = [&j](const char* name, std::string& out) {
      auto it = j.find(name);
      // A null member keeps its empty default, while a number makes get throw and ends the whole
      // parse.
      if (it != j.end() && !it->is_null()) out = it->get<std::string>();
    };
    get("maxSdkKey", config.maxSdkKey);
    get("maxInterstitialAdUnitIdAndroid", config.maxInterstitialAdUnitIdAndroid);
    get("maxInterstitialAdUnitIdIos", config.maxInterstitialAdUnitIdIos);
    get("maxRewardedAdUnitIdAndroid", config.maxRewardedAdUnitIdAndroid);
    get("maxRewardedAdUnitIdIos", config.maxRewardedAdUnitIdIos);
    get("maxBannerAdUnitIdAndroid", config.maxBannerAdUnitIdAndroid);
    get("maxBannerAdUnitIdIos", config.maxBannerAdUnitIdIos);
    get("tenjinApiKey", config.tenjinApiKey);
  } catch (const std::exception& e) {
    engine::Log::Error("SecretConfig.Load Error. {} {}", ExceptionTypeName(e), e.what());
    // Returns a new record rather than config, which may already hold the members read before the
    // failure.
    return SecretConfig{};
  }
  return config;
}

}  // namespace Tessel
