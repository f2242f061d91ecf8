#pragma once
// Level files: the authored content of one level template, and level-set files listing a set's
// levels in play order. Both are JSON; docs/levels.md describes the format. Reading validates
// everything: a bad file raises LevelFileError naming the file and the problem, and nothing of a
// set is used unless every file of it reads cleanly.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/math/vector3.h"
#include "game/data/data.h"
#include "game/data/gun_type.h"

class LevelFileError : public std::runtime_error {
 public:
  LevelFileError(const std::filesystem::path& file, const std::string& problem)
      : std::runtime_error(file.string() + ": " + problem), file_(file), problem_(problem) {}
  const std::filesystem::path& file() const { return file_; }
  const std::string& problem() const { return problem_; }

 private:
  std::filesystem::path file_;
  std::string problem_;
};

enum class ModelType : int { Normal = 0, Boss = 1 };
enum class BlockKind { Block, DestructibleBlock, Tnt };

struct Colour {
  float r = 1, g = 1, b = 1, a = 1;
};

// One stand point.
struct LevelPlayerSpec {
  std::string name;
  bool user = false;
  engine::Vector3 position{};
  float rotationY = 0;  // degrees about the vertical
  ModelType modelType = ModelType::Normal;
  GunType gunType = GunType::HandGun;
  float shootPower = 20;
  float recoilPower = 5;
  float bulletPower = 10;
};

struct BlockSpec {
  BlockKind kind = BlockKind::Block;
  engine::Vector3 position{};
  engine::Vector3 size{1, 1, 1};
  engine::Vector3 rotation{};  // Euler degrees
  float mass = 1;
  Colour colour;
  int 破壊度 = 0;                    // authored crack stage (Block, DestructibleBlock)
  float 爆発半径 = 5;                 // DestructibleBlock, Tnt
  float 爆発力 = 3000;                // DestructibleBlock, Tnt
  engine::Vector3 敵吹飛力{0, 100, 10};  // Tnt
};

struct PlatformSpec {
  engine::Vector3 position{};
  engine::Vector3 size{1, 1, 1};
  engine::Vector3 rotation{};
  Colour colour;
};

struct WaterSpec {
  engine::Vector3 center{0, -1, 0};
  engine::Vector3 size{40, 2, 30};
};

struct LevelRootSpec {
  bool refresh = false;
};

struct LevelSpec {
  std::filesystem::path file;
  std::string name;
  RewardType rewardType = RewardType::None;
  GunType gunType = GunType::HandGun;
  std::vector<LevelPlayerSpec> players;
  std::vector<BlockSpec> blocks;
  std::vector<PlatformSpec> platforms;
  WaterSpec water;
  std::optional<LevelRootSpec> levelRoot;
};

// The values of one level set (its set file) and its levels in play order.
struct LevelSetSpec {
  std::filesystem::path file;
  std::string 名前;
  std::string ルート名;
  std::string 背景名;
  int 破壊被弾数 = 3;
  std::vector<LevelSpec> levels;
};

// Drone mode lays levels out 40 m apart along x and 30 m along z; a level must fit inside that.
inline constexpr float kLevelSpacingX = 40;
inline constexpr float kLevelSpacingZ = 30;
// Counts a level may hold. A footprint of 40 m by 30 m has room for a few hundred boxes; more
// would cost each frame of play far more than the shipped levels (at most a few dozen) do.
inline constexpr size_t kMaxLevelBlocks = 300;
inline constexpr size_t kMaxLevelPlatforms = 100;
inline constexpr size_t kMaxLevelPlayers = 32;
// A level or set file larger than this is refused unread.
inline constexpr std::uint64_t kMaxLevelFileBytes = 4 << 20;

LevelSpec ParseLevel(const std::string& text, const std::filesystem::path& file);
LevelSpec ReadLevelFile(const std::filesystem::path& file);
// Reads `setFile` and every level it lists. Level paths are relative to the set file's folder and
// must stay inside `levelsRoot`.
LevelSetSpec ReadLevelSet(const std::filesystem::path& setFile, const std::filesystem::path& levelsRoot);
// Every set below `levelsRoot` (one folder each, holding "set.json"), sorted by folder name.
std::vector<LevelSetSpec> ReadAllLevelSets(const std::filesystem::path& levelsRoot);
