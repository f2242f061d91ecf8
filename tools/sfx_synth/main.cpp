// sfx_synth OUTPUT_DIR: writes the game's sound effects and music loops as 16-bit mono WAV files
// into OUTPUT_DIR.
#include <cstdio>
#include <filesystem>

#include "engine/audio/wav.h"
#include "tools/sfx_synth/music.h"
#include "tools/sfx_synth/synth.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sfx_synth OUTPUT_DIR\n");
    return 2;
  }
  std::filesystem::path dir = argv[1];
  std::vector<sfx::Effect> sounds = sfx::MakeAll();
  for (auto& loop : sfx::MakeMusic()) sounds.push_back(std::move(loop));
  for (const auto& effect : sounds) {
    std::string error;
    auto path = dir / (effect.name + ".wav");
    if (!engine::WriteWav(path, effect.samples, 1, sfx::kSampleRate, error)) {
      std::fprintf(stderr, "sfx_synth: %s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}
