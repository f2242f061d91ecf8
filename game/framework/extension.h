#pragma once
// Helpers of the prototyping framework.
#include "engine/ui/event_system.h"

namespace Corvalen::Draftwell {

struct Extension {
  // The pointer event data carried by an event, or `none` (an empty record the caller owns) when the
  // event came without a pointer.
  static engine::PointerEventData& ToPointer(engine::PointerEventData* eventData, engine::PointerEventData& none) {
    return eventData ? *eventData : none;
  }
};

}  // namespace Corvalen::Draftwell
