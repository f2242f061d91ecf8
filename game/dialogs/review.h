#pragma once
// The in-app store review prompt, asked for once the player has cleared ten levels.
//
// CoReview runs the platform's review flow (Android: request a flow, then launch it; iOS: nothing
// to wait for) on a routine runner beside the caller and waits while it runs. On any other platform
// it logs its line and ends at once. Review-service errors are logged by their code name; the
// routine then ends normally.
#include "engine/core/routine.h"

namespace engine {
class Component;
class Device;
}  // namespace engine
namespace sdk {
class ReviewService;
}

class Review {
 public:
  // `host` runs the platform flow on its engine's routine runner (default: the game manager);
  // `service` and `device` default to the host engine's services (desktop review service when none).
  Review() = default;
  Review(engine::Component* host, sdk::ReviewService* service, engine::Device* device)
      : host_(host), service_(service), device_(device) {}

  engine::Routine CoReview();
  engine::Routine CoReviewAndroid();
  engine::Routine CoReviewIos();
  bool waiting() const { return _wait; }

 private:
  engine::Component* Host() const;
  sdk::ReviewService& Service();
  engine::Component* host_ = nullptr;
  sdk::ReviewService* service_ = nullptr;
  engine::Device* device_ = nullptr;
  bool _wait = false;
};
