#include "game/combat/gun_shape.h"

#include <array>

namespace {

// Sizes are about one and a half times a real gun's, so that a gun still shows on a fighter a
// hundred pixels tall.
constexpr std::array<GunPart, 4> kHandGun{{
    {{0, 0.03f, 0.08f}, {0.06f, 0.07f, 0.27f}, true},    // slide
    {{0, -0.06f, -0.02f}, {0.05f, 0.15f, 0.07f}, false},  // grip
    {{0, -0.025f, 0.04f}, {0.015f, 0.05f, 0.06f}, true},  // trigger guard
    {{0, 0.075f, 0.19f}, {0.015f, 0.02f, 0.02f}, true},   // front sight
}};

constexpr std::array<GunPart, 7> kMachineGun{{
    {{0, 0.03f, 0.14f}, {0.07f, 0.1f, 0.42f}, true},      // body
    {{0, 0.04f, 0.47f}, {0.035f, 0.035f, 0.26f}, true},   // barrel
    {{0, -0.11f, 0.18f}, {0.05f, 0.2f, 0.07f}, true},     // magazine
    {{0, -0.06f, -0.01f}, {0.05f, 0.13f, 0.06f}, false},  // grip
    {{0, 0.0f, -0.2f}, {0.06f, 0.12f, 0.2f}, false},      // stock
    {{0, 0.1f, 0.12f}, {0.02f, 0.05f, 0.16f}, true},      // carry handle
    {{0, -0.02f, 0.36f}, {0.06f, 0.06f, 0.14f}, false},   // hand guard
}};

constexpr std::array<GunPart, 5> kShotGun{{
    {{0, 0.04f, 0.34f}, {0.075f, 0.075f, 0.7f}, true},    // barrel
    {{0, -0.03f, 0.42f}, {0.09f, 0.065f, 0.2f}, false},   // pump
    {{0, 0.01f, 0.02f}, {0.07f, 0.11f, 0.16f}, true},     // receiver
    {{0, -0.07f, -0.03f}, {0.05f, 0.12f, 0.06f}, false},  // grip
    {{0, -0.04f, -0.24f}, {0.07f, 0.15f, 0.3f}, false},   // stock
}};

}  // namespace

std::span<const GunPart> GunShape(GunType gun) {
  switch (gun) {
    case GunType::MachineGun: return kMachineGun;
    case GunType::ShotGun: return kShotGun;
    case GunType::HandGun: break;
  }
  return kHandGun;
}

engine::Vector3 GunMuzzle(GunType gun) {
  switch (gun) {
    case GunType::MachineGun: return {0, 0.04f, 0.6f};
    case GunType::ShotGun: return {0, 0.04f, 0.69f};
    case GunType::HandGun: break;
  }
  return {0, 0.03f, 0.215f};
}
