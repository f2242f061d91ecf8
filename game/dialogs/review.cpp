/*
 * Runs the store review flow for the platform and holds the caller until it is over. CoReview
 * picks the platform routine, starts it on the host's runner and then waits on the shared _wait
 * flag, which CoReviewAndroid raises at its start and lowers when it finishes. Host and Service
 * find the objects that were not passed to the constructor.
 */
#include "game/dialogs/review.h"

#include <memory>
#include <stdexcept>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/device/device.h"
#include "game/flow/game_manager.h"
#include "sdk/review/review_service.h"

engine::Component* Review::Host() const {
  // A host without a game object counts as none, since it could not run a routine.
  engine::Component* host = host_ ? host_ : GameManager::instance();
  return host && host->gameObject() ? host : nullptr;
}

sdk::ReviewService& Review::Service() {
  if (service_) return *service_;
  engine::Component* host = Host();
  if (!host) throw std::logic_error("Review: no review service given and no host to find one");
  engine::Engine& e = host->engine();
  // A service registered earlier is kept; the desktop one is added only when the engine has none.
  if (!e.Get<sdk::ReviewService>()) e.Provide<sdk::ReviewService>(std::make_shared<sdk::DesktopReviewService>());
  // Just a plain pointer is kept, so the service has to stay registered while this object uses it.
  service_ = e.Get<sdk::ReviewService>();
  return *service_;
}

engine::Routine Review::CoReview() {
  co_await engine::RoutineName{"Review.CoReview"};
  engine::Log::Info("[ReviewManager.CoReview]");
  engine::Component* host = Host();
  engine::Device* device = device_;
  if (!device && host) device = host->engine().Get<engine::Device>();
  // With no device the platform counts as desktop, so no flow starts.
  const engine::RuntimePlatform platform = device ? device->platform() : engine::RuntimePlatform::LinuxPlayer;
  if (platform == engine::RuntimePlatform::IPhonePlayer || platform == engine::RuntimePlatform::Android) {
    engine::Routine flow = platform == engine::RuntimePlatform::Android ? CoReviewAndroid() : CoReviewIos();
    if (host) {
      host->StartCoroutine(flow);
    } else {
      engine::Log::Warning("[ReviewManager.CoReview] no routine runner; the review flow is skipped");
    }
  }
  while (_wait) co_yield nullptr;
}

engine::Routine Review::CoReviewAndroid() {
  co_await engine::RoutineName{"Review.CoReviewAndroid"};
  _wait = true;
  sdk::ReviewService& service = Service();
  std::shared_ptr<sdk::ReviewRequestOperation> request = service.RequestReviewFlow();
  co_yield request;
  if (request->error != sdk::ReviewErrorCode::NoError) {
    engine::Log::Error(sdk::ToString(request->error));
    // Lowering the flag on this early exit is what releases CoReview.
    _wait = false;
    co_return;
  }
  // The info from the request is passed on only after the error check.
  std::shared_ptr<sdk::ReviewLaunchOperation> launch = service.LaunchReviewFlow(request->info);
  co_yield launch;
  if (launch->error != sdk::ReviewErrorCode::NoError) engine::Log::Error(sdk::ToString(launch->error));
  _wait = false;
}

engine::Routine Review::CoReviewIos() {
  co_await engine::RoutineName{"Review.CoReviewIos"};
  co_return;
}
