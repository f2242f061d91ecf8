/*
 * Turns the call stacks gathered by alloc_count into a text report of who allocates. FrameName
 * names an address from the executable's nm table first, then from the dynamic symbols, and last
 * as a bare library offset. Plumbing and EngineOrBelow then class a frame by the text of that
 * name, so a change to FrameName's format changes the grouping too. WriteSiteReport adds a stack's
 * count to one caller group and one game group, and prints both tables before the stacks
 * themselves.
 */
#include "bench/play/site_report.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tools/alloc_count/alloc_count.h"

namespace bench_play {

namespace {

// The demangler returns a malloc'd buffer, which the unique_ptr frees. A name it rejects comes
// back unchanged.
std::string Demangled(const char* mangled) {
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> plain(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
  return status == 0 && plain ? std::string(plain.get()) : std::string(mangled);
}

// The executable's own symbols, local ones included (lambdas, coroutine bodies, functions in
// unnamed namespaces), which the dynamic symbol table lacks. Read once through nm.
class ExecutableSymbols {
 public:
  ExecutableSymbols() {
    Dl_info self{};
    // The address of a function in this code tells which loaded file to read and where it was
    // loaded. If that lookup or starting nm fails, the table stays empty and FrameName falls back
    // to the dynamic symbols.
    if (!dladdr(reinterpret_cast<void*>(&Demangled), &self) || !self.dli_fname) return;
    base_ = reinterpret_cast<std::uintptr_t>(self.dli_fbase);
    // The -n option prints symbols in address order. NameOf's binary search needs that order, and
    // nothing here sorts the table again.
    const std::string command = "nm -n --defined-only '" + std::string(self.dli_fname) + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe)) {
      char type = 0;
      unsigned long long address = 0;
      char name[4000];
      if (std::sscanf(line, "%llx %c %3999s", &address, &type, name) != 3) continue;
      // Keeps text symbols (t local, T global) and weak ones, where inline functions and template
      // instances usually land. Data symbols would give wrong neighbours to a code address.
      if (type != 't' && type != 'T' && type != 'w' && type != 'W') continue;
      symbols_.push_back({static_cast<std::uintptr_t>(address), name});
    }
    pclose(pipe);
  }
  // "name +0xN" for an address inside the executable; empty when it is elsewhere or unknown.
  std::string NameOf(const void* address, const Dl_info& info) const {
    if (symbols_.empty() || reinterpret_cast<std::uintptr_t>(info.dli_fbase) != base_) return {};
    const std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(address) - base_;
    // Finds the first symbol beyond the offset and steps back to the one that starts at or before
    // it. With symbols at 0x1000 and 0x1400, offset 0x1234 stops at 0x1400, steps back to 0x1000
    // and gives " +0x234". An offset before the first symbol has no name.
    auto it = std::upper_bound(symbols_.begin(), symbols_.end(), offset,
                               [](std::uintptr_t a, const Symbol& s) { return a < s.address; });
    if (it == symbols_.begin()) return {};
    --it;
    char off[32];
    std::snprintf(off, sizeof off, " +0x%zx", static_cast<std::size_t>(offset - it->address));
    return Demangled(it->name.c_str()) + off;
  }

 private:
  struct Symbol {
    std::uintptr_t address;
    std::string name;
  };
  std::uintptr_t base_ = 0;
  std::vector<Symbol> symbols_;
};

// Spelled-out standard types in their everyday names, then cut to a readable length.
std::string Shortened(std::string name) {
  // Order matters: the full string type must be replaced before the bare "std::__cxx11::" prefix,
  // or its long spelling would no longer match.
  static const std::pair<const char*, const char*> everyday[] = {
      {"std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >", "std::string"},
      {"std::basic_string_view<char, std::char_traits<char> >", "std::string_view"},
      {"std::__cxx11::", "std::"},
      {"nlohmann::json_abi_v3_11_2::", "nlohmann::"},
  };
  for (const auto& [from, to] : everyday)
    for (auto at = name.find(from); at != std::string::npos; at = name.find(from, at))
      name.replace(at, std::char_traits<char>::length(from), to);
  if (name.size() > 100) name = name.substr(0, 97) + "...";
  return name;
}

// One frame as "function +0xN", or "library+0xN" when nothing names it. Return addresses point
// after the call, so the frame is looked up one byte earlier.
std::string FrameName(const ExecutableSymbols& exe, void* frame) {
  // A return address 0x20 bytes into a function is thus shown as +0x1f, and a call that is the
  // last instruction of its function is not credited to the function after it.
  void* inside = static_cast<char*>(frame) - 1;
  Dl_info info{};
  if (!dladdr(inside, &info)) return "?";
  std::string name = exe.NameOf(inside, info);
  if (name.empty() && info.dli_sname) {
    char off[32];
    std::snprintf(off, sizeof off, " +0x%zx",
                  static_cast<std::size_t>(static_cast<char*>(inside) - static_cast<char*>(info.dli_saddr)));
    name = Demangled(info.dli_sname) + off;
  }
  std::string file = info.dli_fname ? info.dli_fname : "?";
  if (const auto slash = file.rfind('/'); slash != std::string::npos) file = file.substr(slash + 1);
  if (name.empty()) {
    char off[32];
    std::snprintf(off, sizeof off, "+0x%zx",
                  static_cast<std::size_t>(static_cast<char*>(inside) - static_cast<char*>(info.dli_fbase)));
    return file + off;
  }
  return Shortened(name) + " (" + file + ")";
}

// The allocator, the standard library and the C library: frames that say how, not who.
bool Plumbing(const std::string& frame) {
  // Prefixes are matched at the start of the name only. "void std::" is listed because function
  // templates demangle with their return type in front.
  static const char* const prefixes[] = {"operator new", "malloc", "calloc", "realloc", "posix_memalign",
                                         "aligned_alloc", "memalign", "std::", "__gnu_cxx::", "void std::",
                                         "alloc_count::"};
  for (const char* p : prefixes)
    if (frame.rfind(p, 0) == 0) return true;
  return frame.find("(libstdc++") != std::string::npos || frame.find("(libc.so") != std::string::npos;
}

// Frames of the engine and of the libraries under it, which say where but not which part of the game.
bool EngineOrBelow(const std::string& frame) {
  // "lib" catches library frames that have no symbol, and "?" those that dladdr cannot place. The
  // space after "main" matches "main +0x..." without taking in longer names that begin the same
  // way.
  static const char* const prefixes[] = {"engine::", "void engine::", "bt", "Inplace", "lib", "nlohmann::", "?",
                                         "bench_play::", "main ", "_start", "__libc_start"};
  for (const char* p : prefixes)
    if (frame.rfind(p, 0) == 0) return true;
  return Plumbing(frame);
}

// Drops the offset and file so that different call sites in one function fall into one group:
// "Foo() +0x1f (game)" becomes "Foo()". Shortened may have cut the offset away, and then the
// trailing " (file)" is removed instead, provided the file name holds no space. A bare
// "library+0xN" stays whole.
std::string FunctionOnly(const std::string& frame) {
  if (const auto plus = frame.find(" +0x"); plus != std::string::npos) return frame.substr(0, plus);
  const auto open = frame.rfind(" (");
  return open != std::string::npos && frame.back() == ')' && frame.find(' ', open + 1) == std::string::npos
             ? frame.substr(0, open)
             : frame;
}

}  // namespace

// `top` and `depth` limit just the list of stacks at the end; the two tables cover all the stacks
// returned. `frames` serves as the divisor for the per-frame figures, and zero makes them 0
// instead of dividing by it.
void WriteSiteReport(std::ostream& out, int top, int depth, long frames) {
  std::vector<alloc_count::Site> sites(static_cast<std::size_t>(alloc_count::kSiteSlots));
  const int n = alloc_count::TopSites(sites.data(), alloc_count::kSiteSlots);
  const ExecutableSymbols exe;
  long total = 0;
  std::map<std::string, long> byCaller;  // the first frame that is not plumbing, with its own caller
  std::map<std::string, long> byGame;    // the first frame above the engine
  for (int i = 0; i < n; ++i) {
    const alloc_count::Site& site = sites[static_cast<std::size_t>(i)];
    total += site.count;
    std::string caller = "?";
    for (int k = 0; k < site.depth; ++k) {
      const std::string f = FrameName(exe, site.frames[k]);
      if (Plumbing(f)) continue;
      caller = FunctionOnly(f);
      // The next frame out is added as it stands, even if it is plumbing itself. A stack made up
      // of plumbing alone is grouped under "?".
      if (k + 1 < site.depth) caller += "  <-  " + FunctionOnly(FrameName(exe, site.frames[k + 1]));
      break;
    }
    byCaller[caller] += site.count;
    // Searches from the innermost frame outwards, so the game function nearest the allocation gets
    // the count. The label stays if the recorded depth ends before any game frame.
    std::string game = "(the engine alone)";
    for (int k = 0; k < site.depth; ++k)
      if (const std::string f = FrameName(exe, site.frames[k]); !EngineOrBelow(f)) {
        game = FunctionOnly(f);
        break;
      }
    byGame[game] += site.count;
  }
  const double perFrame = frames > 0 ? 1.0 / static_cast<double>(frames) : 0.0;
  out << "allocations counted: " << total << " over " << frames << " frames in " << n << " distinct stacks";
  if (alloc_count::SitesDropped() > 0) out << " (and " << alloc_count::SitesDropped() << " in stacks beyond the table)";
  auto table = [&](const char* title, const std::map<std::string, long>& groups) {
    out << "\n" << title << ":\n";
    std::vector<std::pair<long, std::string>> rows;
    for (const auto& [name, count] : groups) rows.push_back({count, name});
    // Sorting through reverse iterations puts the largest count first; equal counts come out in
    // reverse name order.
    std::sort(rows.rbegin(), rows.rend());
    for (const auto& [count, name] : rows) {
      char figures[64];
      std::snprintf(figures, sizeof figures, "%8ld %7.3f/frame  ", count, static_cast<double>(count) * perFrame);
      out << figures << name << "\n";
    }
  };
  table("by the game code above the engine (the first frame outside the engine, Bullet and the standard library)",
        byGame);
  table("by caller (the first frame outside the allocator and the standard library, and its caller)", byCaller);
  out << "\nthe " << std::min(top, n) << " most frequent stacks:\n";
  for (int i = 0; i < n && i < top; ++i) {
    const alloc_count::Site& site = sites[static_cast<std::size_t>(i)];
    char figures[64];
    std::snprintf(figures, sizeof figures, "#%d  %ld allocations (%.3f per frame)\n", i + 1, site.count,
                  static_cast<double>(site.count) * perFrame);
    out << figures;
    for (int k = 0; k < std::min(site.depth, depth); ++k) out << "    " << FrameName(exe, site.frames[k]) << "\n";
  }
}

}  // namespace bench_play
