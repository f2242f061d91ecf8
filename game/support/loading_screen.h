#pragma once
// The start-up loading screen: a component on the start-up black cover, so it is shown and hidden
// exactly where the cover is. While shown, its gauge (a LoadingLogo) counts the start-up stages
// that have passed (the screen's own showing is the first) and the calm music loop plays; when the
// cover goes, the play loop crossfades in.
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fresh_on_copy.h"
#include "engine/core/object.h"

namespace Tessel {

class LoadingLogo;
class SoundManager;

class LoadingScreen : public engine::ComponentBase<LoadingScreen> {
 public:
  engine::Ref<LoadingLogo> logo;
  engine::Ref<SoundManager> sound;
  // Tests of the later stages, in order; each counts as one step of the gauge once it holds.
  engine::FreshOnCopy<std::vector<std::function<bool()>>> stages;

  int stagesPassed() const { return passed_; }

  void OnEnable() override;
  void Update() override;
  void OnDisable() override;

 private:
  void CountStages();
  int passed_ = 0;
  bool shown_ = false;
};

}  // namespace Tessel
