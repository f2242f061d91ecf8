#pragma once
// In-app store review: request a review flow (yielding the flow's information or an error code),
// then launch it with that information (yielding success or an error code). Both are asynchronous
// operations a routine can wait on.
#include <memory>
#include <string>

#include "engine/core/waits.h"

namespace sdk {

enum class ReviewErrorCode {
  NoError = 0,
  NoStoreOnDevice = 1,     // no store application to review with
  ServiceUnavailable = 2,  // the store could not be reached
  InvalidRequest = 3,      // the flow information was not obtained from this service
  InternalError = 4,
};
const char* ToString(ReviewErrorCode code);

// What a review flow needs to be launched; opaque to the game.
struct ReviewInfo {
  long id = 0;
};

class ReviewRequestOperation final : public engine::AsyncOperation {
 public:
  ReviewErrorCode error = ReviewErrorCode::NoError;
  ReviewInfo info;
};

class ReviewLaunchOperation final : public engine::AsyncOperation {
 public:
  ReviewErrorCode error = ReviewErrorCode::NoError;
};

class ReviewService {
 public:
  virtual ~ReviewService() = default;
  virtual std::shared_ptr<ReviewRequestOperation> RequestReviewFlow() = 0;
  virtual std::shared_ptr<ReviewLaunchOperation> LaunchReviewFlow(const ReviewInfo& info) = 0;
};

// Desktop: there is no store; a request completes at once with NoStoreOnDevice, and the request is
// logged so that a run shows when the game asked for a review.
class DesktopReviewService final : public ReviewService {
 public:
  std::shared_ptr<ReviewRequestOperation> RequestReviewFlow() override;
  std::shared_ptr<ReviewLaunchOperation> LaunchReviewFlow(const ReviewInfo& info) override;
  int requestCount() const { return requests_; }

 private:
  int requests_ = 0;
};

// Tests: operations stay pending until the test completes them with the result it chooses.
class ScriptedReviewService final : public ReviewService {
 public:
  std::shared_ptr<ReviewRequestOperation> RequestReviewFlow() override;
  std::shared_ptr<ReviewLaunchOperation> LaunchReviewFlow(const ReviewInfo& info) override;

  // Completes the last request / launch (false when there is none pending).
  bool CompleteRequest(ReviewErrorCode error, ReviewInfo info = {7});
  bool CompleteLaunch(ReviewErrorCode error);
  int requestCount() const { return requests_; }
  int launchCount() const { return launches_; }
  long lastLaunchedInfo() const { return lastLaunched_; }

 private:
  std::shared_ptr<ReviewRequestOperation> request_;
  std::shared_ptr<ReviewLaunchOperation> launch_;
  int requests_ = 0;
  int launches_ = 0;
  long lastLaunched_ = 0;
};

}  // namespace sdk
