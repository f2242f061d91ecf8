#pragma once
// Advertising: SDK readiness and the consent state as start-up sees them.
// (Start-up stand-in: the SDK wrapper in use reports its state through ReportSdkState; the
// interstitial, rewarded and banner machinery comes with the advertising work.)
#include "engine/core/component.h"

class Data;

enum class GdprConsent { Needed, NotNeeded, Undecided };

class AdManager : public engine::ComponentBase<AdManager> {
 public:
  // Starts initialising the advertising SDK. The desktop build has no SDK: it reports ready with
  // no consent needed at once.
  void Initialize(Data& data);
  bool SdkReady() const { return _sdkReady; }
  GdprConsent NeedsGdprConsent() const { return _consent; }
  void StartAd(bool loadExponentialSteps);
  void StartBanner();

  // What the SDK wrapper reports; the desktop wrapper calls this from Initialize.
  void ReportSdkState(bool ready, GdprConsent consent) {
    _sdkReady = ready;
    _consent = consent;
  }
  // When false, Initialize leaves the SDK state to whoever reports it (tests script it this way).
  void set_reportReadyOnInitialize(bool on) { _reportReadyOnInitialize = on; }
  bool adsStarted() const { return _adsStarted; }
  bool bannerStarted() const { return _bannerStarted; }

 private:
  Data* _data = nullptr;
  bool _sdkReady = false;
  GdprConsent _consent = GdprConsent::Undecided;
  bool _reportReadyOnInitialize = true;
  bool _adsStarted = false;
  bool _bannerStarted = false;
};
