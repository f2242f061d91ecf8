// The in-game advertising billboard: blank until the service starts, then rotating creatives.
#include "engine/render/renderer.h"
#include "sdk/ingame_ads/in_game_ad_placement.h"
#include "sdk/ingame_ads/in_game_ads.h"
#include "tests/ads/ad_fixture.h"

namespace adtest {
namespace {

// Checks that a billboard has its renderers but no creative while frames pass before the service
// starts, and that it then shows creative 0 on the next frame. A second Start does not count
// again.
TEST_F(AdFixture, BillboardShowsCreativesOnlyOnceTheServiceStarted) {
  auto service = std::make_shared<sdk::DesktopInGameAds>();
  eng->Provide<sdk::InGameAds>(service);
  auto* placement = eng->scene().CreateGameObject("Placement")->AddComponent<sdk::InGameAdPlacement>();
  Frames(3, 1.0f);
  EXPECT_EQ(placement->creative(), -1) << "blank before the start";
  EXPECT_EQ(placement->gameObject()->GetComponentsInChildren<engine::MeshRenderer>().size(), 4u);
  service->Start();
  service->Start();
  EXPECT_EQ(service->startCalls(), 1) << "started once";
  Frames(1, 0.25f);
  EXPECT_EQ(placement->creative(), 0);
  // Twenty frames of 0.25 s make 5 s since the start and still show creative 0; the twenty-first
  // frame moves on to creative 1.
  Frames(19, 0.25f);
  EXPECT_EQ(placement->creative(), 0);
  Frames(1, 0.25f);
  EXPECT_EQ(placement->creative(), 1) << "a new creative every 5 s";
}

}  // namespace
}  // namespace adtest
