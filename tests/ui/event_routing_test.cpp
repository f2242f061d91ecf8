// Pointer events: who takes a press, the click / drag rules, custom raycasters, the game's input
// manager behind every control and the button's one-frame flags.
#include <string>
#include <vector>

#include "engine/physics/colliders.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "game/input/bd_button.h"
#include "game/input/input_manager.h"
#include "game/input/raycast_util.h"
#include "tests/ui/ui_fixture.h"

namespace ui_test {
namespace {

using engine::TouchPhase;
using engine::Vector2;
using engine::Vector3;

// Records the events it receives, in order.
class Recorder : public engine::ComponentBase<Recorder>,
                 public engine::IPointerDownHandler,
                 public engine::IPointerUpHandler,
                 public engine::IPointerClickHandler,
                 public engine::IPointerEnterHandler,
                 public engine::IPointerExitHandler,
                 public engine::IBeginDragHandler,
                 public engine::IDragHandler,
                 public engine::IEndDragHandler {
 public:
  // Holds every event since the last clear(), oldest first, so one comparison checks both which
  // events came and their order.
  std::vector<std::string> log;
  void OnPointerDown(engine::PointerEventData&) override { log.push_back("down"); }
  void OnPointerUp(engine::PointerEventData&) override { log.push_back("up"); }
  void OnPointerClick(engine::PointerEventData&) override { log.push_back("click"); }
  void OnPointerEnter(engine::PointerEventData&) override { log.push_back("enter"); }
  void OnPointerExit(engine::PointerEventData&) override { log.push_back("exit"); }
  void OnBeginDrag(engine::PointerEventData&) override { log.push_back("begin"); }
  void OnDrag(engine::PointerEventData&) override { log.push_back("drag"); }
  void OnEndDrag(engine::PointerEventData&) override { log.push_back("end"); }
};

using Log = std::vector<std::string>;

// The screen is 1080 × 1920; a button sits near the top at (540, 1560), 200 × 100; the camera
// looks along +z from z = -10 at two crates: A at the origin (screen centre) and B to its right.
class Routing : public UiFixture {
 protected:
  // Builds the whole scene once per test: the button on its canvas, the camera, two crates and the
  // manager that receives presses no control has taken.
  Routing() {
    e().Provide(std::make_shared<engine::PhysicsWorld>());
    canvas_ = MakeCanvas("Canvas");
    buttonImage_ = MakeImage(canvas_, "Button", {0, 600}, {200, 100});
    button_ = buttonImage_->gameObject()->AddComponent<BdButton>();

    engine::GameObject* camObject = scene().CreateGameObject("Main Camera");
    camObject->set_tag("MainCamera");
    camObject->transform()->set_position({0, 0, -10});
    camera_ = camObject->AddComponent<engine::Camera>();

    crateA_ = MakeCrate("CrateA", {0, 0, 0});
    crateB_ = MakeCrate("CrateB", {3, 0, 0});
    input_manager_object_ = scene().CreateGameObject("InputManager");
    manager_ = input_manager_object_->AddComponent<InputManager>();
    // The manager needs the camera to take presses at all; the test that passes null here shows it
    // ignoring them.
    manager_->Initialize(camera_);

    // Its onUpdate runs inside each frame, which lets a test sample flags that are gone again once
    // the frame is over.
    probe_ = scene().CreateGameObject("Probe")->AddComponent<Probe>();
  }

  // The collider reaches 1 unit from p on each axis. Crate A therefore has its front face at z =
  // -1, and crate B spans x from 2 to 4.
  engine::GameObject* MakeCrate(const char* name, Vector3 p) {
    engine::GameObject* go = scene().CreateGameObject(name);
    go->transform()->set_position(p);
    go->AddComponent<engine::BoxCollider>()->set_size({2, 2, 2});
    return go;
  }

  // Drops the depth and gives a touch position aimed at the crate's centre; the ray through it
  // meets the front face first.
  Vector2 ScreenOf(Vector3 world) {
    Vector3 s = camera_->WorldToScreenPoint(world);
    return {s.x, s.y};
  }

  // One frame of the game: events, then the game reads, then the end-of-frame reset.
  void GameFrame() {
    Frame();
    // This is the reset, so a test that checks justDown() or clickObject() from outside calls
    // Frame() alone, looks, and only then makes this call itself.
    manager_->ManualLateUpdate();
  }

  // The canvas centre (540, 960) plus the button's offset (0, 600).
  static constexpr Vector2 kButton{540, 1560};
  // Outside the button and both crates, so a press here hits no control and no collider.
  static constexpr Vector2 kEmpty{100, 300};

  engine::GameObject* canvas_ = nullptr;
  engine::Image* buttonImage_ = nullptr;
  BdButton* button_ = nullptr;
  engine::Camera* camera_ = nullptr;
  engine::GameObject* crateA_ = nullptr;
  engine::GameObject* crateB_ = nullptr;
  engine::GameObject* input_manager_object_ = nullptr;
  InputManager* manager_ = nullptr;
  Probe* probe_ = nullptr;
};

TEST_F(Routing, AControlInFrontTakesThePressAndTheManagerNeverSeesIt) {
  std::vector<bool> clicked, managerDown;
  // Adds one entry per frame, so the position in each vector is the frame number: press, release,
  // and one idle frame.
  probe_->onUpdate = [&] {
    clicked.push_back(button_->justClicked());
    // Either flag counts, so a press or a release that leaked through the button would show.
    managerDown.push_back(manager_->justDown() || manager_->justUp());
  };
  Touch(0, kButton, TouchPhase::Began);
  GameFrame();
  EXPECT_TRUE(button_->pointerDown());
  Touch(0, kButton, TouchPhase::Ended);
  GameFrame();
  GameFrame();
  EXPECT_EQ(clicked, (std::vector<bool>{false, true, false}));  // the click's frame only
  EXPECT_EQ(managerDown, (std::vector<bool>{false, false, false}));
  EXPECT_FALSE(button_->pointerDown());
  EXPECT_FALSE(button_->justClicked());  // cleared at the end of the frame
}

TEST_F(Routing, ButtonFlagsLastOneFrameEach) {
  struct Flags {
    bool clicked, down, up, held;
    // Lets a whole row of flags be compared at once below.
    bool operator==(const Flags&) const = default;
  };
  std::vector<Flags> seen;
  probe_->onUpdate = [&] {
    seen.push_back({button_->justClicked(), button_->justPointerDown(), button_->justPointerUp(), button_->pointerDown()});
  };
  Touch(0, kButton, TouchPhase::Began);
  Frame();
  // No new touch event comes in this frame: the just-pressed flag has to drop while pointerDown()
  // stays set.
  Frame();  // held
  Touch(0, kButton, TouchPhase::Ended);
  Frame();
  Frame();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0], (Flags{false, true, false, true}));
  EXPECT_EQ(seen[1], (Flags{false, false, false, true}));
  // The release frame reports the click and the up together, and the held flag is already false in
  // it.
  EXPECT_EQ(seen[2], (Flags{true, false, true, false}));
  EXPECT_EQ(seen[3], (Flags{false, false, false, false}));
}

TEST_F(Routing, ADisabledButtonStillCoversWhatIsBehindButTakesNothing) {
  Touch(0, kButton, TouchPhase::Began);
  Frame();
  // Switches off the button component but leaves its image as a raycast target, which is why the
  // next press still does not reach the manager.
  button_->SetActive(false);
  EXPECT_FALSE(button_->pointerDown());  // disabling clears the flags
  Touch(0, kButton, TouchPhase::Ended);
  Frame();
  Touch(0, kButton, TouchPhase::Began);
  Frame();
  EXPECT_FALSE(button_->justPointerDown());
  EXPECT_FALSE(manager_->justDown());
  // A graphic that is not a raycast target lets the press through.
  buttonImage_->set_raycastTarget(false);
  // The finger has to lift first, so that the next Began is a new press made under the changed
  // raycast setting.
  Touch(0, kButton, TouchPhase::Ended);
  Frame();
  Touch(0, kButton, TouchPhase::Began);
  Frame();
  EXPECT_TRUE(manager_->justDown());
}

TEST_F(Routing, PressAndReleaseOnTheSameCrateClicksItForOneFrame) {
  // The camera looks straight at the origin, so this is the screen centre, (540, 960).
  Vector2 a = ScreenOf({0, 0, 0});
  Touch(0, a, TouchPhase::Began);
  Frame();
  EXPECT_TRUE(manager_->justDown());
  EXPECT_TRUE(manager_->clickableDown());
  // The pressed object is remembered until the release, where it is compared with the object then
  // under the finger.
  EXPECT_EQ(manager_->downObject(), crateA_);
  EXPECT_NEAR(manager_->hitPoint().z, -1, 1e-3f);  // the crate's front face
  // Ends the press frame, so that justDown() can be seen to be false in the release frame.
  manager_->ManualLateUpdate();
  Touch(0, a, TouchPhase::Ended);
  Frame();
  EXPECT_TRUE(manager_->justUp());
  EXPECT_FALSE(manager_->justDown());
  EXPECT_EQ(manager_->clickObject(), crateA_);
  // The release has used up the pressed object; from here on only clickObject() names the crate,
  // and only until the next reset.
  EXPECT_EQ(manager_->downObject(), nullptr);
  manager_->ManualLateUpdate();
  Frame();
  EXPECT_EQ(manager_->clickObject(), nullptr);
  EXPECT_FALSE(manager_->justUp());
}

TEST_F(Routing, ReleaseOnAnotherObjectIsNoClick) {
  events().pixelDragThreshold = 100000;  // no drag: only the objects differ
  Touch(0, ScreenOf({0, 0, 0}), TouchPhase::Began);
  GameFrame();
  // The finger is now over crate B, but the press still belongs to crate A.
  Touch(0, ScreenOf({3, 0, 0}), TouchPhase::Moved);
  GameFrame();
  Touch(0, ScreenOf({3, 0, 0}), TouchPhase::Ended);
  Frame();
  EXPECT_TRUE(manager_->justUp());
  EXPECT_EQ(manager_->clickObject(), nullptr);
  // The ray runs from (0, 0, -10) towards (3, 0, 0). At z = -1 it has covered 9 of 10 units of
  // depth, so x = 3 × 0.9 = 2.7.
  EXPECT_NEAR(manager_->hitPoint().x, 2.7f, 1e-3f);  // cast again: crate B's front face
}

TEST_F(Routing, APressOnEmptySpaceIsTheManagersOwn) {
  Touch(0, kEmpty, TouchPhase::Began);
  Frame();
  EXPECT_TRUE(manager_->justDown());
  // With no collider under the finger the manager names its own object, so a press on nothing can
  // be told from no press, where downObject() is null.
  EXPECT_EQ(manager_->downObject(), input_manager_object_);
  // Nothing was hit in the world, so the point is the screen position in pixels with z = 0. Code
  // that reads hitPoint() has to check downObject() first to know which kind it has.
  EXPECT_EQ(manager_->hitPoint(), (Vector3{kEmpty.x, kEmpty.y, 0}));
}

TEST_F(Routing, ADragCancelsTheClickAndTracksThePointer) {
  Vector2 a = ScreenOf({0, 0, 0});
  Touch(0, a, TouchPhase::Began);
  GameFrame();
  // 40 pixels are past the drag threshold, so this one move both starts the drag and delivers its
  // first position.
  Touch(0, a + Vector2{40, 0}, TouchPhase::Moved);
  Frame();
  EXPECT_TRUE(manager_->drag());
  // The click is ruled out as soon as the drag starts, not only at the release.
  EXPECT_FALSE(manager_->clickableDown());
  EXPECT_EQ(manager_->dragScreenPosition(), (Vector3{a.x + 40, a.y, 0}));
  manager_->ManualLateUpdate();
  Touch(0, a + Vector2{60, 5}, TouchPhase::Moved);
  Frame();
  // The previous position is the one from the last drag event, 40 pixels to the right, and not the
  // place where the press began.
  EXPECT_EQ(manager_->prevDragScreenPosition(), (Vector3{a.x + 40, a.y, 0}));
  EXPECT_EQ(manager_->dragScreenPosition(), (Vector3{a.x + 60, a.y + 5, 0}));
  manager_->ManualLateUpdate();
  // Press and release now hit the same crate, which would be a click without the drag in between.
  Touch(0, a, TouchPhase::Ended);  // back on the start crate
  Frame();
  EXPECT_TRUE(manager_->justUp());
  EXPECT_FALSE(manager_->drag());
  EXPECT_EQ(manager_->clickObject(), nullptr);
  // The release also updates the drag position, although drag() is already false.
  EXPECT_EQ(manager_->dragScreenPosition(), (Vector3{a.x, a.y, 0}));
}

TEST_F(Routing, EventOrderForTapsDragsAndSlidingOff) {
  auto* rec = buttonImage_->gameObject()->AddComponent<Recorder>();
  Tap(kButton);
  // A touch has no hover: the pointer enters with the press and leaves after the release, so exit
  // comes last.
  EXPECT_EQ(rec->log, (Log{"enter", "down", "up", "click", "exit"}));

  rec->log.clear();
  Touch(0, kButton, TouchPhase::Began);
  Frame();
  Touch(0, kButton + Vector2{5, 0}, TouchPhase::Moved);  // under the threshold: no drag
  Frame();
  Touch(0, kButton + Vector2{30, 0}, TouchPhase::Moved);
  Frame();
  Touch(0, kButton + Vector2{40, 0}, TouchPhase::Ended);
  Frame();
  EXPECT_EQ(rec->log, (Log{"enter", "down", "begin", "drag", "up", "end", "exit"}));  // the release itself moves nothing

  // Sliding off while held exits at once; releasing outside is an up without a click.
  rec->log.clear();
  Touch(0, kButton, TouchPhase::Began);
  Frame();
  // Raised only after the press and before the long move, so the log shows the exit alone, with no
  // begin, drag or end.
  events().pixelDragThreshold = 100000;
  Touch(0, kEmpty, TouchPhase::Moved);
  Frame();
  Touch(0, kEmpty, TouchPhase::Ended);
  Frame();
  // Exit comes before up here because the finger left while held; in a tap it follows the click.
  EXPECT_EQ(rec->log, (Log{"enter", "down", "exit", "up"}));
}

TEST_F(Routing, HigherCanvasesAndLaterSiblingsAreInFront) {
  // The second argument is the sorting order: 10 puts this canvas in front of the first one,
  // whatever the order of creation.
  engine::GameObject* top = MakeCanvas("Top", 10);
  engine::Image* cover = MakeImage(top, "Cover", {0, 600}, {50, 50});
  auto* coverRec = cover->gameObject()->AddComponent<Recorder>();
  // A band 300 wide and 30 high, covering x 390–690 and y 1545–1575. It sticks out on both sides
  // of the cover, which ends at x = 565.
  engine::Image* sibling = MakeImage(canvas_, "Sibling", {0, 600}, {300, 30});
  auto* siblingRec = sibling->gameObject()->AddComponent<Recorder>();

  Tap(kButton);  // under all three: the higher canvas wins
  EXPECT_EQ(coverRec->log, (Log{"enter", "down", "up", "click", "exit"}));
  EXPECT_TRUE(siblingRec->log.empty());

  Tap(kButton + Vector2{100, 0});  // beside the cover: the later sibling is over the button
  // Five entries are one complete tap: enter, down, up, click, exit.
  EXPECT_EQ(siblingRec->log.size(), 5u);
  EXPECT_FALSE(button_->pointerDown());

  // A lower canvas sits behind the first one but still before the world.
  engine::GameObject* low = MakeCanvas("Low", -5);
  // Fills the whole screen, so it lies under every point that the canvases above leave free.
  auto* lowRec = MakeImage(low, "Low", {0, 0}, {1080, 1920})->gameObject()->AddComponent<Recorder>();
  // y = 1600 is above the cover (up to 1585) and the sibling (up to 1575) but still on the button
  // (up to 1610), so the button is what hides the low canvas here.
  Tap(kButton + Vector2{0, 40});
  EXPECT_TRUE(lowRec->log.empty());
  Tap(kEmpty);
  // Nothing else is at this point, so the low canvas gets the full tap. The manager stays behind
  // it even though the canvas has a negative order.
  EXPECT_EQ(lowRec->log.size(), 5u);
  EXPECT_FALSE(manager_->justDown());
}

TEST_F(Routing, APressWatcherSeesEveryPressAndBlocksNothing) {
  std::vector<Vector2> presses;
  auto* watcher = scene().CreateGameObject("Watcher")->AddComponent<engine::PressWatchRaycaster>();
  // Notes the position of each press and nothing else, so a release or a second delivery of the
  // same press would make the list longer.
  watcher->onPress = [&](const engine::PointerEventData& p) { presses.push_back(p.position); };
  std::vector<bool> clicks;
  probe_->onUpdate = [&] { clicks.push_back(button_->justClicked()); };
  Tap(kButton);
  Touch(0, kEmpty, TouchPhase::Began);
  Frame();
  EXPECT_TRUE(manager_->justDown());
  EXPECT_EQ(presses, (std::vector<Vector2>{kButton, kEmpty}));
  // Three frames ran: press and release of the tap, then the press on empty space. The button's
  // click is unchanged by the watcher.
  EXPECT_EQ(clicks, (std::vector<bool>{false, true, false}));
}

TEST_F(Routing, WithoutACameraTheManagerTakesNothing) {
  // Replaces the camera given in the fixture. The same press on empty space is taken by the
  // manager when it has one.
  manager_->Initialize(nullptr);
  Touch(0, kEmpty, TouchPhase::Began);
  Frame();
  EXPECT_FALSE(manager_->justDown());
  EXPECT_EQ(manager_->downObject(), nullptr);
}

TEST_F(Routing, PinchKeepsItsStartingDistanceUntilAFingerLifts) {
  struct Step {
    // prev is the distance at which the pinch began, not that of the frame before, so now / prev
    // is the zoom since the start.
    float prev, now;
    bool pinch;
  };
  std::vector<Step> steps;
  probe_->onUpdate = [&] {
    // Refreshes the pinch values from the current touches; the sample must be taken after it, or
    // it would show the frame before.
    manager_->UpdateEvent();
    steps.push_back({manager_->prevPinchDistance(), manager_->pinchDistance(), manager_->pinch()});
  };
  Touch(0, {400, 800}, TouchPhase::Began);
  Touch(1, {600, 800}, TouchPhase::Began);
  Frame();
  // Both fingers move 50 pixels outwards: the distance grows from 200 to 300 while prev stays at
  // 200.
  Touch(0, {350, 800}, TouchPhase::Moved);
  Touch(1, {650, 800}, TouchPhase::Moved);
  Frame();
  Touch(1, {650, 800}, TouchPhase::Ended);
  Frame();
  Frame();  // one finger left
  // Finger 0 never lifted and still rests at (350, 800), so the new finger is 150 away on both
  // axes: about 212, with nothing left of the old 200.
  Touch(1, {500, 950}, TouchPhase::Began);
  Frame();  // a new pinch from its own distance: 150 up, 150 across
  ASSERT_EQ(steps.size(), 5u);
  EXPECT_FLOAT_EQ(steps[0].prev, 200);
  EXPECT_FLOAT_EQ(steps[0].now, 200);
  EXPECT_TRUE(steps[0].pinch);
  EXPECT_FLOAT_EQ(steps[1].prev, 200);
  EXPECT_FLOAT_EQ(steps[1].now, 300);
  EXPECT_FALSE(steps[3].pinch);
  EXPECT_TRUE(steps[4].pinch);
  EXPECT_NEAR(steps[4].prev, std::sqrt(150.0f * 150.0f * 2), 1e-3f);
}

TEST(RaycastUtilTest, MeetsThePlane) {
  struct Case {
    Vector3 origin, direction, planePosition, planeUp, expected;
  };
  const Case cases[] = {
      {{0, 10, 0}, {0, -1, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, 0}},
      {{1, 5, -2}, {0, -1, 1}, {0, 1, 0}, {0, 1, 0}, {1, 1, 2}},
      {{0, 0, 0}, {1, 0, 0}, {4, 7, 7}, {-1, 0, 0}, {4, 0, 0}},  // the normal's sign does not matter
  };
  for (const Case& c : cases) {
    // The direction need not have unit length. In the second case y has to fall from 5 to 1, which
    // takes 4 steps of (0, -1, 1) and leads from (1, 5, -2) to (1, 1, 2).
    Vector3 p = RaycastUtil::Plane(c.origin, c.direction, c.planePosition, c.planeUp);
    EXPECT_NEAR((p - c.expected).magnitude(), 0, 1e-5f);
  }
}

}  // namespace
}  // namespace ui_test
