#include "game/analytics/firebase_manager.h"

engine::Routine FirebaseManager::CoLoad() {
  co_yield nullptr;
  loaded_ = true;
}
