#pragma once
// Common base of the three block kinds of a level (plain, destructible, explosive).
#include "engine/core/component.h"

class BlockBase : public engine::Component {
 public:
  BlockBase() = default;
  BlockBase(const BlockBase&) = default;
};
