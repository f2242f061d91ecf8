#pragma once
// A light scramble for small local files: each byte exclusive-or'ed with a key byte, preceded by a
// four-byte checksum (most significant byte first) over the scrambled bytes. It keeps casual
// editing out; it is not encryption.
//
// The checksum: start from kHashStart and, for each byte, h = h * kHashMultiplier + byte (mod 2^32).
// Start value, multiplier and the statistics file's key are per-build settings, given as compile
// definitions (TIDEFIRE_ADSTATS_KEY, TIDEFIRE_ADSTATS_HASH_START, TIDEFIRE_ADSTATS_HASH_MULTIPLIER;
// see docs/ads.md); the defaults below are used otherwise. Writer and reader of one build agree.
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#ifndef TIDEFIRE_ADSTATS_KEY
#define TIDEFIRE_ADSTATS_KEY "Qm4TzR8wLk2V"
#endif
#ifndef TIDEFIRE_ADSTATS_HASH_START
#define TIDEFIRE_ADSTATS_HASH_START 0x6A09E667u
#endif
#ifndef TIDEFIRE_ADSTATS_HASH_MULTIPLIER
#define TIDEFIRE_ADSTATS_HASH_MULTIPLIER 0x01000193u
#endif

namespace Tessel {

class WeakEncrypter {
 public:
  using Bytes = std::vector<std::uint8_t>;
  static constexpr std::uint32_t kHashStart = TIDEFIRE_ADSTATS_HASH_START;
  static constexpr std::uint32_t kHashMultiplier = TIDEFIRE_ADSTATS_HASH_MULTIPLIER;
  static_assert(kHashMultiplier % 2 == 1, "the checksum multiplier must be odd");

  // No key (none or empty): the plain UTF-8 bytes, without a checksum, and a warning.
  static Bytes Encrypt(std::string_view text, std::optional<std::string_view> key);
  // The same bytes, written over `out` (its storage kept between calls).
  static void EncryptInto(std::string_view text, std::optional<std::string_view> key, Bytes& out);
  // None for fewer than four bytes or a checksum that does not match. No key: the bytes as text.
  static std::optional<std::string> Decrypt(const Bytes* encrypted, std::optional<std::string_view> key);
  static std::uint32_t UpdateHash(std::uint32_t prev, std::uint8_t newByte) {
    return prev * kHashMultiplier + newByte;
  }

  // Synchronous helpers (the game itself uses Encrypt/Decrypt with FileWriter).
  static void Save(std::string_view text, std::string_view key, const std::string& path);
  // Reads and decrypts `path` (refused unread when it is not a regular file or beyond the storage's
  // read bound); returns the failure, or none with `text` set.
  static std::exception_ptr Load(std::string_view key, const std::string& path, std::string& text);
};

}  // namespace Tessel
