#pragma once
// The game screens' pictures, drawn in code: round and rounded-rectangle plates, icons, the tiled
// list background, the reward titles and names (text rasterised from the UI font) and the gun
// icons. `RegisterScreenSprites` puts the ones other code loads by path into the resources:
// "RewardSprites/NewGun", "RewardSprites/NewSkin", "RewardSprites/<gun>", "RewardSprites/<skin>",
// "GunIcons/<gun>", "CenterCircle" and the cursor's hands and ring under "Cursor/".
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/render/color.h"
#include "engine/render/sprite.h"
#include "game/data/gun_type.h"

namespace ScreenSprites {

const char* GunName(GunType gun);

// A white disc with a soft rim (tinted by the image colour).
std::shared_ptr<engine::Sprite> Disc(int size = 96);
// A white rounded rectangle.
std::shared_ptr<engine::Sprite> RoundedRect(int width, int height, int radius);
// A ring (an annulus) with soft edges.
std::shared_ptr<engine::Sprite> Ring(int size, float thickness);
// A soft radial glow with rays (for the reward shine).
std::shared_ptr<engine::Sprite> Shine(int size, int rays);
// A two-tone checker tile, repeated by the list background's uv rectangle.
std::shared_ptr<engine::Texture2D> CheckerTile(engine::Color a, engine::Color b);
// Text rasterised from the UI font with an outline, on a transparent texture just large enough.
std::shared_ptr<engine::Sprite> TextSprite(const std::string& text, int pixelSize, engine::Color fill,
                                           engine::Color outline, int outlinePx);
// A ribbon with a title on it.
std::shared_ptr<engine::Sprite> TitleRibbon(const std::string& text, engine::Color ribbon);
// Icons drawn as white shapes (tinted by the image): a gun of each type (the outline of its model
// seen from the side), a retry arrow, a phone
// shaking (vibration on) and struck out (off), a play triangle, a star.
std::shared_ptr<engine::Sprite> GunIcon(GunType gun);
std::shared_ptr<engine::Sprite> RetryIcon();
std::shared_ptr<engine::Sprite> VibrationIcon(bool on);
std::shared_ptr<engine::Sprite> PlayIcon();
std::shared_ptr<engine::Sprite> StarIcon();
std::shared_ptr<engine::Sprite> Hand(bool pressing);

// Registers the sprites loaded by path (see above) unless present.
void RegisterScreenSprites(engine::Engine& engine);

}  // namespace ScreenSprites
