/*
 * Scrambles text with a repeating key behind a four-byte checksum, and reverses it. Encrypt and
 * Save go through EncryptInto, Load goes through Decrypt, and both directions share UpdateHash, so
 * the byte layout and the checksum steps must change on both sides together.
 */
#include "game/ads/weak_encrypter.h"

#include <stdexcept>

#include "engine/core/log.h"
#include "engine/core/storage.h"

namespace Tessel {

WeakEncrypter::Bytes WeakEncrypter::Encrypt(std::string_view text, std::optional<std::string_view> key) {
  Bytes out;
  EncryptInto(text, key, out);
  return out;
}

// `text` must not view bytes of `out`, which is resized and overwritten while `text` is being
// read.
void WeakEncrypter::EncryptInto(std::string_view text, std::optional<std::string_view> key, Bytes& out) {
  if (!key || key->empty()) {
    engine::Log::Warning("WeakEncrypter.Encrypt() : no key. return plain text.");
    out.assign(text.begin(), text.end());
    return;
  }
  // Empty text still gives four bytes, holding kHashStart unchanged.
  out.resize(4 + text.size());
  std::uint32_t hash = kHashStart;
  for (size_t i = 0; i < text.size(); ++i) {
    // The key repeats: with key "ab" and text "Hi!", the third byte uses 'a' again, 0x21 ^ 0x61 =
    // 0x40.
    const auto b = static_cast<std::uint8_t>(static_cast<std::uint8_t>(text[i]) ^
                                             static_cast<std::uint8_t>((*key)[i % key->size()]));
    out[4 + i] = b;
    hash = UpdateHash(hash, b);
  }
  out[0] = static_cast<std::uint8_t>(hash >> 24);
  out[1] = static_cast<std::uint8_t>(hash >> 16);
  out[2] = static_cast<std::uint8_t>(hash >> 8);
  out[3] = static_cast<std::uint8_t>(hash);
}

std::optional<std::string> WeakEncrypter::Decrypt(const Bytes* encrypted, std::optional<std::string_view> key) {
  try {
    if (!encrypted || encrypted->size() < 4) return std::nullopt;
    const Bytes& in = *encrypted;
    if (!key || key->empty()) return std::string(in.begin(), in.end());
    const std::uint32_t stored = (std::uint32_t{in[0]} << 24) | (std::uint32_t{in[1]} << 16) |
                                 (std::uint32_t{in[2]} << 8) | std::uint32_t{in[3]};
    std::uint32_t hash = kHashStart;
    std::string text(in.size() - 4, '\0');
    for (size_t i = 4; i < in.size(); ++i) {
      hash = UpdateHash(hash, in[i]);
      text[i - 4] = static_cast<char>(in[i] ^ static_cast<std::uint8_t>((*key)[(i - 4) % key->size()]));
    }
    // With an odd multiplier each step can be undone modulo 2^32, so a change to any single byte
    // after the checksum always shows up here.
    if (hash != stored) return std::nullopt;
    return text;
  } catch (const std::exception& e) {
    engine::Log::Exception(e);
    return std::nullopt;
  }
}

void WeakEncrypter::Save(std::string_view text, std::string_view key, const std::string& path) {
  const Bytes bytes = Encrypt(text, key);
  engine::Storage::WriteFileAtomic(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Failures are thrown and caught inside, then handed back as a pointer; `text` is assigned last,
// so a failed load leaves it as it was.
std::exception_ptr WeakEncrypter::Load(std::string_view key, const std::string& path, std::string& text) {
  try {
    engine::FileRead read = engine::Storage::Read(path);
    if (!read.ok()) throw engine::StorageError(path, "cannot read: " + read.reason);
    const Bytes bytes(read.bytes.begin(), read.bytes.end());
    std::optional<std::string> plain = Decrypt(&bytes, key);
    if (!plain) throw std::runtime_error("hash value not match.");
    text = std::move(*plain);
    return nullptr;
  } catch (...) {
    return std::current_exception();
  }
}

}  // namespace Tessel
