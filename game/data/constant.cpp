/*
 * Builds the constants once, on first use; C++ makes that initialisation thread-safe.
 */
#include "game/data/constant.h"

const Constant& Constant::Shared() {
  static const Constant instance;
  return instance;
}
