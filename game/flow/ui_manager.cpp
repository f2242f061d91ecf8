/*
 * Switches on each start-up overlay that is set, skipping absent ones.
 */
#include "game/flow/ui_manager.h"


void UiManager::Initialize() {
  if (black) black->SetActive(true);
  if (gdprRoot) gdprRoot->SetActive(true);
}

