#pragma once
// The guns a character can hold, with their stored integer codes.
enum class GunType : int { HandGun = 0, MachineGun = 1, ShotGun = 2 };

inline constexpr bool IsValidGunCode(long long code) { return code >= 0 && code <= 2; }
