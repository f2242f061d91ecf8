#include "game/ads/ad_manager.h"

#include "engine/core/log.h"

void AdManager::Initialize(Data& data) {
  _data = &data;
  if (_reportReadyOnInitialize) ReportSdkState(true, GdprConsent::NotNeeded);
}

void AdManager::StartAd(bool loadExponentialSteps) {
  (void)loadExponentialSteps;
  _adsStarted = true;
}

void AdManager::StartBanner() { _bannerStarted = true; }
