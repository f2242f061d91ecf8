#include "game/flow/ui_manager.h"

#include "engine/core/ref_remap.h"

void UiManager::Initialize() {
  if (black) black->SetActive(true);
  if (gdprRoot) gdprRoot->SetActive(true);
}

void UiManager::RemapRefs(engine::RefRemap& remap) {
  remap(black);
  remap(gdprRoot);
}
