#pragma once
// The advertisement key set: the mediation SDK key, three advertisement unit identifiers and the
// attribution key. The values are per-build settings and never live in code: the build's provider,
// AdKey, reads them from the settings file "ad_keys.json" in the data folder (see docs/ads.md).
// With no file every key is empty and the advertisement manager runs the dummy wrapper.
//
// No key value is ever written to the log.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "engine/core/log.h"

namespace engine {
class Storage;
}

namespace Tessel {

class AdKeysBase {
 public:
  virtual ~AdKeysBase() = default;
  virtual std::string MaxSdkKey() const { return {}; }
  virtual std::string MaxInterstitialAdUnitId() const { return {}; }
  virtual std::string MaxRewardedAdUnitId() const { return {}; }
  virtual std::string MaxBannerAdUnitId() const { return {}; }
  virtual std::string TenjinApiKey() const { return {}; }
  // Desktop development setting, not a key: the consent answer the dummy wrapper gives (false
  // unless the settings file asks for the consent dialog to be exercised).
  virtual bool DummyNeedsGdprConsent() const { return false; }

  // The build's key provider, reading its settings from `storage`: the first provider of this
  // build's list (one per build), or the empty base when the list has none.
  static std::unique_ptr<AdKeysBase> Instantiate(const engine::Storage& storage);

  // The choice rule over an explicit list of providers, in declaration order; the chosen one is
  // made from `storage`.
  template <class... Providers>
  static std::unique_ptr<AdKeysBase> InstantiateFrom(const engine::Storage& storage);
};

namespace HcAd {

// The build's key provider.
class AdKey final : public AdKeysBase {
 public:
  // Reads "ad_keys.json" from the data folder of `storage`.
  explicit AdKey(const engine::Storage& storage);
  // Reads the given settings text (JSON); missing or malformed members read as empty.
  explicit AdKey(std::optional<std::string_view> settingsJson);

  static constexpr const char* kSettingsFile = "ad_keys.json";

  std::string MaxSdkKey() const override { return maxSdkKey_; }
  std::string MaxInterstitialAdUnitId() const override { return interstitial_; }
  std::string MaxRewardedAdUnitId() const override { return rewarded_; }
  std::string MaxBannerAdUnitId() const override { return banner_; }
  std::string TenjinApiKey() const override { return tenjin_; }
  bool DummyNeedsGdprConsent() const override { return dummyConsent_; }

 private:
  void Read(std::optional<std::string_view> settingsJson);
  std::string maxSdkKey_, interstitial_, rewarded_, banner_, tenjin_;
  bool dummyConsent_ = false;
};

}  // namespace HcAd

// The library-level key record, read from the text resource "SecretConfig" (the file
// "SecretConfig.json" in the asset folder).
class SecretConfig {
 public:
  std::string maxSdkKey;
  std::string maxInterstitialAdUnitIdAndroid;
  std::string maxInterstitialAdUnitIdIos;
  std::string maxRewardedAdUnitIdAndroid;
  std::string maxRewardedAdUnitIdIos;
  std::string maxBannerAdUnitIdAndroid;
  std::string maxBannerAdUnitIdIos;
  std::string tenjinApiKey;

  static SecretConfig Load();
  // The same from the resource's text (none: the resource is missing).
  static SecretConfig Parse(const std::optional<std::string>& text);
};

namespace HcAd::Secret {

// The older manager's key provider: every key empty.
class SecretConfig {
 public:
  virtual ~SecretConfig() = default;
  virtual std::string maxSdkKey() const { return {}; }
  virtual std::string maxInterstitialAdUnitId() const { return {}; }
  virtual std::string maxRewardedAdUnitId() const { return {}; }
  virtual std::string maxBannerAdUnitId() const { return {}; }
  virtual std::string tenjinApiKey() const { return {}; }
};

}  // namespace HcAd::Secret

template <class... Providers>
std::unique_ptr<AdKeysBase> AdKeysBase::InstantiateFrom([[maybe_unused]] const engine::Storage& storage) {
  const auto started = std::chrono::steady_clock::now();
  std::unique_ptr<AdKeysBase> keys;
  if constexpr (sizeof...(Providers) == 0) {
    engine::Log::Error("Can't Find derivative class of AdKeyBase.");
    keys = std::make_unique<AdKeysBase>();
  } else {
    using First = std::tuple_element_t<0, std::tuple<Providers...>>;
    static_assert(std::is_base_of_v<AdKeysBase, First> && !std::is_same_v<AdKeysBase, First>);
    keys = std::make_unique<First>(storage);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  engine::Log::Info("AdKeysBase.Instantiate() : {:.6f}", seconds);
  return keys;
}

}  // namespace Tessel
