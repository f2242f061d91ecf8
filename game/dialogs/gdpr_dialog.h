#pragma once
// The privacy consent dialog shown at a first start where the advertisement SDK says consent is
// required: a text, a button that opens the privacy policy in the system browser, and an accept
// button. CoShow ends only once the player has accepted.
//
// The privacy-policy address is a build setting: the compile definition
// TIDEFIRE_PRIVACY_POLICY_URL (see docs/ads.md).
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"

#ifndef TIDEFIRE_PRIVACY_POLICY_URL
#define TIDEFIRE_PRIVACY_POLICY_URL "https://example.com/tidefire/privacy"
#endif

class GdprDialog : public engine::ComponentBase<GdprDialog> {
 public:
  static constexpr const char* kTemplatePath = "Ui/GdprDialog";
  static constexpr const char* kPrivacyPolicyUrl = TIDEFIRE_PRIVACY_POLICY_URL;

  // Places a dialog made from the template "Ui/GdprDialog" in `scene`, under `parent` when given
  // (keeping the template's local placement), and ends once the player accepts; the dialog is then
  // removed.
  static engine::Routine CoShow(engine::Scene& scene, engine::GameObject* parent);
  // Makes one dialog from the template in `scene`, under `parent` when given.
  static GdprDialog* Instantiate(engine::Scene& scene, engine::GameObject* parent);

  void OnClickGdprPrivacyPolicy();
  void OnClickGdprAccept();
  // The accept button's action.
  void Accept() { OnClickGdprAccept(); }
  bool accepted() const { return accepted_; }

 private:
  bool accepted_ = false;
};
