#pragma once
// WAV files: reading PCM (8, 16, 24, 32 bit) and 32-bit float, mono or multi-channel; writing 16-bit PCM.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine {

// Decodes a WAV file's bytes. False with `error` set when the data is not a WAV file we can read.
bool DecodeWav(const std::vector<unsigned char>& bytes, AudioClip& out, std::string& error);
bool ReadWav(const std::filesystem::path& path, AudioClip& out, std::string& error);

// Writes interleaved float samples (clamped to [-1, 1]) as 16-bit PCM. Replaces the file safely
// (written beside it, then renamed over).
bool WriteWav(const std::filesystem::path& path, const std::vector<float>& samples, int channels, int sampleRate,
              std::string& error);

}  // namespace engine
