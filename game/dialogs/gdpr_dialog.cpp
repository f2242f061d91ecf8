#include "game/dialogs/gdpr_dialog.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"

engine::Routine GdprDialog::CoShow(engine::GameObject* parent) {
  engine::Scene& scene = engine::Engine::Current().scene();
  engine::GameObject* go = scene.CreateGameObject("GdprDialog", parent ? parent->transform() : nullptr);
  engine::Ref<GdprDialog> dialog(go->AddComponent<GdprDialog>());
  while (dialog && !dialog->accepted()) co_yield nullptr;
  if (dialog) scene.Destroy(dialog->gameObject());
}
