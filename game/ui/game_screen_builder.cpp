/*
 * Builds the game's user interface and the drone prop in code: each helper makes a scene object,
 * adds its components, places it and hands raw pointers on. BuildGameScreens is the main path. It
 * prepares the shared sprites, fills one Links structure with the two layouts, banners and gun
 * list, passes that to the UI manager, then builds the two reward windows and passes them to the
 * effect manager. Components receive their parts through Setup, called once those parts exist.
 * Creation order matters throughout, since later siblings draw over earlier ones and one step
 * finds a child by its index.
 */
#include "game/ui/game_screen_builder.h"

#include <cmath>

#include "engine/animation/animation_clip.h"
#include "engine/animation/animator.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/render_world.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/effects/button_press_animation.h"
#include "game/input/bd_button.h"
#include "game/level/level_progress.h"
#include "game/ui/click_button.h"
#include "game/ui/cursor.h"
#include "game/ui/drone_body.h"
#include "game/ui/effect_manager.h"
#include "game/ui/game_ui_manager.h"
#include "game/ui/gun_list.h"
#include "game/ui/gun_list_button.h"
#include "game/ui/new_weapon.h"
#include "game/ui/reward2.h"
#include "game/ui/reward_over_ray.h"
#include "game/ui/save_notice.h"
#include "game/ui/tutorial_hand.h"
#include "game/ui/ui_sprites.h"
#include "game/ui/vibration_button.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using engine::Vector3;
using SpriteRef = std::shared_ptr<engine::Sprite>;

// Palette of the screens.
const Color kInk(0.13f, 0.12f, 0.27f, 1);
const Color kBlue(0.22f, 0.56f, 0.98f, 1);
const Color kOrange(1.0f, 0.6f, 0.16f, 1);
const Color kGreen(0.25f, 0.8f, 0.42f, 1);
const Color kPurple(0.58f, 0.36f, 0.95f, 1);
const Color kRed(0.93f, 0.27f, 0.3f, 1);
const Color kShadow(0, 0, 0, 0.28f);

// Sprites made once in BuildGameScreens and shared by the builders below. It is initialised by
// position, so the order of the members must match the list given there. The Kit itself lives only
// as long as that call; images take the shared sprite pointers, so no component may keep a
// reference to the Kit.
struct Kit {
  engine::Scene& scene;
  SpriteRef disc, pill, plate, ring, shine;
};

// A null parent puts the object at the top level of the scene. The order of calls under one parent
// becomes the order of its children, which decides what is drawn on top.
GameObject* Child(engine::Scene& scene, const char* name, GameObject* parent) {
  return scene.CreateGameObject(name, parent ? parent->transform() : nullptr);
}

// Both anchors go to the same point, so the rectangle keeps a fixed size and `pos` counts from
// that point of the parent. With anchor {0.5, 1} and pos {0, -250} it sits 250 units below the
// middle of the top edge. An existing RectTransform is reused, and its pivot is left as it was.
engine::RectTransform* Place(GameObject* go, Vector2 anchor, Vector2 pos, Vector2 size) {
  auto* rt = go->GetComponent<engine::RectTransform>();
  if (!rt) rt = go->AddComponent<engine::RectTransform>();
  rt->set_anchorMin(anchor);
  rt->set_anchorMax(anchor);
  rt->set_sizeDelta(size);
  rt->set_anchoredPosition(pos);
  return rt;
}

// The anchors lie on opposite corners and the size difference is zero, so the rectangle equals the
// parent's and follows it when the parent changes size.
engine::RectTransform* Stretch(GameObject* go) {
  auto* rt = go->GetComponent<engine::RectTransform>();
  if (!rt) rt = go->AddComponent<engine::RectTransform>();
  rt->set_anchorMin({0, 0});
  rt->set_anchorMax({1, 1});
  rt->set_sizeDelta({0, 0});
  rt->set_anchoredPosition({0, 0});
  return rt;
}

// Touches are off by default, so pictures laid over a button do not take the press meant for its
// hit area. Pass `raycast` only when the image itself is to be touched, as for Claim and Decline.
// A null sprite is allowed: strips and links use it for plain coloured bars.
engine::Image* ImageAt(Kit& k, GameObject* parent, const char* name, const SpriteRef& sprite, Vector2 anchor, Vector2 pos,
                       Vector2 size, Color colour, bool raycast = false) {
  GameObject* go = Child(k.scene, name, parent);
  auto* img = go->AddComponent<engine::Image>();
  img->set_sprite(sprite);
  img->set_color(colour);
  img->set_raycastTarget(raycast);
  Place(go, anchor, pos, size);
  return img;
}

// A box of {0, 0} means "fill the parent", and then `anchor` and `pos` are ignored; to use them,
// give a box with at least one side that is not zero. Text too wide for its box runs over on one
// line unless the caller changes the wrapping.
engine::Text* Label(Kit& k, GameObject* parent, const std::string& text, int size, Color colour, Vector2 anchor = {0.5f, 0.5f},
                    Vector2 pos = {0, 0}, Vector2 box = {0, 0}) {
  GameObject* go = Child(k.scene, "Label", parent);
  auto* t = go->AddComponent<engine::Text>();
  t->set_text(text);
  t->set_fontSize(size);
  t->set_color(colour);
  t->set_alignment(engine::TextAnchor::MiddleCenter);
  t->set_horizontalOverflow(engine::HorizontalWrapMode::Overflow);
  t->set_raycastTarget(false);
  if (box.x == 0 && box.y == 0)
    Stretch(go);
  else
    Place(go, anchor, pos, box);
  return t;
}

// A button: a shadow, a plate that sinks when pressed (its face carries the icon or label).
// Returns the object holding the button; `face` receives the moving plate.
template <class B = BdButton>
B* PressButton(Kit& k, GameObject* parent, const char* name, const SpriteRef& plate, Vector2 anchor, Vector2 pos,
               Vector2 size, Color colour, GameObject** face = nullptr) {
  GameObject* go = Child(k.scene, name, parent);
  // The hit area is an image added directly rather than through ImageAt, which would turn its
  // touches off.
  auto* hit = go->AddComponent<engine::Image>();
  hit->set_color(Color(1, 1, 1, 0));  // transparent: takes the touches, draws nothing
  Place(go, anchor, pos, size);
  // The shadow must stay the first child and the face the second: BuildGameScreens fetches the
  // face of the skin button as children()[1].
  ImageAt(k, go, "Shadow", plate, {0.5f, 0.5f}, {0, -12}, size, kShadow);
  engine::Image* faceImg = ImageAt(k, go, "Face", plate, {0.5f, 0.5f}, {0, 0}, size, colour);
  auto* anim = go->AddComponent<Tessel::UI::ButtonPressAnimation>();
  // Only the face is given to the animation, so shadow and hit area stay still while the plate
  // sinks. Whatever is put under `face` moves with it.
  anim->Setup(faceImg->gameObject()->GetComponent<engine::RectTransform>());
  if (face) *face = faceImg->gameObject();
  return go->AddComponent<B>();
}

// The marks of one step of the level row, drawn in this order under its number (which is drawn
// once, on top): the current mark (an orange disc, larger than the step), the complete mark (a
// green disc the step's size) and the next mark (the link to the following step, lit for a passed
// level, beside the disc so that nothing shows through the number).
LevelProgress::Step Step(Kit& k, GameObject* step, float size, float currentSize, float spacing, int fontSize) {
  LevelProgress::Step s;
  s.current = ImageAt(k, step, "Current", k.disc, {0.5f, 0.5f}, {0, 0}, {currentSize, currentSize}, kOrange)->gameObject();
  // This covers only the middle of the current mark: in the large row a 96 disc over a 116 one
  // leaves an orange rim 10 wide if both are shown.
  s.complete = ImageAt(k, step, "Complete", k.disc, {0.5f, 0.5f}, {0, 0}, {size, size}, kGreen)->gameObject();
  // The bar fills just the gap between two discs. With spacing 150 and size 96 its centre is at 75
  // and its width 54, so it runs from 48, the edge of this disc, to 102, the near edge of the
  // next.
  s.next = ImageAt(k, step, "Next", nullptr, {0.5f, 0.5f}, {spacing * 0.5f, 0}, {spacing - size, size * 0.14f}, kGreen)
               ->gameObject();
  s.text = Label(k, step, "01", fontSize, kInk);
  return s;
}

// Level number and five steps; `slim` is a thin row for the slim layout.
LevelProgress* Progress(Kit& k, GameObject* parent, const char* name, bool slim) {
  // `slim` chooses sizes and positions only. Both forms fill the same links with a level label and
  // five steps, so LevelProgress is set up the same way for either.
  GameObject* root = Child(k.scene, name, parent);
  auto* p = root->AddComponent<LevelProgress>();
  LevelProgress::Links links;
  links.root = root;
  if (!slim) {
    Place(root, {0.5f, 1}, {0, -250}, {900, 260});
    ImageAt(k, root, "Backdrop", k.pill, {0.5f, 0.5f}, {0, -40}, {820, 150}, Color(0, 0, 0, 0.22f));
    GameObject* label = Child(k.scene, "LevelText", root);
    Place(label, {0.5f, 1}, {0, -10}, {700, 110});
    links.levelText = Label(k, label, "Level. 01", 84, Color::white());
    for (int i = 0; i < 5; ++i) {
      // The centres fall at -300, -150, 0, 150 and 300. The distance of 150 is repeated in the
      // Step call below and halved to 75 for the link, so the three numbers must change together.
      Vector2 at{-300.0f + 150.0f * static_cast<float>(i), -40};
      if (i < 4)
        ImageAt(k, root, "Link", nullptr, {0.5f, 0.5f}, {at.x + 75, at.y}, {70, 10}, Color(1, 1, 1, 0.5f));
      GameObject* step = ImageAt(k, root, "Step", k.disc, {0.5f, 0.5f}, at, {96, 96}, Color(1, 1, 1, 0.45f))->gameObject();
      // The marks become children of the pale disc and take its centre as their origin. The size
      // passed here must equal the disc's own 96, or the link would no longer meet its edge.
      links.steps.push_back(Step(k, step, 96, 116, 150, 40));
    }
  } else {
    Place(root, {0.5f, 1}, {0, -150}, {720, 120});
    ImageAt(k, root, "Backdrop", k.pill, {0.5f, 0.5f}, {0, 0}, {720, 96}, Color(0, 0, 0, 0.25f));
    GameObject* label = Child(k.scene, "LevelText", root);
    Place(label, {0, 0.5f}, {130, 0}, {220, 80});
    links.levelText = Label(k, label, "Lv.1", 48, Color::white());
    for (int i = 0; i < 5; ++i) {
      // The centres run from -70 to 290, off centre to leave room for the label. The row is 720
      // wide, so the label covers -340 to -120, and the first disc begins at -96. There are no
      // pale links here; only the "Next" marks join the steps.
      Vector2 at{-70.0f + 90.0f * static_cast<float>(i), 0};
      GameObject* step = ImageAt(k, root, "Step", k.disc, {0.5f, 0.5f}, at, {52, 52}, Color(1, 1, 1, 0.4f))->gameObject();
      links.steps.push_back(Step(k, step, 52, 66, 90, 26));
    }
  }
  // Setup comes last because the list of steps is complete only after the loop.
  p->Setup(links);
  return p;
}

BdButton* IconButton(Kit& k, GameObject* parent, const char* name, Vector2 anchor, Vector2 pos, float size, Color colour,
                     const SpriteRef& icon, const std::string& caption = {}) {
  GameObject* face = nullptr;
  BdButton* b = PressButton(k, parent, name, k.disc, anchor, pos, {size, size}, colour, &face);
  // With a caption the icon shrinks and moves up to make room. At size 210 it is 105 wide and
  // raised by 21, so its lower edge is at -31.5; the caption box is centred at -56.7 and 52.5
  // high, so its top is near -30. Without a caption the icon is 0.62 of the size and centred.
  const float iconSize = caption.empty() ? size * 0.62f : size * 0.5f;
  ImageAt(k, face, "Icon", icon, {0.5f, 0.5f}, {0, caption.empty() ? 0.0f : size * 0.1f}, {iconSize, iconSize}, Color::white());
  if (!caption.empty()) Label(k, face, caption, static_cast<int>(size * 0.17f), Color::white(), {0.5f, 0.5f}, {0, -size * 0.27f}, {size, size * 0.25f});
  return b;
}

// Both icons are made at the same spot on the face, and neither is hidden here. VibrationButton
// sits on the same object as the BdButton and receives both, so it can show the one that fits the
// setting.
VibrationButton* Vibration(Kit& k, GameObject* parent, const char* name, Vector2 anchor, Vector2 pos, float size) {
  GameObject* face = nullptr;
  BdButton* b = PressButton(k, parent, name, k.disc, anchor, pos, {size, size}, kGreen, &face);
  auto* v = b->gameObject()->AddComponent<VibrationButton>();
  const Vector2 icon{size * 0.62f, size * 0.62f};
  GameObject* on =
      ImageAt(k, face, "On", ScreenSprites::VibrationIcon(true), {0.5f, 0.5f}, {0, 0}, icon, Color::white())->gameObject();
  GameObject* off =
      ImageAt(k, face, "Off", ScreenSprites::VibrationIcon(false), {0.5f, 0.5f}, {0, 0}, icon, Color(1, 1, 1, 0.8f))->gameObject();
  v->Setup({.button = b, .on = on, .off = off});
  return v;
}

GameObject* Banner(Kit& k, GameObject* parent, const char* name, const std::string& text, Color ribbon, bool stars) {
  GameObject* root = Child(k.scene, name, parent);
  Place(root, {0.5f, 0.5f}, {0, 260}, {1000, 400});
  ImageAt(k, root, "Glow", k.shine, {0.5f, 0.5f}, {0, 0}, {900, 900}, Color(1, 1, 1, 0.35f));
  // The words are part of the ribbon sprite, so the banner has no text component, and changing the
  // text means making another sprite.
  SpriteRef title = ScreenSprites::TitleRibbon(text, ribbon);
  // The size is zero only until SetNativeSize takes it from the sprite on the next line; without
  // that call the ribbon would have no area. This lets the ribbon's width follow its text.
  engine::Image* img = ImageAt(k, root, "Ribbon", title, {0.5f, 0.5f}, {0, 0}, {0, 0}, Color::white());
  img->SetNativeSize();
  if (stars) {
    SpriteRef star = ScreenSprites::StarIcon();
    ImageAt(k, root, "Star", star, {0.5f, 0.5f}, {-200, 170}, {130, 130}, Color(1, 0.85f, 0.2f, 1));
    ImageAt(k, root, "Star", star, {0.5f, 0.5f}, {0, 210}, {170, 170}, Color(1, 0.85f, 0.2f, 1));
    ImageAt(k, root, "Star", star, {0.5f, 0.5f}, {200, 170}, {130, 130}, Color(1, 0.85f, 0.2f, 1));
  }
  return root;
}

// The list component sits on a full-screen holder, while the part that moves is the panel inside
// it. The button template hangs beside the panel, outside "Buttons", so it is not counted among
// the entries.
GunList* BuildGunList(Kit& k, GameObject* canvas) {
  GameObject* holder = Child(k.scene, "GunList", canvas);
  Stretch(holder);
  auto* list = holder->AddComponent<GunList>();
  GameObject* panel = Child(k.scene, "Panel", holder);
  // The anchors span the bottom edge, so the panel is as wide as the canvas and 820 high. With the
  // pivot on its lower edge, the y position is the height of that edge above the bottom of the
  // screen. It starts at the hidden position GunList defines, so the list begins closed.
  auto* prt = panel->AddComponent<engine::RectTransform>();
  prt->set_anchorMin({0, 0});
  prt->set_anchorMax({1, 0});
  prt->set_pivot({0.5f, 0});
  prt->set_sizeDelta({0, 820});
  prt->set_anchoredPosition({0, GunList::kHiddenY});
  // A block of input behind the panel, so taps do not reach the world while choosing.
  GameObject* bgObj = Child(k.scene, "Background", panel);
  Stretch(bgObj);
  auto* bg = bgObj->AddComponent<engine::RawImage>();
  bg->set_texture(ScreenSprites::CheckerTile(Color(0.33f, 0.29f, 0.62f, 1), Color(0.38f, 0.34f, 0.68f, 1)));
  bg->set_uvRect({0, 0, 5, 5});
  ImageAt(k, panel, "TopEdge", nullptr, {0.5f, 1}, {0, -6}, {1080, 12}, Color(1, 1, 1, 0.85f));
  GameObject* title = Child(k.scene, "Title", panel);
  Place(title, {0.5f, 1}, {0, -90}, {800, 110});
  Label(k, title, "WEAPONS", 78, Color::white());
  GameObject* closeFace = nullptr;
  BdButton* close = PressButton(k, panel, "CloseButton", k.disc, {1, 1}, {-110, -90}, {120, 120}, kRed, &closeFace);
  Label(k, closeFace, "X", 64, Color::white());
  GameObject* buttons = Child(k.scene, "Buttons", panel);
  Place(buttons, {0.5f, 0.5f}, {0, -20}, {1000, 400});

  // The template of one gun button: kept inactive, copied per owned gun.
  GameObject* prefab = Child(k.scene, "GunListButton", holder);
  // Switched off before any part is added, so the template itself is not shown or touched.
  prefab->SetActive(false);
  // The same build as PressButton: clear hit area, shadow, moving face. It is repeated here by
  // hand, so a change to the look or feel of buttons has to be made in both places.
  auto* hit = prefab->AddComponent<engine::Image>();
  hit->set_color(Color(1, 1, 1, 0));
  Place(prefab, {0.5f, 0.5f}, {0, 0}, {280, 280});
  ImageAt(k, prefab, "Shadow", k.plate, {0.5f, 0.5f}, {0, -14}, {280, 280}, kShadow);
  GameObject* face = ImageAt(k, prefab, "Face", k.plate, {0.5f, 0.5f}, {0, 0}, {280, 280}, Color(0.94f, 0.94f, 0.98f, 1))->gameObject();
  auto* anim = prefab->AddComponent<Tessel::UI::ButtonPressAnimation>();
  anim->Setup(face->GetComponent<engine::RectTransform>());
  auto* gb = prefab->AddComponent<GunListButton>();
  // "NotSelect" and "Select" cover the same area, and the icon is made after them so that it stays
  // visible over either. The tick is a child of "Select" and so appears and disappears with it.
  GameObject* notSel =
      ImageAt(k, face, "NotSelect", k.plate, {0.5f, 0.5f}, {0, 0}, {250, 250}, Color(0.82f, 0.84f, 0.92f, 1))->gameObject();
  GameObject* sel = ImageAt(k, face, "Select", k.plate, {0.5f, 0.5f}, {0, 0}, {250, 250}, kOrange)->gameObject();
  ImageAt(k, sel, "Tick", k.disc, {1, 1}, {-10, -10}, {70, 70}, kGreen);
  engine::Image* icon = ImageAt(k, face, "Icon", nullptr, {0.5f, 0.5f}, {0, 0}, {210, 210}, kInk);
  gb->Setup({.select = sel, .notSelect = notSel, .icon = icon});
  // Designated initialisers must follow the order in which the members are declared, here and in
  // the other Setup calls written this way.
  list->Setup(
      {.panel = prt, .closeButton = close, .background = bg, .buttonPrefab = gb, .buttonRoot = buttons->transform()});
  return list;
}

// A full-screen sprite for a stage: a white square `metres` wide.
SpriteRef StageQuad() {
  // Four pixels at 0.2 pixels per unit give 20 units. That covers the view of the stage cameras:
  // the farthest quad is 13.5 units from its camera, where a 40 degree field of view is about 9.8
  // units high.
  auto tex = std::make_shared<engine::Texture2D>(4, 4);
  return engine::Sprite::Create(tex, {0.5f, 0.5f}, 0.2f);  // 20 m across
}

// `pos` is local to the parent, and `order` ranks the sprite among the other sprites of the stage.
// Many callers pass a colour with alpha 0, so the sprite exists but is invisible until its owner
// fades it in.
engine::SpriteRenderer* StageSprite(engine::Scene& scene, GameObject* parent, const char* name, const SpriteRef& sprite,
                                    Vector3 pos, float scale, Color colour, int order) {
  GameObject* go = Child(scene, name, parent);
  go->transform()->set_localPosition(pos);
  go->transform()->set_localScale({scale, scale, scale});
  auto* sr = go->AddComponent<engine::SpriteRenderer>();
  sr->set_sprite(sprite);
  sr->set_color(colour);
  sr->set_sortingOrder(order);
  return sr;
}

// Makes the camera that draws a reward stage over the game. It stands `distance` units back along
// z and looks at the stage origin. It clears only depth, so the picture below stays while the
// reward is not cut by the world's geometry. With a null main camera it is joined to no stack, and
// the caller must see to that.
engine::Camera* StageCamera(engine::Scene& scene, GameObject* stage, engine::Camera* mainCamera, float distance) {
  GameObject* camObj = Child(scene, "OverlayCamera", stage);
  camObj->transform()->set_localPosition({0, 0, -distance});
  auto* cam = camObj->AddComponent<engine::Camera>();
  cam->set_renderType(engine::CameraRenderType::Overlay);
  cam->set_clearFlags(engine::CameraClearFlags::Depth);
  cam->set_fieldOfView(40);
  cam->set_nearClipPlane(0.1f);
  cam->set_farClipPlane(40);
  if (mainCamera) mainCamera->AddToStack(cam);
  return cam;
}

// The orders rank the layers: game screen 0, tutorial hand 5, gun list 10, Reward2 20, reward
// overlay 21, save notice 40. A new window needs a number that fits between these. The raycaster
// is what lets the buttons on the canvas receive touches.
GameObject* WindowCanvas(engine::Scene& scene, GameObject* parent, const char* name, int order) {
  GameObject* canvas = Child(scene, name, parent);
  canvas->AddComponent<engine::Canvas>()->set_sortingOrder(order);
  canvas->AddComponent<engine::CanvasScaler>()->screenMatchMode = engine::ScreenMatchMode::Expand;
  canvas->AddComponent<engine::GraphicRaycaster>();
  return canvas;
}

// The window has two halves under one holder: a stage in the world with its own camera for the 3D
// model, and a canvas for titles and buttons. Hiding the holder hides both.
Reward2* BuildReward2(Kit& k, GameObject* parent, engine::Camera* mainCamera) {
  GameObject* holder = Child(k.scene, "Reward2", parent);
  auto* r = holder->AddComponent<Reward2>();
  GameObject* stage = Child(k.scene, "Stage", holder);
  // The stages lie far below the world and 1000 units apart, this one at -5000 and the overlay's
  // at -6000. Their cameras see only 40 units, so neither shows the level or the other stage.
  stage->transform()->set_position({0, -5000, 0});
  StageCamera(k.scene, stage, mainCamera, 8.5f);
  Reward2::Links links;
  // Depth and order agree: black at z 4 with order 0, the shine at z 2 with order 1, and the model
  // near z 0, closest to the camera. Black starts clear.
  links.blackImage = StageSprite(k.scene, stage, "Black", StageQuad(), {0, 0, 4}, 1, Color(0, 0, 0, 0), 0);
  GameObject* itemBg = Child(k.scene, "ItemBg", stage);
  StageSprite(k.scene, itemBg, "Shine", k.shine, {0, 0.3f, 2}, 1.3f, Color(1, 0.9f, 0.5f, 0.6f), 1);
  links.itemBgRoot = itemBg;
  GameObject* item = Child(k.scene, "ItemRoot", stage);
  item->transform()->set_localPosition({0, -0.1f, 0});
  links.itemRoot = item->transform();

  GameObject* canvas = WindowCanvas(k.scene, holder, "Reward2Canvas", 20);
  // Blocks touches to the screen behind.
  GameObject* block = Child(k.scene, "Block", canvas);
  // Made first on this canvas, so the buttons added later lie above it and still get their
  // touches. The image is fully transparent but remains a touch target.
  Stretch(block);
  block->AddComponent<engine::Image>()->set_color(Color(0, 0, 0, 0));
  links.titleImage = ImageAt(k, canvas, "Title", nullptr, {0.5f, 1}, {0, -330}, {600, 160}, Color::white());
  links.nameImage = ImageAt(k, canvas, "Name", nullptr, {0.5f, 1}, {0, -500}, {600, 110}, Color::white());
  GameObject* desc = Child(k.scene, "Description", canvas);
  Place(desc, {0.5f, 0}, {0, 680}, {900, 200});
  links.description = Label(k, desc, "", 60, Color::white());
  GameObject* face = nullptr;
  BdButton* reward = PressButton(k, canvas, "RewardButton", k.pill, {0.5f, 0}, {0, 470}, {560, 170}, kGreen, &face);
  // The icon covers 65 to 155 from the left edge of the 560 wide plate. The label is therefore
  // moved 50 to the right, to be centred at 330, which keeps the two apart.
  ImageAt(k, face, "Play", ScreenSprites::PlayIcon(), {0, 0.5f}, {110, 0}, {90, 90}, Color::white());
  Label(k, face, "GET IT", 72, Color::white(), {0.5f, 0.5f}, {50, 0}, {360, 140});
  links.rewardButton = reward;
  GameObject* skipFace = nullptr;
  BdButton* skip = PressButton(k, canvas, "SkipButton", k.pill, {0.5f, 0}, {0, 270}, {360, 110}, Color(1, 1, 1, 0.18f), &skipFace);
  Label(k, skipFace, "No, thanks", 48, Color(1, 1, 1, 0.9f));
  links.skipButton = skip;
  r->Setup(links);
  return r;
}

RewardOverRay* BuildRewardOverRay(Kit& k, GameObject* parent) {
  GameObject* holder = Child(k.scene, "RewardOverRay", parent);
  // The component sits on the holder, outside "Window". Switching the window off hides stage and
  // canvas but leaves the component's own object active.
  auto* r = holder->AddComponent<RewardOverRay>();
  GameObject* window = Child(k.scene, "Window", holder);
  RewardOverRay::Links links;
  links.window = window;
  GameObject* stage = Child(k.scene, "Stage", window);
  stage->transform()->set_position({0, -6000, 0});
  // No main camera is given, so this camera is not stacked here; RewardOverRay receives it through
  // the links. The Reward2 camera, in contrast, joins the stack at once.
  links.overlayCamera = StageCamera(k.scene, stage, nullptr, 7.5f);
  SpriteRef quad = StageQuad();
  links.backdrop = StageSprite(k.scene, stage, "Backdrop", k.shine, {0, 0, 5}, 5.0f, Color(0.35f, 0.25f, 0.75f, 0), 1);
  links.dimmer = StageSprite(k.scene, stage, "Dimmer", quad, {0, 0, 6}, 1, Color(0, 0, 0, 0), 0);
  // The pivot carries both the shine and the reward, so moving it moves them together, while
  // "RewardRoot" can be moved or scaled without touching the rays.
  GameObject* pivot = Child(k.scene, "RewardTransform", stage);
  links.rewardTransform = pivot->transform();
  GameObject* shineRoot = Child(k.scene, "ShineRoot", pivot);
  links.shineRoot = shineRoot->transform();
  links.shine1 = StageSprite(k.scene, shineRoot, "Shine1", ScreenSprites::Shine(256, 8), {0, 0, 2}, 1.4f, Color(1, 0.9f, 0.4f, 0), 2);
  links.shine2 = StageSprite(k.scene, shineRoot, "Shine2", k.shine, {0, 0, 1.9f}, 1.0f, Color(1, 1, 1, 0), 3);
  GameObject* rewardRoot = Child(k.scene, "RewardRoot", pivot);
  links.rewardRoot = rewardRoot->transform();
  GameObject* itemRoot = Child(k.scene, "ItemRoot", rewardRoot);
  // The scale is on the parent of the model, so a model added here with its own scale of 1 appears
  // four times as large.
  itemRoot->transform()->set_localScale({4, 4, 4});
  links.itemRoot = itemRoot->transform();
  // At z -2 with order 10 the flash is in front of the reward and every other sprite of this
  // stage, so raising its alpha whitens the whole stage.
  links.flash = StageSprite(k.scene, stage, "Flash", quad, {0, 0, -2}, 1, Color(1, 1, 1, 0), 10);

  GameObject* canvas = WindowCanvas(k.scene, window, "RewardOverRayCanvas", 21);
  GameObject* titleObj = Child(k.scene, "Title", canvas);
  Place(titleObj, {0.5f, 1}, {0, -380}, {1000, 160});
  links.title = Label(k, titleObj, "NEW WEAPON!", 110, Color(1, 0.9f, 0.3f, 1));
  GameObject* opened = Child(k.scene, "Opened", canvas);
  Stretch(opened);
  links.openedRoot = opened;
  GameObject* badge = Child(k.scene, "NewWeapon", canvas);
  Place(badge, {0.5f, 0}, {0, 420}, {600, 120});
  ImageAt(k, badge, "Plate", k.pill, {0.5f, 0.5f}, {0, 0}, {520, 110}, kOrange);
  Label(k, badge, "UNLOCKED", 60, Color::white());
  badge->AddComponent<NewWeapon>()->Setup(badge);
  links.newWeapon = badge;
  GameObject* select = Child(k.scene, "RewardSelect", canvas);
  Stretch(select);
  links.rewardSelect = select;
  // The yellow and blue banners take the same place, so only one should be active at a time. Both
  // are left active here.
  GameObject* yellow = ImageAt(k, select, "YellowBanner", k.pill, {0.5f, 1}, {0, -560}, {700, 100}, Color(1, 0.82f, 0.2f, 1))->gameObject();
  Label(k, yellow, "Watch to unlock", 50, kInk);
  links.yellowBanner = yellow;
  GameObject* blue = ImageAt(k, select, "BlueBanner", k.pill, {0.5f, 1}, {0, -560}, {700, 100}, kBlue)->gameObject();
  Label(k, blue, "Unlocked!", 50, Color::white());
  links.blueBanner = blue;
  // Claim and Decline do not use PressButton: the visible image takes the touch itself, hence
  // `raycast` is true, and there is no shadow or sinking face. The links carry both the image and
  // its ClickButton.
  engine::Image* claim = ImageAt(k, canvas, "Claim", k.pill, {0.5f, 0}, {0, 460}, {560, 170}, kGreen, true);
  Label(k, claim->gameObject(), "CLAIM", 76, Color::white());
  links.claimButton = claim;
  links.claim = claim->gameObject()->AddComponent<ClickButton>();
  engine::Image* decline = ImageAt(k, canvas, "Decline", k.pill, {0.5f, 0}, {0, 260}, {360, 110}, Color(1, 1, 1, 0.2f), true);
  Label(k, decline->gameObject(), "No, thanks", 48, Color::white());
  links.declineButton = decline;
  links.decline = decline->gameObject()->AddComponent<ClickButton>();
  r->Setup(links);
  return r;
}

}  // namespace

// Builds everything under `parent` and returns the same links it gives to `ui`. The reward windows
// are not among them; they go to `effect` only. `mainCamera` may be null, in which case the
// Reward2 camera is left out of any stack.
GameUiManager::Links BuildGameScreens(engine::Scene& scene, engine::GameObject* parent, GameUiManager& ui,
                                      EffectManager& effect, engine::Camera* mainCamera) {
  engine::Engine& eng = scene.engine();
  // The UI system and the screen sprites are registered before the first canvas is made and before
  // the cursor sprites are loaded by path further down.
  engine::UiSystem::Install(eng);
  ScreenSprites::RegisterScreenSprites(eng);
  Kit k{scene, ScreenSprites::Disc(128), ScreenSprites::RoundedRect(256, 96, 48), ScreenSprites::RoundedRect(128, 128, 30),
        ScreenSprites::Ring(128, 10), ScreenSprites::Shine(256, 0)};

  GameObject* canvas = Child(scene, "GameScreen", parent);
  canvas->AddComponent<engine::Canvas>()->set_sortingOrder(0);
  canvas->AddComponent<engine::CanvasScaler>()->screenMatchMode = engine::ScreenMatchMode::Expand;
  canvas->AddComponent<engine::GraphicRaycaster>();

  // The header strip of development builds.
  GameObject* header = Child(scene, "Header", canvas);
  // The strip is built in every case and handed over as screen.header, so hiding it where it is
  // not wanted is up to the receiver.
  Place(header, {0.5f, 1}, {0, -30}, {1080, 60});
  ImageAt(k, header, "Strip", nullptr, {0.5f, 0.5f}, {0, 0}, {1080, 60}, Color(0, 0, 0, 0.4f));
  Label(k, header, "DEVELOPMENT", 34, Color(1, 1, 0.6f, 1));
  GameUiManager::Links screen;
  screen.header = header;

  // Regular layout: a large progress display, big round buttons at the corners.
  GameObject* root = Child(scene, "Regular", canvas);
  Stretch(root);
  // Both layouts are built in full, one after the other, and neither is hidden here. Each has its
  // own root holding all of its parts, so switching layouts needs only the two roots to be
  // toggled. A control added to one needs its counterpart in the other.
  screen.regular = {
      .root = root,
      .levelProgress = Progress(k, root, "LevelProgress", false),
      .retryButton = IconButton(k, root, "RetryButton", {0, 1}, {120, -120}, 170, kBlue, ScreenSprites::RetryIcon()),
      .vibrationButton = Vibration(k, root, "VibrationButton", {1, 1}, {-120, -120}, 170),
      .weaponButton = IconButton(k, root, "WeaponButton", {1, 0}, {-150, 360}, 210, kOrange,
                                 ScreenSprites::GunIcon(GunType::MachineGun), "WEAPON")};

  // Slim layout: a thin progress row and small buttons tucked along the top.
  GameObject* root2 = Child(scene, "Slim", canvas);
  Stretch(root2);
  screen.slim = {
      .root = root2,
      .levelProgress = Progress(k, root2, "LevelProgress2", true),
      .retryButton = IconButton(k, root2, "RetryButton2", {0, 1}, {80, -150}, 110, kBlue, ScreenSprites::RetryIcon()),
      .vibrationButton = Vibration(k, root2, "VibrationButton2", {1, 1}, {-80, -150}, 110),
      .weaponButton = IconButton(k, root2, "WeaponButton2", {1, 0}, {-100, 300}, 140, kOrange,
                                 ScreenSprites::GunIcon(GunType::MachineGun))};

  // Shared by both layouts: the skin reward button and the banners.
  BdButton* skin = IconButton(k, canvas, "RewardButton", {0, 0}, {150, 360}, 210, kPurple, ScreenSprites::StarIcon(), "SKIN");
  screen.rewardButton = skin;
  {
    // IconButton does not return the face, so it is found by position: child 0 is the shadow,
    // child 1 the face. Attaching the badge there makes it sink with the button.
    GameObject* face = skin->transform()->children()[1]->gameObject();
    ImageAt(k, face, "Ad", k.pill, {1, 1}, {-20, -10}, {90, 50}, Color(1, 0.85f, 0.2f, 1));
    // back() is the badge made on the line above, so no other child may be added to the face
    // between the two lines.
    Label(k, face->transform()->children().back()->gameObject(), "AD", 30, kInk);
  }
  screen.successBanner = Banner(k, canvas, "Success", "STAGE CLEAR!", Color(1, 0.72f, 0.12f, 1), true);
  screen.failedBanner = Banner(k, canvas, "Failed", "FAILED...", kRed, false);

  // The first level's hint, over the world and the game screen, under the windows.
  {
    // The pictures on this canvas are made with touches off, so taps pass through the hint to the
    // game below.
    GameObject* hint = WindowCanvas(scene, parent, "TutorialHand", 5);
    auto* tutorial = hint->AddComponent<TutorialHand>();
    const SpriteRef normalHand = eng.resources().Load<engine::Sprite>("Cursor/NormalHand");
    // Ring and hand are anchored to the lower left corner, so their positions count from there in
    // canvas units. The ring is made first to lie under the hand.
    engine::Image* ring = ImageAt(k, hint, "Ring", eng.resources().Load<engine::Sprite>("Cursor/TapedEffect"), {0, 0},
                                  {0, 0}, {200, 200}, Color(1, 0.85f, 0.3f, 0.9f));
    engine::Image* hand = ImageAt(k, hint, "Hand", normalHand, {0, 0}, {0, 0}, {220, 220}, Color::white());
    // Of the 220 by 220 picture this point is 96.8 from the left and 202.4 from the bottom.
    // Positions set later place that point, and scaling leaves it where it is.
    hand->GetComponent<engine::RectTransform>()->set_pivot({0.44f, 0.92f});  // the fingertip
    tutorial->Setup({.hand = hand,
                     .ring = ring,
                     .normalHand = normalHand,
                     .pressingHand = eng.resources().Load<engine::Sprite>("Cursor/TapedHand")});
  }

  // The notice that progress cannot be saved, above every window.
  {
    GameObject* noticeCanvas = WindowCanvas(scene, parent, "SaveNoticeCanvas", 40);
    GameObject* panel = Child(scene, "SaveNotice", noticeCanvas);
    Place(panel, {0.5f, 1}, {0, -470}, {900, 100});
    ImageAt(k, panel, "Strip", k.pill, {0.5f, 0.5f}, {0, 0}, {900, 100}, Color(0.1f, 0.1f, 0.12f, 0.8f));
    engine::Text* label = Label(k, panel, "", 30, Color(1, 0.9f, 0.6f, 1), {0.5f, 0.5f}, {0, 0}, {840, 90});
    // Label lets text overflow on one line. The notice wraps instead, so a long message stays
    // within 840 units, 30 short of the strip on each side.
    label->set_horizontalOverflow(engine::HorizontalWrapMode::Wrap);
    // The component goes on the canvas rather than on the panel it controls, so it stays on an
    // active object while the panel is hidden.
    noticeCanvas->AddComponent<SaveNotice>()->Setup(panel, label);
  }

  // Windows on top.
  GameObject* lists = WindowCanvas(scene, parent, "GunListCanvas", 10);
  screen.gunList = BuildGunList(k, lists);
  // Called only now because the gun list is the last part of `screen` to be filled in; anything
  // added to the links has to be set above this line.
  ui.Setup(screen);
  Reward2* window = BuildReward2(k, parent, mainCamera);
  effect.Setup({.window = window, .overlay = BuildRewardOverRay(k, parent)});
  return screen;
}

DroneBody* BuildDroneProp(engine::Scene& scene, engine::GameObject* parent) {
  engine::Engine& eng = scene.engine();
  GameObject* root = Child(scene, "Drone", parent);
  auto* drone = root->AddComponent<DroneBody>();
  GameObject* model = Child(scene, "DroneModel", root);
  model->transform()->set_localScale({1.4f, 1.4f, 1.4f});
  auto& world = engine::RenderWorld::Of(eng);
  // Places one primitive under `p`. Parts share the mesh and the material they are given, so
  // recolouring a material later changes every part that uses it.
  auto part = [&](GameObject* p, engine::PrimitiveType type, Vector3 pos, Vector3 scale, const std::shared_ptr<engine::Material>& m) {
    GameObject* go = Child(scene, "Part", p);
    go->AddComponent<engine::MeshFilter>()->set_sharedMesh(world.builtinMesh(type));
    go->AddComponent<engine::MeshRenderer>()->set_sharedMaterial(m);
    go->transform()->set_localPosition(pos);
    go->transform()->set_localScale(scale);
    return go;
  };
  auto shell = engine::Material::Create(Color(0.95f, 0.95f, 0.97f, 1));
  auto dark = engine::Material::Create(Color(0.16f, 0.17f, 0.2f, 1));
  auto lamp = engine::Material::Create(Color(1, 0.35f, 0.3f, 1));
  lamp->SetColor("_EmissionColor", Color(0.8f, 0.1f, 0.1f, 1));
  using P = engine::PrimitiveType;
  part(model, P::BevelledCube, {0, 0, 0}, {0.5f, 0.16f, 0.5f}, shell);
  part(model, P::Sphere, {0, -0.1f, 0.18f}, {0.12f, 0.12f, 0.12f}, dark);
  part(model, P::Sphere, {0, 0.1f, -0.22f}, {0.06f, 0.06f, 0.06f}, lamp);
  for (int i = 0; i < 4; ++i) {
    // The two bits of i give the corner signs: 0 is (-, -), 1 is (+, -), 2 is (-, +) and 3 is (+,
    // +).
    float sx = (i & 1) ? 1.0f : -1.0f, sz = (i & 2) ? 1.0f : -1.0f;
    GameObject* arm = part(model, P::Cube, {sx * 0.3f, 0.02f, sz * 0.3f}, {0.08f, 0.05f, 0.55f}, dark);
    // The arm is long in z, so it must be turned to point at its corner. Equal signs give +45
    // degrees and opposite signs -45, which lays each arm along its own diagonal.
    arm->transform()->set_localEulerAngles({0, sx * sz * 45, 0});
    part(model, P::Cylinder, {sx * 0.5f, 0.06f, sz * 0.5f}, {0.08f, 0.05f, 0.08f}, dark);
    GameObject* rotor = Child(scene, "Rotor", model);
    rotor->transform()->set_localPosition({sx * 0.5f, 0.13f, sz * 0.5f});
    // Corners 0 and 3 face each other across the body and spin one way, 1 and 2 the other way, so
    // neighbouring rotors turn in opposite directions, as on a real quadcopter.
    rotor->AddComponent<DroneRoter>()->set_speed((i == 0 || i == 3) ? 1440.0f : -1440.0f);
    // Blades in the rotor's xy plane: the spin turns that plane flat.
    part(rotor, P::Cube, {0, 0, 0}, {0.5f, 0.05f, 0.015f}, dark);
  }
  // The grab: two short legs that hold the fighter under the drone.
  part(model, P::Cube, {-0.12f, -0.25f, 0}, {0.03f, 0.3f, 0.03f}, dark);
  part(model, P::Cube, {0.12f, -0.25f, 0}, {0.03f, 0.3f, 0.03f}, dark);
  auto* animator = root->AddComponent<engine::Animator>();
  // If the controller cannot be loaded, the drone is still built and its animator simply has
  // nothing to play.
  if (auto controller = eng.resources().Load<engine::AnimatorController>(DroneBody::kControllerPath))
    animator->set_runtimeAnimatorController(controller);
  drone->Setup({.animator = animator, .offset = {0, 1.1f, 0}});
  // The drone is returned switched off, so whoever uses it must activate the root before it can be
  // seen.
  root->SetActive(false);
  return drone;
}

// Can be used without BuildGameScreens, since it registers the screen sprites itself. Both
// registrations come before the Cursor component is added, so they are in place when it starts.
engine::GameObject* AddTutorialCursor(engine::Scene& scene, engine::GameObject* parent) {
  ScreenSprites::RegisterScreenSprites(scene.engine());
  Cinema::InstallCursorSettingLoader(scene.engine());
  GameObject* go = Child(scene, "TutorialCursor", parent);
  go->AddComponent<Cinema::Cursor>();
  return go;
}
