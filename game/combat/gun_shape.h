#pragma once
// The shapes of the guns: each gun is a handful of boxes in the gun's own frame (x across, y up,
// z along the barrel, the grip at the origin), so that the three read apart by their outline: a
// short hand gun with a grip, a machine gun with a long body, a magazine and a stock, a shotgun
// with a long thick barrel, a pump under it and a wide stock. The 3-D models and the 2-D icons are
// both made from these boxes, so the weapon list and the reward windows show the guns' own shapes.
#include <span>

#include "engine/math/vector3.h"
#include "game/data/gun_type.h"

struct GunPart {
  engine::Vector3 center;  // metres, in the gun's frame
  engine::Vector3 size;
  bool dark;               // metal (dark) or furniture (lighter)
};

// The boxes of `gun`, and where its muzzle is.
std::span<const GunPart> GunShape(GunType gun);
engine::Vector3 GunMuzzle(GunType gun);
