#pragma once
// The shattering measurement both the blocks and the combat benchmarks print: a bevelled cube (the
// level's block mesh) broken into 8 pieces by three generations of random cuts, as a block or a
// crate breaks on demand. Returns the median break time in milliseconds.
#include <algorithm>
#include <chrono>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/render_world.h"
#include "engine/render/renderer.h"
#include "game/combat/mesh_breaker.h"

namespace bench {

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

inline double MedianBevelBreakMs(int rounds, size_t* piecesOut = nullptr) {
  engine::EngineOptions options;
  options.seeded = true;
  options.seed = 7;
  engine::Engine eng(options);
  engine::GameObject* level = eng.scene().CreateGameObject("Level");
  std::vector<double> ms;
  for (int i = 0; i < rounds; ++i) {
    engine::GameObject* block = engine::CreatePrimitive(eng.scene(), engine::PrimitiveType::BevelledCube, "Block");
    block->transform()->SetParent(level->transform(), false);
    block->transform()->set_localPosition({0, 1, 0});
    block->transform()->set_localEulerAngles({0, 15, 0});
    auto* renderer = block->GetComponent<engine::MeshRenderer>();
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<engine::Renderer*> result = MeshBreaker::Break(*renderer, 3, level->transform(), nullptr);
    const auto t1 = std::chrono::steady_clock::now();
    if (piecesOut) *piecesOut = result.size();
    ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    for (engine::Renderer* r : result) eng.scene().Destroy(r->gameObject());
    eng.Frame(1.0f / 60);  // the cut pieces and the sliced objects go at the end of the frame
  }
  return Median(ms);
}

}  // namespace bench
