/*
 * Asks the player for consent and holds the calling routine until it is given. CoShow builds the
 * dialog through Instantiate, then looks at its accepted flag whenever it is resumed, and destroys
 * the dialog once the flag is set. The button callbacks lead back to the dialog's two click
 * methods, and the accept method does no more than set that flag.
 */
#include "game/dialogs/gdpr_dialog.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/device/device.h"
#include "engine/ui/graphic.h"
#include "game/dialogs/dialog_button.h"

namespace {

constexpr const char* kDialogText =
    "This game shows advertisements. To choose them and to count how they do, our advertising "
    "partners may use an identifier of this device.\n\n"
    "Please read our privacy policy, then tap Accept to play.";

}  // namespace

GdprDialog* GdprDialog::Instantiate(engine::Scene& scene, engine::GameObject* parent) {
  // The template "Ui/GdprDialog": a dimmed screen, a card with a title and the text, and two
  // buttons. Drawn above the game and the black start-up cover.
  using namespace dialog_ui;
  // This order is below the 31000 of the no-connection window, so that window covers the dialog
  // when both are up.
  engine::GameObject* root = CanvasRoot(scene, "GdprDialog", parent, 30000);
  auto* dialog = root->AddComponent<GdprDialog>();
  Panel("Dim", root, {0, 0}, {1, 1}, engine::Color(0, 0, 0, 0.6f));
  engine::GameObject* card = Panel("Card", root, {0.07f, 0.27f}, {0.93f, 0.73f}, engine::Color(0.97f, 0.98f, 1, 1))->gameObject();
  Label("Title", card, {0.06f, 0.84f}, {0.94f, 0.96f}, "Before you play", 64, engine::Color(0.07f, 0.2f, 0.38f, 1), true);
  Label("Text", card, {0.07f, 0.3f}, {0.93f, 0.82f}, kDialogText, 40, engine::Color(0.15f, 0.17f, 0.2f, 1), false);
  // Both buttons span 42% of the card's width, with a 4% gap between 0.48 and 0.52.
  DialogButton* policy = Button("PrivacyPolicyButton", card, {0.06f, 0.06f}, {0.48f, 0.24f}, "Privacy Policy",
                                engine::Color(0.33f, 0.5f, 0.7f, 1));
  DialogButton* accept = Button("AcceptButton", card, {0.52f, 0.06f}, {0.94f, 0.24f}, "Accept",
                                engine::Color(0.13f, 0.66f, 0.36f, 1));
  // The callbacks hold a Ref, so a click after the dialog is gone does nothing.
  policy->onClick = [ref = engine::Ref<GdprDialog>(dialog)] {
    if (ref) ref->OnClickGdprPrivacyPolicy();
  };
  accept->onClick = [ref = engine::Ref<GdprDialog>(dialog)] {
    if (ref) ref->OnClickGdprAccept();
  };
  return dialog;
}

engine::Routine GdprDialog::CoShow(engine::Scene& scene, engine::GameObject* parent) {
  co_await engine::RoutineName{"GdprDialog.CoShow"};
  // The Ref also ends the wait if the dialog is destroyed from elsewhere, for instance with its
  // scene.
  engine::Ref<GdprDialog> dialog(Instantiate(scene, parent));
  while (dialog && !dialog->accepted()) co_yield nullptr;
  if (dialog) scene.Destroy(dialog->gameObject());
}

void GdprDialog::OnClickGdprPrivacyPolicy() {
  engine::Log::Info("OnClickGdprPrivacyPolicy");
  engine::Device* device = engine().Get<engine::Device>();
  if (!device || !device->OpenURL(kPrivacyPolicyUrl))
    engine::Log::Warning("GdprDialog: the privacy policy page could not be opened");
}

void GdprDialog::OnClickGdprAccept() {
  engine::Log::Info("OnClickGdprAccept");
  // The dialog is not destroyed here, inside its own click; CoShow does that when it next resumes.
  accepted_ = true;
}
