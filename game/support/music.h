#pragma once
// The music loops the build synthesises (under the sound manager's asset root, "Sounds").
namespace GameMusic {

inline constexpr const char* kTheme = "music_theme";  // during play
inline constexpr const char* kCalm = "music_calm";    // behind the loading screen
// Seconds over which the loading screen's piece gives way to the play piece (both at once).
inline constexpr float kCrossfade = 1.5f;

}  // namespace GameMusic
