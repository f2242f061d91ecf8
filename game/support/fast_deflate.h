#pragma once
// A fast zlib stream compressor for encoding images: greedy LZ77 matching over a 32 KiB window
// with the fixed Huffman codes, one block. It trades some file size for speed: a full-screen frame
// takes a few tens of milliseconds instead of a few hundred.
#include <cstdint>

namespace Tessel {

// Compresses `size` bytes into a zlib stream allocated with malloc (release it with free), its
// length in `outSize`; nullptr when the input is negative in size or memory runs out.
unsigned char* FastZlibCompress(const unsigned char* data, int size, int* outSize);

}  // namespace Tessel
