#pragma once
// The twiddle tuner's class-wide lifetime schedule: drones of the next experiment live `timelimit`
// seconds, which grows by `step` per parameter trial up to `maxTime`. The manager sets all three when
// it starts; only the manager's thread touches them.
namespace drone {

struct twiddleSettings {
  static inline float timelimit = 3;
  static inline float maxTime = 30;
  static inline float step = 0.25f;

  static float increaseTimeLimit() {
    timelimit += step;
    if (timelimit > maxTime) timelimit = maxTime;
    return timelimit;
  }
};

}  // namespace drone
