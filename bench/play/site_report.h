#pragma once
// The call-site break-down of counted allocations: the most frequent call stacks, each frame
// named through the dynamic symbol table and demangled.
#include <ostream>

namespace bench_play {

// Writes the `top` most frequent recorded stacks, `depth` frames each, out of `frames` frames.
void WriteSiteReport(std::ostream& out, int top, int depth, long frames);

}  // namespace bench_play
