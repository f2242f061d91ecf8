/*
 * Compresses a buffer in one pass into a zlib stream: header, one fixed-code block, checksum.
 * FastZlibCompress looks up each position in a table of recent positions and sends either a
 * literal or a length and distance pair through BitWriter, with codes from Tables. PutByte
 * bypasses the bit accumulator, so it may be used only while no bits are pending, before the block
 * and after Flush.
 */
#include "game/support/fast_deflate.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace Tessel {

namespace {

constexpr int kWindow = 32768;
constexpr int kMinMatch = 4;  // matches are found through 4-byte hashes
constexpr int kMaxMatch = 258;
constexpr int kHashBits = 16;

constexpr std::array<int, 29> kLengthBase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                             31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                              2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<int, 30> kDistanceBase = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                               33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                               1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<int, 30> kDistanceExtra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Mirrors the low `bits` bits: 6 in three bits, 110, becomes 011, which is 3.
std::uint32_t Reverse(std::uint32_t code, int bits) {
  std::uint32_t r = 0;
  for (int i = 0; i < bits; ++i) r |= ((code >> i) & 1u) << (bits - 1 - i);
  return r;
}

// The fixed codes, bit-reversed for the least-significant-bit-first stream, and symbol lookups.
struct Tables {
  std::uint32_t litCode[288];
  int litBits[288];
  std::uint32_t distCode[30];
  std::uint8_t lengthSymbol[kMaxMatch + 1];  // length → index into kLengthBase
  std::uint8_t distLow[513];                 // distance 1..512 → distance symbol
  std::uint8_t distHigh[256];                // (distance − 1) >> 8 for larger distances

  Tables() {
    for (int v = 0; v < 288; ++v) {
      std::uint32_t code;
      int bits;
      if (v < 144) code = 0x30u + static_cast<std::uint32_t>(v), bits = 8;
      else if (v < 256) code = 0x190u + static_cast<std::uint32_t>(v - 144), bits = 9;
      else if (v < 280) code = static_cast<std::uint32_t>(v - 256), bits = 7;
      else code = 0xC0u + static_cast<std::uint32_t>(v - 280), bits = 8;
      litCode[v] = Reverse(code, bits);
      litBits[v] = bits;
    }
    for (int d = 0; d < 30; ++d) distCode[d] = Reverse(static_cast<std::uint32_t>(d), 5);
    // `s` only moves forward as the length grows, so one sweep fills the table. Length 258 moves
    // on to the last entry, which needs no extra bits.
    for (int s = 0, len = 3; len <= kMaxMatch; ++len) {
      while (s + 1 < 29 && kLengthBase[static_cast<size_t>(s + 1)] <= len) ++s;
      lengthSymbol[len] = static_cast<std::uint8_t>(s);
    }
    for (int s = 0, d = 1; d <= 512; ++d) {
      while (s + 1 < 30 && kDistanceBase[static_cast<size_t>(s + 1)] <= d) ++s;
      distLow[d] = static_cast<std::uint8_t>(s);
    }
    // Above 512 each distance symbol covers whole blocks of 256, so the first distance of a block
    // answers for the rest. Distance 1000 gives index 3, whose first distance is 769, and so
    // symbol 19.
    for (int i = 0; i < 256; ++i) {
      const int d = (i << 8) + 1;
      int s = 0;
      while (s + 1 < 30 && kDistanceBase[static_cast<size_t>(s + 1)] <= d) ++s;
      distHigh[i] = static_cast<std::uint8_t>(s);
    }
  }
};

const Tables& FixedTables() {
  static const Tables tables;
  return tables;
}

// Collects bits from the low end up and stores each byte as it fills, leaving at most 7 pending
// between calls. The caller owns the buffer and must size it for the whole output.
class BitWriter {
 public:
  explicit BitWriter(unsigned char* out) : out_(out) {}
  void Put(std::uint32_t bits, int count) {
    // Bits of the argument above `count` have to be zero, or they would be mixed into the codes
    // that follow.
    acc_ |= static_cast<std::uint64_t>(bits) << filled_;
    filled_ += count;
    while (filled_ >= 8) {
      out_[pos_++] = static_cast<unsigned char>(acc_);
      acc_ >>= 8;
      filled_ -= 8;
    }
  }
  void PutByte(unsigned char b) { out_[pos_++] = b; }
  void Flush() {
    if (filled_ > 0) Put(0, 8 - filled_);
  }
  size_t size() const { return pos_; }

 private:
  unsigned char* out_;
  size_t pos_ = 0;
  std::uint64_t acc_ = 0;
  int filled_ = 0;
};

// The copy allows a read at any alignment. Byte order does not matter, since the value is only
// hashed and compared with others read the same way.
std::uint32_t Read32(const unsigned char* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

std::uint32_t Adler32(const unsigned char* data, size_t size) {
  std::uint32_t a = 1, b = 0;
  while (size > 0) {
    const size_t n = size < 5552 ? size : 5552;  // the most bytes before the sums can overflow
    for (size_t i = 0; i < n; ++i) {
      a += data[i];
      b += a;
    }
    // Reducing once per chunk gives the same sums as reducing after each byte, with far fewer
    // divisions.
    a %= 65521u;
    b %= 65521u;
    data += n;
    size -= n;
  }
  return (b << 16) | a;
}

}  // namespace

unsigned char* FastZlibCompress(const unsigned char* data, int size, int* outSize) {
  if (size < 0 || !outSize) return nullptr;
  const Tables& t = FixedTables();
  const size_t n = static_cast<size_t>(size);
  // Worst case: every byte a 9-bit literal, plus headers.
  auto* out = static_cast<unsigned char*>(std::malloc(n + n / 8 + 64));
  if (!out) return nullptr;
  BitWriter w(out);
  w.PutByte(0x78);  // deflate, 32 KiB window
  w.PutByte(0x01);  // fastest compression; header checksum
  w.Put(1, 1);      // final block
  w.Put(1, 2);      // fixed Huffman codes

  // Each slot keeps only the latest position with its hash, and -1 means none yet. There are no
  // chains, so one candidate is tried per position.
  std::vector<int> head(size_t{1} << kHashBits, -1);
  auto literal = [&](unsigned char c) { w.Put(t.litCode[c], t.litBits[c]); };
  size_t i = 0;
  // Read32 needs four bytes, so the last few that no match covers go out as literals below.
  while (i + kMinMatch <= n) {
    const std::uint32_t h = (Read32(data + i) * 2654435761u) >> (32 - kHashBits);
    const int candidate = head[h];
    // Stored after the old entry is read; otherwise the position would find itself at distance 0.
    head[h] = static_cast<int>(i);
    // The sign test comes first because -1 is no index. The four bytes are compared because
    // different data can share a hash.
    if (candidate >= 0 && i - static_cast<size_t>(candidate) <= kWindow &&
        Read32(data + candidate) == Read32(data + i)) {
      const size_t limit = (n - i) < kMaxMatch ? n - i : kMaxMatch;
      // A match may run into the bytes it is producing: for ten equal bytes, the first is a
      // literal and the rest one match of length 9 at distance 1.
      size_t len = kMinMatch;
      while (len < limit && data[static_cast<size_t>(candidate) + len] == data[i + len]) ++len;
      const int distance = static_cast<int>(i) - candidate;
      // Length 20 gives index 12 with base 19, so symbol 269 is sent, then 1 in two extra bits.
      const int ls = t.lengthSymbol[len];
      const int lsym = 257 + ls;
      w.Put(t.litCode[lsym], t.litBits[lsym]);
      if (kLengthExtra[static_cast<size_t>(ls)])
        w.Put(static_cast<std::uint32_t>(static_cast<int>(len) - kLengthBase[static_cast<size_t>(ls)]),
              kLengthExtra[static_cast<size_t>(ls)]);
      const int ds = distance <= 512 ? t.distLow[distance] : t.distHigh[(distance - 1) >> 8];
      w.Put(t.distCode[ds], 5);
      if (kDistanceExtra[static_cast<size_t>(ds)])
        w.Put(static_cast<std::uint32_t>(distance - kDistanceBase[static_cast<size_t>(ds)]),
              kDistanceExtra[static_cast<size_t>(ds)]);
      // Positions inside the match are not entered in the table, which saves time but can miss
      // later matches.
      i += len;
    } else {
      literal(data[i++]);
    }
  }
  while (i < n) literal(data[i++]);
  w.Put(t.litCode[256], t.litBits[256]);  // end of block
  w.Flush();
  // Taken over the uncompressed input and stored high byte first, unlike the bit stream before it.
  const std::uint32_t adler = Adler32(data, n);
  for (int shift = 24; shift >= 0; shift -= 8) w.PutByte(static_cast<unsigned char>(adler >> shift));
  *outSize = static_cast<int>(w.size());
  return out;
}

}  // namespace Tessel
