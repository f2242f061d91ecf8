/*
 * Converts between WAV bytes and interleaved float samples. Reading goes from ReadWav, which loads
 * the whole file, to DecodeWav, which walks the chunks, checks the format and scales the samples
 * to floats. Writing builds the complete file in memory, then puts it on disk through a temporary
 * file. Failures are reported by a false return with a message in `error`, and the output clip is
 * assigned only once decoding has succeeded.
 */
#include "engine/audio/wav.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace engine {

namespace {
// Builds the value byte by byte, lowest first, so it works for unaligned data and whatever the
// host's byte order.
std::uint32_t U32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t U16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
void Put16(std::vector<unsigned char>& b, std::uint16_t v) {
  b.push_back(static_cast<unsigned char>(v & 0xff));
  b.push_back(static_cast<unsigned char>(v >> 8));
}
void Put32(std::vector<unsigned char>& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xff));
}
void PutTag(std::vector<unsigned char>& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }
}  // namespace

bool DecodeWav(const std::vector<unsigned char>& bytes, AudioClip& out, std::string& error) {
  const size_t n = bytes.size();
  const unsigned char* d = bytes.data();
  // The RIFF size at offset 4 is not consulted; the real byte count bounds the walk below.
  if (n < 12 || std::memcmp(d, "RIFF", 4) != 0 || std::memcmp(d + 8, "WAVE", 4) != 0) {
    error = "not a RIFF/WAVE file";
    return false;
  }
  int format = 0, channels = 0, rate = 0, bits = 0;
  const unsigned char* data = nullptr;
  size_t dataSize = 0;
  size_t pos = 12;
  // Chunks may come in any order and unknown ones are skipped. Each turn needs room for the 8-byte
  // header of tag and size.
  while (pos + 8 <= n) {
    const unsigned char* chunk = d + pos;
    size_t size = U32(chunk + 4);
    size_t body = pos + 8;
    size_t avail = n - body;
    if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16 && avail >= 16) {
      format = U16(d + body);
      channels = U16(d + body + 2);
      rate = static_cast<int>(U32(d + body + 4));
      bits = U16(d + body + 14);
      // The extensible form keeps the real format code in the first two bytes of its sub-format
      // field, 24 bytes into the chunk.
      if (format == 0xFFFE && size >= 26 && avail >= 26) format = U16(d + body + 24);  // extensible
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      data = d + body;
      // A file cut short, or with a data size larger than what follows, still yields the samples
      // that are there.
      dataSize = size < avail ? size : avail;
    }
    // Chunk bodies are padded to an even length: a body at 20 with size 5 puts the next header at
    // 26.
    pos = body + size + (size & 1);
  }
  if (!format || !data) {
    error = "missing fmt or data chunk";
    return false;
  }
  if (channels < 1 || rate < 1) {
    error = "bad channel count or sample rate";
    return false;
  }
  bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
  bool flt = format == 3 && bits == 32;
  if (!pcm && !flt) {
    error = "unsupported sample format " + std::to_string(format) + "/" + std::to_string(bits) + " bit";
    return false;
  }
  const size_t bytesPerSample = static_cast<size_t>(bits / 8);
  // Rounds down to whole frames: 11 bytes of 16-bit stereo give 5 samples, then 2 frames, so 4
  // samples are kept.
  const size_t count = dataSize / bytesPerSample / static_cast<size_t>(channels) * static_cast<size_t>(channels);
  std::vector<float> samples(count);
  for (size_t i = 0; i < count; ++i) {
    const unsigned char* s = data + i * bytesPerSample;
    float v = 0;
    if (flt) {
      std::uint32_t u = U32(s);
      std::memcpy(&v, &u, 4);
    } else if (bits == 8) {
      // 8-bit samples are unsigned with silence at 128, so 0 becomes -1 and 128 becomes 0; the
      // wider formats are signed.
      v = (static_cast<float>(s[0]) - 128.0f) / 128.0f;
    } else if (bits == 16) {
      v = static_cast<float>(static_cast<std::int16_t>(U16(s))) / 32768.0f;
    } else if (bits == 24) {
      // The three bytes go to the top of the word so that the shift back down extends the sign: FF
      // FF FF becomes FFFFFF00 and then -1.
      std::int32_t x = static_cast<std::int32_t>(static_cast<std::uint32_t>(s[0]) << 8 | static_cast<std::uint32_t>(s[1]) << 16 |
                                                 static_cast<std::uint32_t>(s[2]) << 24) >> 8;
      v = static_cast<float>(x) / 8388608.0f;
    } else {
      // Divided as a double, since a float cannot hold all 32-bit integers exactly; rounding
      // happens once, at the end.
      v = static_cast<float>(static_cast<double>(static_cast<std::int32_t>(U32(s))) / 2147483648.0);
    }
    samples[i] = v;
  }
  // The clip is replaced as a whole but keeps the name it came in with.
  out = AudioClip(out.name(), channels, rate, std::move(samples));
  return true;
}

bool ReadWav(const std::filesystem::path& path, AudioClip& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path.string();
    return false;
  }
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return DecodeWav(bytes, out, error);
}

bool WriteWav(const std::filesystem::path& path, const std::vector<float>& samples, int channels, int sampleRate,
              std::string& error) {
  if (channels < 1 || sampleRate < 1) {
    error = "bad channel count or sample rate";
    return false;
  }
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::vector<unsigned char> b;
  b.reserve(44 + dataBytes);
  PutTag(b, "RIFF");
  // The RIFF size leaves out its own 8 bytes: the 44-byte header less 8 is 36, plus the data.
  Put32(b, 36 + dataBytes);
  PutTag(b, "WAVE");
  PutTag(b, "fmt ");
  Put32(b, 16);
  Put16(b, 1);
  Put16(b, static_cast<std::uint16_t>(channels));
  Put32(b, static_cast<std::uint32_t>(sampleRate));
  Put32(b, static_cast<std::uint32_t>(sampleRate * channels * 2));
  Put16(b, static_cast<std::uint16_t>(channels * 2));
  Put16(b, 16);
  PutTag(b, "data");
  Put32(b, dataBytes);
  for (float v : samples) {
    // Clamped first, because a value beyond the 16-bit range would wrap in the cast. Full scale
    // maps to 32767 and -32767.
    v = v < -1 ? -1 : (v > 1 ? 1 : v);
    auto s = static_cast<std::int16_t>(std::lround(v * 32767.0f));
    Put16(b, static_cast<std::uint16_t>(s));
  }
  std::error_code ec;
  // An error here is not reported at once; a folder that is still absent makes opening the
  // temporary file fail below.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  std::filesystem::path tmp = path;
  tmp += ".tmp";
  {
    std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
    if (!o) {
      error = "cannot write " + tmp.string();
      return false;
    }
    o.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    o.flush();
    if (!o) {
      error = "write failed " + tmp.string();
      return false;
    }
  }
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    error = "cannot replace " + path.string() + ": " + ec.message();
    return false;
  }
  return true;
}

}  // namespace engine
