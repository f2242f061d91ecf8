// Shattering cost: a bevelled cube (1 m, the level's block mesh) cut into 8 pieces by three
// generations of random planes, as a destructible block or a crate breaks on demand: slicing,
// capping, the new scene objects and the re-centring of each piece. Prints the median of many
// breaks, and the bare mesh slicing of the same three generations for comparison.
//
// `bench_blocks --textures DIR` writes the four crack textures there as PNG files instead.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "bench/common/bevel_break.h"
#include "engine/core/engine.h"
#include "engine/render/render_world.h"
#include "engine/render/renderer.h"
#include "engine/slicing/mesh_slicer.h"
#include "engine/render/texture.h"
#include "game/combat/crack_textures.h"
#include "game/combat/mesh_breaker.h"

namespace {
using Clock = std::chrono::steady_clock;
using bench::Median;
}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string_view(argv[1]) == "--textures") {
    for (std::string_view path : {CrackTextures::kCrack1, CrackTextures::kCrack2, CrackTextures::kCrackB1,
                                  CrackTextures::kCrackB2}) {
      const std::string file = std::string(argv[2]) + "/" + std::string(path.substr(path.rfind('/') + 1)) + ".png";
      if (!CrackTextures::Make(path)->SaveToFile(file)) return 1;
      std::printf("%s\n", file.c_str());
    }
    return 0;
  }
  const int rounds = 400;
  size_t pieces = 0;
  const double breakMedian = bench::MedianBevelBreakMs(rounds, &pieces);
  std::vector<double> sliceMs;
  const auto whole = engine::meshes::BevelledCube();
  const engine::Vector3 normals[3] = {{0.4f, 0.9f, -0.2f}, {-0.7f, 0.1f, 0.6f}, {0.2f, -0.3f, -0.95f}};
  for (int i = 0; i < rounds; ++i) {
    const auto t0 = Clock::now();
    std::vector<std::shared_ptr<engine::Mesh>> parts{whole};
    for (const engine::Vector3& n : normals) {
      std::vector<std::shared_ptr<engine::Mesh>> next;
      for (const auto& p : parts) {
        auto a = std::make_shared<engine::Mesh>(), b = std::make_shared<engine::Mesh>();
        engine::MeshSlicer::Slice(*p, p->bounds().center, n, *a, *b);
        next.push_back(a);
        next.push_back(b);
      }
      parts = std::move(next);
    }
    sliceMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  std::printf("bevelled cube: %zu vertices, %zu triangles; %zu pieces per break, %d breaks\n", whole->vertices().size(),
              whole->triangles().size() / 3, pieces, rounds);
  std::printf("mesh_slice_only_8: %.3f ms\n", Median(sliceMs));
  std::printf("slice_bevel_8: %.3f ms\n", breakMedian);
  return 0;
}
