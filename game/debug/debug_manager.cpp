/*
 * Gives a development build two ways to steer a run: menu entries carrying click callbacks, and
 * keys polled by UpdateEvent. Both mostly just change the shared Data, raising level flags or
 * moving the level index, and leave the game's own flow to react. Initialize rebuilds the entries
 * from the current Data and needs the development flag set beforehand, since it hides the menu
 * without it.
 */
#include "game/debug/debug_manager.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/platform/input_state.h"
#include "game/ads/ad_manager.h"
#include "game/combat/player_manager.h"
#include "game/data/data.h"
#include "game/flow/game_manager.h"
#include "game/flow/main_manager.h"
#include "game/level/level_asset_manager.h"
#include "game/ui/game_ui_manager.h"

// Going past either end lands on the opposite end, whatever the overshoot: with maxLevel 10, index
// 9 plus 1 becomes 0, and index 0 minus 1 becomes 9. The retry flag asks for the current level to
// be ended.
void DebugManager::JumpLevel(Data& data, int step, int maxLevel) {
  UserData& u = data.user;
  u.level += step;
  u.totalClearLevel += step;
  if (u.level >= maxLevel) u.level = 0;
  if (u.level < 0) u.level = std::max(0, maxLevel - 1);
  data.game.level.retry = true;
}

// JumpLevel is static and cannot touch this label, so a new index shows only at the next Refresh.
void DebugManager::Refresh(Data& data) { toggleLabel_ = fmt::format("Lv:{}", data.user.level); }

void DebugManager::Initialize(Data& data) {
  if (!developmentBuild) SetActive(false);
  // Lets Initialize run again without doubling the entries.
  entries_.clear();
  // The callbacks keep this pointer, so the Data must outlive the entries.
  Data* d = &data;
  auto maxLevel = [] {
    GameManager* gm = GameManager::instance();
    // Looked up at each click, not when the menu is built. The fallback of 1 sends every jump to
    // index 0.
    return gm && gm->levelAsset() ? gm->levelAsset()->GetMaxLevel() : 1;
  };
  entries_.push_back({"テスト\n" + data.user.test0, [this, d] {
                        const auto& list = UserData::test0List;
                        auto it = std::find(list.begin(), list.end(), d->user.test0);
                        // An unknown or empty group starts the list at 0; after the last of the
                        // four, (3 + 1) % 4 leads back to 0.
                        size_t next = it == list.end() ? 0 : (static_cast<size_t>(it - list.begin()) + 1) % list.size();
                        d->user.test0 = list[next];
                        d->user.Save();
                        if (auto* main = engine().scene().FindObjectOfType<MainManager>()) main->Initialize();
                      }});
  entries_.push_back({"次レベル", [d, maxLevel] { JumpLevel(*d, 1, maxLevel()); }});
  entries_.push_back({"前レベル", [d, maxLevel] { JumpLevel(*d, -1, maxLevel()); }});
  entries_.push_back({"敵アニメ", [d] {
                        if (GameManager* gm = GameManager::instance(); gm && gm->player()) gm->player()->FailLevel(*d);
                      }});
  entries_.push_back({std::string("バナー") + (data.game.ad.debugHideBanner ? "非表示" : "表示"), [d] {
                        // Flipped first, so the branch below acts on the new state; the flag
                        // changes even when there is no ad manager to tell.
                        d->game.ad.debugHideBanner = !d->game.ad.debugHideBanner;
                        if (GameManager* gm = GameManager::instance(); gm && gm->ad()) {
                          if (d->game.ad.debugHideBanner)
                            gm->ad()->HideBanner();
                          else
                            gm->ad()->StartBanner();
                        }
                      }});
  entries_.push_back({std::string("インステ\n") + (data.game.ad.debugHideInterstitial ? "非表示" : "表示"), [this, d] {
                        d->game.ad.debugHideInterstitial = !d->game.ad.debugHideInterstitial;
                        // 5 is this entry's own place in the list, counted from 0; an entry added
                        // or removed above it must move this index as well.
                        entries_[5].label =
                            std::string("インステ\n") + (d->game.ad.debugHideInterstitial ? "非表示" : "表示");
                      }});
  entries_.push_back({std::string("振動ボタン") + (data.game.debugHideVibrationButton ? "表示" : "非表示"), [d] {
                        d->game.debugHideVibrationButton = !d->game.debugHideVibrationButton;
                        GameManager* gm = GameManager::instance();
                        // The flag is kept even when no button is active; only the visible change
                        // is skipped.
                        if (VibrationButton* v = gm && gm->ui() ? gm->ui()->activeVibrationButton() : nullptr)
                          v->gameObject()->SetActive(!d->game.debugHideVibrationButton);
                      }});
  entries_.push_back({"閉じる", [this] { SetActive(false); }});
}

void DebugManager::UpdateEvent(Data& data, LevelAssetManager& levelAsset) {
  if (!developmentBuild) return;
  const engine::InputState* keys = engine().Get<engine::InputState>();
  if (!keys) return;
  LevelData& level = data.game.level;
  if (keys->GetKeyDown("r")) level.retry = true;
  if (keys->GetKeyDown("e")) level.cleared = true;
  if (keys->GetKeyDown("w")) level.failed = true;
  if (keys->GetKeyDown("f")) JumpLevel(data, 1, levelAsset.GetMaxLevel());
  if (keys->GetKeyDown("d")) JumpLevel(data, -1, levelAsset.GetMaxLevel());
}
