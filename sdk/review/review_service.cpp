/*
 * Supplies two review services behind one interface. The desktop one returns operations that are
 * already finished with an error code, while the scripted one keeps its latest request and launch
 * open until the test completes them. Results are written into the shared operation before it is
 * marked done, so a waiting routine finds them in place.
 */
#include "sdk/review/review_service.h"

#include "engine/core/log.h"

namespace sdk {

const char* ToString(ReviewErrorCode code) {
  switch (code) {
    case ReviewErrorCode::NoError: return "NoError";
    case ReviewErrorCode::NoStoreOnDevice: return "NoStoreOnDevice";
    case ReviewErrorCode::ServiceUnavailable: return "ServiceUnavailable";
    case ReviewErrorCode::InvalidRequest: return "InvalidRequest";
    case ReviewErrorCode::InternalError: return "InternalError";
  }
  // Reached only when the value matches none of the enumerators, for example after a cast from an
  // integer.
  return "InternalError";
}

std::shared_ptr<ReviewRequestOperation> DesktopReviewService::RequestReviewFlow() {
  ++requests_;
  engine::Log::Info("DesktopReviewService: review flow requested (no store on this device)");
  auto op = std::make_shared<ReviewRequestOperation>();
  op->error = ReviewErrorCode::NoStoreOnDevice;
  op->MarkDone();
  return op;
}

std::shared_ptr<ReviewLaunchOperation> DesktopReviewService::LaunchReviewFlow(const ReviewInfo&) {
  auto op = std::make_shared<ReviewLaunchOperation>();
  // No request here ever yields flow information, so whatever is passed in cannot have come from
  // this service.
  op->error = ReviewErrorCode::InvalidRequest;
  op->MarkDone();
  return op;
}

std::shared_ptr<ReviewRequestOperation> ScriptedReviewService::RequestReviewFlow() {
  ++requests_;
  // A new request replaces the previous one, which CompleteRequest can then no longer reach.
  request_ = std::make_shared<ReviewRequestOperation>();
  return request_;
}

std::shared_ptr<ReviewLaunchOperation> ScriptedReviewService::LaunchReviewFlow(const ReviewInfo& info) {
  ++launches_;
  lastLaunched_ = info.id;
  launch_ = std::make_shared<ReviewLaunchOperation>();
  return launch_;
}

bool ScriptedReviewService::CompleteRequest(ReviewErrorCode error, ReviewInfo info) {
  // An operation is completed once; a second call returns false and leaves the first result
  // untouched.
  if (!request_ || request_->isDone()) return false;
  request_->error = error;
  request_->info = info;
  request_->MarkDone();
  return true;
}

bool ScriptedReviewService::CompleteLaunch(ReviewErrorCode error) {
  if (!launch_ || launch_->isDone()) return false;
  launch_->error = error;
  launch_->MarkDone();
  return true;
}

}  // namespace sdk
