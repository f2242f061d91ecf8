/*
 * Draws the screens' pictures pixel by pixel on the CPU. The plain shapes are signed distances
 * (negative inside) that Edge turns into 0..1 coverage and Draw writes as the alpha of one colour;
 * a min of distances joins shapes and a max intersects them. Text takes its coverage from the font
 * atlas instead, and TitleRibbon lays such a text over a band. Row 0 is the bottom of a picture,
 * so larger y is higher up. RegisterScreenSprites runs the makers and files their sprites under
 * the paths other code loads.
 */
#include "game/ui/ui_sprites.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <span>
#include <vector>

#include "engine/core/resources.h"
#include "engine/render/texture.h"
#include "engine/ui/font.h"
#include "game/combat/gun_shape.h"
#include "game/data/constant.h"

namespace ScreenSprites {

namespace {

using Coverage = std::function<float(float x, float y)>;  // pixel centre in texture pixels -> 0..1

std::shared_ptr<engine::Texture2D> Draw(int w, int h, const Coverage& cover, engine::Color colour = engine::Color::white()) {
  auto tex = std::make_shared<engine::Texture2D>(w, h);
  std::vector<engine::Color32> pixels(static_cast<size_t>(w * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float a = std::clamp(cover(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f), 0.0f, 1.0f);
      pixels[static_cast<size_t>(y * w + x)] = engine::Color(colour.r, colour.g, colour.b, colour.a * a).ToColor32();
    }
  tex->SetPixels32(pixels);
  tex->Apply();
  return tex;
}

// Edge coverage from a signed distance (negative inside), one pixel of anti-aliasing.
float Edge(float d) { return std::clamp(0.5f - d, 0.0f, 1.0f); }

// `hw` and `hh` are half sizes and `r` rounds the corners: the box is shrunk by r, measured, then
// grown by r again. With hw 10, hh 5 and r 2 the centre gives qx -8 and qy -3, so the result is -3
// - 2 = -5, the distance to the nearest side.
float BoxDistance(float px, float py, float cx, float cy, float hw, float hh, float r) {
  float qx = std::abs(px - cx) - hw + r, qy = std::abs(py - cy) - hh + r;
  float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

float CircleDistance(float px, float py, float cx, float cy, float r) {
  return std::hypot(px - cx, py - cy) - r;
}

// Distance to the segment a-b minus a half thickness.
float SegmentDistance(float px, float py, float ax, float ay, float bx, float by, float half) {
  float vx = bx - ax, vy = by - ay, wx = px - ax, wy = py - ay;
  // Clamping t to the segment gives the stroke round ends. The squared length is the divisor, so a
  // and b must differ.
  float t = std::clamp((wx * vx + wy * vy) / (vx * vx + vy * vy), 0.0f, 1.0f);
  return std::hypot(wx - vx * t, wy - vy * t) - half;
}

std::shared_ptr<engine::Sprite> Make(std::shared_ptr<engine::Texture2D> tex) { return engine::Sprite::Create(std::move(tex)); }

std::shared_ptr<engine::Font> UiFont() {
  // A read-only cache of a loaded face file, not game state; one per thread, as engines are.
  static thread_local std::weak_ptr<engine::Font> cache;
  // The cache is weak: it shares a font that someone still holds, and once the last owner has gone
  // the next call loads it again.
  if (auto f = cache.lock()) return f;
  auto f = engine::Font::CreateDefault();
  cache = f;
  return f;
}

}  // namespace

const char* GunName(GunType gun) {
  switch (gun) {
    case GunType::HandGun: return "HandGun";
    case GunType::MachineGun: return "MachineGun";
    case GunType::ShotGun: return "ShotGun";
  }
  return "HandGun";
}

std::shared_ptr<engine::Sprite> Disc(int size) {
  float r = static_cast<float>(size) * 0.5f;
  // The radius stops a pixel short of the half size so that the soft edge fits inside the texture.
  return Make(Draw(size, size, [=](float x, float y) { return Edge(CircleDistance(x, y, r, r, r - 1)); }));
}

std::shared_ptr<engine::Sprite> RoundedRect(int width, int height, int radius) {
  float hw = static_cast<float>(width) * 0.5f, hh = static_cast<float>(height) * 0.5f;
  return Make(Draw(width, height, [=](float x, float y) {
    return Edge(BoxDistance(x, y, hw, hh, hw - 1, hh - 1, static_cast<float>(radius)));
  }));
}

std::shared_ptr<engine::Sprite> Ring(int size, float thickness) {
  float r = static_cast<float>(size) * 0.5f;
  return Make(Draw(size, size, [=](float x, float y) {
    // The distance is folded around the ring's middle line, then half the thickness is taken off.
    // Ring(128, 8) has its middle line at radius 59 and covers radii 55 to 63.
    float d = std::abs(CircleDistance(x, y, r, r, r - thickness * 0.5f - 1)) - thickness * 0.5f;
    return Edge(d);
  }));
}

std::shared_ptr<engine::Sprite> Shine(int size, int rays) {
  float r = static_cast<float>(size) * 0.5f;
  return Make(Draw(size, size, [=](float x, float y) {
    float dx = x - r, dy = y - r, d = std::hypot(dx, dy) / r;
    if (d >= 1) return 0.0f;
    float ang = std::atan2(dy, dx) * static_cast<float>(rays);
    // The cosine peaks `rays` times a turn and the sixth power narrows each peak. Negative values
    // are cut first, since an even power would turn them into as many extra rays.
    float ray = std::pow(std::max(0.0f, std::cos(ang)), 6.0f);
    float glow = std::pow(1 - d, 2.0f);
    return std::clamp(glow * 0.9f + ray * (1 - d) * 0.8f, 0.0f, 1.0f);
  }));
}

std::shared_ptr<engine::Texture2D> CheckerTile(engine::Color a, engine::Color b) {
  // The stripes repeat every 32 pixels along x and along y, so the side must be a multiple of 32
  // for the tiles to join without a seam.
  constexpr int n = 64;
  auto tex = std::make_shared<engine::Texture2D>(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // Diagonal stripes, so the scroll reads as motion.
      bool stripe = ((x + y) / 16) % 2 == 0;
      tex->SetPixel(x, y, stripe ? a : b);
    }
  tex->set_wrapMode(engine::TextureWrapMode::Repeat);
  tex->Apply();
  return tex;
}

// Splits and measures the lines, copies glyph coverage from the atlas into `cover`, widens that
// into `grown`, then colours by both. Empty text still gives a small transparent sprite, as there
// is at least one line and maxWidth starts at 1.
std::shared_ptr<engine::Sprite> TextSprite(const std::string& text, int pixelSize, engine::Color fill,
                                           engine::Color outline, int outlinePx) {
  auto font = UiFont();
  const float lineHeight = font->LineHeight(pixelSize), ascent = font->Ascent(pixelSize);
  // Lines (ASCII and Latin-1 are all the screens need).
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\n') lines.emplace_back();
    else lines.back().push_back(c);
  }
  std::vector<float> widths;
  float maxWidth = 1;
  for (const auto& line : lines) {
    float w = 0;
    // The cast keeps bytes above 127 positive, so that they select Latin-1 characters even where
    // char is signed.
    for (char c : line) w += font->GetGlyph(static_cast<unsigned char>(c), pixelSize).advance;
    widths.push_back(w);
    maxWidth = std::max(maxWidth, w);
  }
  const int pad = outlinePx + 2;
  const int w = static_cast<int>(std::ceil(maxWidth)) + 2 * pad;
  const int h = static_cast<int>(std::ceil(lineHeight * static_cast<float>(lines.size()))) + 2 * pad;
  std::vector<float> cover(static_cast<size_t>(w * h), 0.0f);
  const auto& atlas = font->atlas();
  const float aw = static_cast<float>(atlas->width()), ah = static_cast<float>(atlas->height());
  for (size_t li = 0; li < lines.size(); ++li) {
    float pen = static_cast<float>(pad) + (maxWidth - widths[li]) * 0.5f;
    float baseline = static_cast<float>(h - pad) - ascent - lineHeight * static_cast<float>(li);
    for (char c : lines[li]) {
      const engine::GlyphInfo g = font->GetGlyph(static_cast<unsigned char>(c), pixelSize);
      if (g.visible) {
        int gw = static_cast<int>(std::lround(g.x1 - g.x0)), gh = static_cast<int>(std::lround(g.y1 - g.y0));
        int ax = static_cast<int>(std::lround(g.u0 * aw)), ay = static_cast<int>(std::lround(g.v0 * ah));
        int ox = static_cast<int>(std::lround(pen + g.x0)), oy = static_cast<int>(std::lround(baseline + g.y0));
        for (int y = 0; y < gh; ++y)
          for (int x = 0; x < gw; ++x) {
            int tx = ox + x, ty = oy + y;
            if (tx < 0 || ty < 0 || tx >= w || ty >= h) continue;
            float a = static_cast<float>(atlas->GetPixel32(ax + x, ay + y).a) / 255.0f;
            float& dst = cover[static_cast<size_t>(ty * w + tx)];
            // Where glyph boxes overlap, the maximum stops the empty part of one box from erasing
            // the ink of another.
            dst = std::max(dst, a);
          }
      }
      pen += g.advance;
    }
  }
  // The outline: the coverage grown by `outlinePx` (a max filter, one axis then the other).
  std::vector<float> across(cover.size(), 0.0f), grown(cover.size(), 0.0f);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float m = 0;
      // For an outline of 6 the two passes read at most 13 + 13 values per pixel, where a single
      // square window would read 169.
      for (int d = std::max(0, x - outlinePx); d <= std::min(w - 1, x + outlinePx); ++d) m = std::max(m, cover[static_cast<size_t>(y * w + d)]);
      across[static_cast<size_t>(y * w + x)] = m;
    }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float m = 0;
      for (int d = std::max(0, y - outlinePx); d <= std::min(h - 1, y + outlinePx); ++d) m = std::max(m, across[static_cast<size_t>(d * w + x)]);
      grown[static_cast<size_t>(y * w + x)] = m;
    }
  auto tex = std::make_shared<engine::Texture2D>(w, h);
  std::vector<engine::Color32> pixels(static_cast<size_t>(w * h));
  for (size_t i = 0; i < pixels.size(); ++i) {
    float f = cover[i];
    // Coverage f mixes from outline colour to fill, so a letter's edge blends into its outline and
    // not into the background. Where f is 0 the widened coverage alone sets the alpha.
    engine::Color c(outline.r + (fill.r - outline.r) * f, outline.g + (fill.g - outline.g) * f,
                    outline.b + (fill.b - outline.b) * f, std::max(grown[i] * outline.a, f * fill.a));
    pixels[i] = c.ToColor32();
  }
  tex->SetPixels32(pixels);
  tex->Apply();
  return Make(tex);
}

std::shared_ptr<engine::Sprite> TitleRibbon(const std::string& text, engine::Color ribbon) {
  auto label = TextSprite(text, 96, engine::Color::white(), engine::Color(0.15f, 0.1f, 0.3f, 1), 6);
  const auto& lt = label->texture();
  // The extra 160 by 40 pixels are split evenly, so the label's offsets of 80 and 20 below must
  // change along with them.
  const int w = lt->width() + 160, h = lt->height() + 40;
  auto tex = std::make_shared<engine::Texture2D>(w, h);
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  engine::Color dark(ribbon.r * 0.7f, ribbon.g * 0.7f, ribbon.b * 0.7f, 1);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
      // A band with notched ends, lighter on its upper half.
      float notch = std::abs(py - fh * 0.5f) * 0.6f;
      // The ends are cut in deepest at mid-height. With fh 140 the band stops 4 + 42 = 46 pixels
      // from the texture's side there, but 4 + 42 - 33.6 = 12.4 pixels from it at the band's upper
      // and lower edges.
      float d = std::max(std::abs(px - fw * 0.5f) - (fw * 0.5f - 4 - (fh * 0.3f - notch)), std::abs(py - fh * 0.5f) - (fh * 0.5f - 14));
      float a = Edge(d);
      engine::Color base = py > fh * 0.5f ? ribbon : dark;
      engine::Color out(base.r, base.g, base.b, a);
      int lx = x - 80, ly = y - 20;
      if (lx >= 0 && ly >= 0 && lx < lt->width() && ly < lt->height()) {
        engine::Color l = lt->GetPixel(lx, ly);
        out = engine::Color(out.r + (l.r - out.r) * l.a, out.g + (l.g - out.g) * l.a, out.b + (l.b - out.b) * l.a,
                            std::max(out.a, l.a));
      }
      tex->SetPixel(x, y, out);
    }
  tex->Apply();
  return Make(tex);
}

std::shared_ptr<engine::Sprite> GunIcon(GunType gun) {
  // The gun's own boxes seen from its right side (barrel to the right), fitted into the icon.
  constexpr int n = 160;
  constexpr float pad = 10;
  const std::span<const GunPart> parts = GunShape(gun);
  float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
  for (const GunPart& p : parts) {
    // z runs across the icon and y up it; x, along the view, is dropped.
    x0 = std::min(x0, p.center.z - p.size.z * 0.5f), x1 = std::max(x1, p.center.z + p.size.z * 0.5f);
    y0 = std::min(y0, p.center.y - p.size.y * 0.5f), y1 = std::max(y1, p.center.y + p.size.y * 0.5f);
  }
  // The longer side fills the 140 pixels between the pads: a gun 0.7 long and 0.35 high gets scale
  // 200 and covers 140 by 70. The offsets then put the middle of its bounds at pixel 80.
  const float scale = (static_cast<float>(n) - 2 * pad) / std::max(x1 - x0, y1 - y0);
  const float ox = static_cast<float>(n) * 0.5f - (x0 + x1) * 0.5f * scale;
  const float oy = static_cast<float>(n) * 0.5f - (y0 + y1) * 0.5f * scale;
  std::vector<GunPart> boxes(parts.begin(), parts.end());
  return Make(Draw(n, n, [boxes, scale, ox, oy](float x, float y) {
    float d = 1e9f;
    for (const GunPart& p : boxes) {
      const float hw = p.size.z * scale * 0.5f, hh = p.size.y * scale * 0.5f;
      // The corner radius is capped at the half sizes. With half sizes of 0.5, a radius of 2 would
      // give sqrt(4.5) - 2 = 0.12 at the part's own centre, which counts as outside.
      d = std::min(d, BoxDistance(x, y, ox + p.center.z * scale, oy + p.center.y * scale, hw, hh, std::min({2.0f, hw, hh})));
    }
    return Edge(d);
  }));
}

std::shared_ptr<engine::Sprite> RetryIcon() {
  constexpr int n = 128;
  return Make(Draw(n, n, [](float x, float y) {
    float dx = x - 64, dy = y - 64;
    float ang = std::atan2(dy, dx);
    float arc = std::abs(std::hypot(dx, dy) - 38) - 9;
    // The large distance counts as outside. Angles run counter-clockwise from the right, in
    // radians, so about 20 to 77 degrees stay open.
    if (ang > 0.35f && ang < 1.35f) arc = 1e3f;  // the gap at the upper right
    // Arrow head at the gap's end.
    float hx = 64 + 38 * std::cos(0.35f), hy = 64 + 38 * std::sin(0.35f);
    float head2 = SegmentDistance(x, y, hx - 18, hy + 8, hx, hy - 14, 5);
    float head3 = SegmentDistance(x, y, hx + 18, hy + 8, hx, hy - 14, 5);
    return Edge(std::min({arc, head2, head3}));
  }));
}

std::shared_ptr<engine::Sprite> VibrationIcon(bool on) {
  constexpr int n = 128;
  return Make(Draw(n, n, [on](float x, float y) {
    float body = BoxDistance(x, y, 64, 64, 20, 34, 7);
    // Negating the distance swaps inside and outside, so the max below cuts the screen out of the
    // body. The frame left is 8 pixels wide at the top and 12 at the bottom.
    float screen = -BoxDistance(x, y, 64, 66, 13, 24, 3);
    float phone = std::max(body, screen);
    float waves = 1e3f;
    if (on)
      for (float side : {-1.0f, 1.0f}) {
        waves = std::min(waves, SegmentDistance(x, y, 64 + side * 32, 50, 64 + side * 32, 78, 3.5f));
        waves = std::min(waves, SegmentDistance(x, y, 64 + side * 44, 56, 64 + side * 44, 72, 3.5f));
      }
    float d = std::min(phone, waves);
    if (!on) d = std::min(d, SegmentDistance(x, y, 26, 24, 102, 104, 6));
    return Edge(d);
  }));
}

std::shared_ptr<engine::Sprite> PlayIcon() {
  constexpr int n = 96;
  return Make(Draw(n, n, [](float x, float y) {
    // Triangle (30,20) (30,76) (78,48) by half-planes.
    float e1 = 30 - x;
    // Dividing by the side's length, about 55.6, gives a distance in pixels and so keeps the soft
    // edge one pixel wide. The max below means a point must be inside all three sides: (46, 48)
    // gives about -16 for each.
    float e2 = ((y - 20) * 48 - (x - 30) * 28) / std::hypot(48.0f, 28.0f) * -1;
    float e3 = ((x - 30) * -28 - (y - 76) * 48) / std::hypot(48.0f, 28.0f) * -1;
    return Edge(std::max({e1, e2, e3}));
  }));
}

std::shared_ptr<engine::Sprite> StarIcon() {
  constexpr int n = 128;
  return Make(Draw(n, n, [](float x, float y) {
    float dx = x - 64, dy = y - 62;
    float ang = std::atan2(dx, dy);
    // The angle, measured from straight up, is folded into one of five equal sectors, with k 0 at
    // a point of the star. The added full turn keeps fmod's input positive.
    float k = std::fmod(ang + 6.2831853f + 0.6283185f, 1.2566371f) - 0.6283185f;
    float r = std::hypot(dx, dy);
    // The radius falls from 54 at a point to 24 in a notch; halfway between it is 24 + 30 * 0.25 =
    // 31.5.
    float radius = 24 + 30 * (1 - std::abs(k) / 0.6283185f) * (1 - std::abs(k) / 0.6283185f);
    return Edge(r - radius);
  }));
}

std::shared_ptr<engine::Sprite> Hand(bool pressing) {
  constexpr int n = 128;
  auto tex = Draw(n, n, [pressing](float x, float y) {
    // A pointing finger with a fist; pressing bends the finger shorter.
    float top = pressing ? 92.0f : 112.0f;
    float finger = SegmentDistance(x, y, 56, 60, 56, top, 11);
    float fist = BoxDistance(x, y, 68, 42, 28, 26, 14);
    float thumb = SegmentDistance(x, y, 40, 50, 30, 66, 9);
    return Edge(std::min({finger, fist, thumb}));
  });
  // Dark rim so the hand reads on any background.
  auto out = std::make_shared<engine::Texture2D>(n, n);
  // The result goes to a second texture because the rim looks at neighbours up to 3 pixels away,
  // which must still hold the plain shape.
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      float inner = tex->GetPixel(x, y).a, rim = 0;
      for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx) rim = std::max(rim, tex->GetPixel(x + dx, y + dy).a);
      float g = 0.15f + 0.85f * inner;
      out->SetPixel(x, y, engine::Color(g, g, g * 0.97f, std::max(inner, rim)));
    }
  out->Apply();
  // The fingertip is the hot spot.
  return engine::Sprite::Create(out, {56.0f / n, (pressing ? 100.0f : 118.0f) / n});
}

void RegisterScreenSprites(engine::Engine& engine) {
  engine::Resources& res = engine.resources();
  // The maker runs at once, so the lambdas below can take loop locals by reference, and the whole
  // set is drawn during this call.
  auto putFresh = [&](const std::string& path, const std::function<std::shared_ptr<engine::Sprite>()>& make) {
    res.Register<engine::Sprite>(path, make());
  };
  const engine::Color gold(1, 0.78f, 0.15f, 1), blue(0.2f, 0.55f, 1, 1);
  putFresh("RewardSprites/NewGun", [&] { return TitleRibbon("NEW GUN!", gold); });
  putFresh("RewardSprites/NewSkin", [&] { return TitleRibbon("NEW SKIN!", blue); });
  const engine::Color white = engine::Color::white(), ink(0.12f, 0.1f, 0.25f, 1);
  putFresh("RewardSprites/HandGun", [&] { return TextSprite("Hand Gun", 80, white, ink, 6); });
  putFresh("RewardSprites/MachineGun", [&] { return TextSprite("Machine Gun", 80, white, ink, 6); });
  putFresh("RewardSprites/ShotGun", [&] { return TextSprite("Shot Gun", 80, white, ink, 6); });
  for (const std::string& skin : Constant::Shared().skinNames) {
    std::string shown = skin.rfind("PlayerSkin", 0) == 0 ? skin.substr(10) : skin;
    putFresh("RewardSprites/" + skin, [&] { return TextSprite(shown, 80, white, ink, 6); });
  }
  for (GunType g : {GunType::HandGun, GunType::MachineGun, GunType::ShotGun})
    putFresh(std::string("GunIcons/") + GunName(g), [&] { return GunIcon(g); });
  putFresh("CenterCircle", [] { return Disc(64); });
  putFresh("Cursor/NormalHand", [] { return Hand(false); });
  putFresh("Cursor/TapedHand", [] { return Hand(true); });
  putFresh("Cursor/TapedEffect", [] { return Ring(128, 8); });
}

}  // namespace ScreenSprites
