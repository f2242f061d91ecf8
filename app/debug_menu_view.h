#pragma once
// The development menu on screen: a toggle button showing the level index and a column of the
// menu's entries. Built only in a development build.
#include "engine/core/engine.h"

class DebugManager;

namespace app {

void BuildDebugMenuView(engine::Scene& scene, DebugManager& debug);

}  // namespace app
