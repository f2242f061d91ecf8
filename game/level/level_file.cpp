#include "game/level/level_file.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/math/quaternion.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// Reads one JSON object member by member, checking types and rejecting unknown members, so that a
// typo in a level file is reported instead of silently ignored.
class Reader {
 public:
  Reader(const json& object, std::string where, const fs::path& file) : j_(object), where_(std::move(where)), file_(file) {
    if (!j_.is_object()) Fail("expected an object");
  }

  [[noreturn]] void Fail(const std::string& what) const {
    throw LevelFileError(file_, (where_.empty() ? std::string() : where_ + ": ") + what);
  }
  [[noreturn]] void FailAt(const std::string& key, const std::string& what) const {
    throw LevelFileError(file_, Path(key) + ": " + what);
  }
  std::string Path(const std::string& key) const { return where_.empty() ? key : where_ + "." + key; }

  const json* Find(const std::string& key) {
    seen_.insert(key);
    auto it = j_.find(key);
    return it == j_.end() ? nullptr : &*it;
  }

  void Text(const std::string& key, std::string& out) {
    if (const json* v = Find(key)) {
      if (!v->is_string()) FailAt(key, "expected text, found " + v->dump());
      out = v->get<std::string>();
    }
  }
  void Bool(const std::string& key, bool& out) {
    if (const json* v = Find(key)) {
      if (!v->is_boolean()) FailAt(key, "expected true or false, found " + v->dump());
      out = v->get<bool>();
    }
  }
  void Number(const std::string& key, float& out) {
    if (const json* v = Find(key)) out = ToFloat(key, *v);
  }
  void Int(const std::string& key, int& out) {
    if (const json* v = Find(key)) {
      if (!v->is_number_integer()) FailAt(key, "expected a whole number, found " + v->dump());
      long long n = v->get<long long>();
      if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        FailAt(key, "number out of range: " + v->dump());
      out = static_cast<int>(n);
    }
  }
  void Vector(const std::string& key, engine::Vector3& out) {
    if (const json* v = Find(key)) {
      if (!v->is_array() || v->size() != 3) FailAt(key, "expected [x, y, z], found " + v->dump());
      out = {ToFloat(key, (*v)[0]), ToFloat(key, (*v)[1]), ToFloat(key, (*v)[2])};
    }
  }
  void Size(const std::string& key, engine::Vector3& out) {
    Vector(key, out);
    if (out.x <= 0 || out.y <= 0 || out.z <= 0) FailAt(key, "every size must be greater than 0");
  }
  void ColourValue(const std::string& key, Colour& out) {
    const json* v = Find(key);
    if (!v) return;
    if (!v->is_string()) FailAt(key, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found " + v->dump());
    std::string s = v->get<std::string>();
    bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
              std::all_of(s.begin() + 1, s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
    if (!ok) FailAt(key, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found " + v->dump());
    auto byte = [&](size_t at) { return static_cast<float>(std::stoi(s.substr(at, 2), nullptr, 16)) / 255.0f; };
    out = {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
  }
  template <class E>
  void Enum(const std::string& key, E& out, std::initializer_list<std::pair<const char*, E>> names) {
    const json* v = Find(key);
    if (!v) return;
    if (v->is_string()) {
      for (auto& [name, value] : names)
        if (v->get<std::string>() == name) {
          out = value;
          return;
        }
    } else if (v->is_number_integer()) {
      for (auto& [name, value] : names)
        if (v->get<long long>() == static_cast<long long>(value)) {
          out = value;
          return;
        }
    }
    std::string allowed;
    for (auto& [name, value] : names) allowed += (allowed.empty() ? "" : ", ") + std::string(name);
    FailAt(key, "expected one of " + allowed + ", found " + v->dump());
  }
  // Every member of the object must have been asked for.
  void Done() const {
    for (auto it = j_.begin(); it != j_.end(); ++it)
      if (!seen_.count(it.key())) FailAt(it.key(), "unknown member");
  }

 private:
  float ToFloat(const std::string& key, const json& v) const {
    if (!v.is_number()) FailAt(key, "expected a number, found " + v.dump());
    double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > 1e7) FailAt(key, "number out of range: " + v.dump());
    return static_cast<float>(d);
  }

  const json& j_;
  std::string where_;
  const fs::path& file_;
  std::set<std::string> seen_;
};

const std::initializer_list<std::pair<const char*, GunType>> kGuns = {
    {"HandGun", GunType::HandGun}, {"MachineGun", GunType::MachineGun}, {"ShotGun", GunType::ShotGun}};

std::vector<json> Items(Reader& r, const std::string& key) {
  const json* v = r.Find(key);
  if (!v) return {};
  if (!v->is_array()) r.FailAt(key, "expected a list, found " + v->dump());
  return std::vector<json>(v->begin(), v->end());
}

std::string Indexed(const std::string& key, size_t i) { return key + "[" + std::to_string(i) + "]"; }

void ReadPose(Reader& r, engine::Vector3& position, engine::Vector3& size, engine::Vector3& rotation) {
  if (!r.Find("position")) r.Fail("missing member \"position\"");
  r.Vector("position", position);
  r.Size("size", size);
  r.Vector("rotation", rotation);
}

// Extent of an axis-aligned box turned by `rotation`, along x and z.
void Grow(engine::Vector3 c, engine::Vector3 size, engine::Vector3 rotation, engine::Vector3& lo, engine::Vector3& hi) {
  engine::Quaternion q = engine::Quaternion::Euler(rotation);
  for (int i = 0; i < 8; ++i) {
    engine::Vector3 corner{(i & 1 ? 0.5f : -0.5f) * size.x, (i & 2 ? 0.5f : -0.5f) * size.y,
                           (i & 4 ? 0.5f : -0.5f) * size.z};
    engine::Vector3 p = c + q * corner;
    lo = engine::Vector3::Min(lo, p);
    hi = engine::Vector3::Max(hi, p);
  }
}

}  // namespace

LevelSpec ParseLevel(const std::string& text, const fs::path& file) {
  json root;
  try {
    root = json::parse(text);
  } catch (const json::parse_error& e) {
    throw LevelFileError(file, std::string("not valid JSON: ") + e.what());
  }
  LevelSpec level;
  level.file = file;
  Reader r(root, "", file);
  r.Text("name", level.name);
  if (const json* lv = r.Find("level")) {
    Reader l(*lv, "level", file);
    l.Enum("rewardType", level.rewardType, {{"None", RewardType::None}, {"Guns", RewardType::Guns}, {"Skin", RewardType::Skin}});
    l.Enum("gunType", level.gunType, kGuns);
    l.Done();
  }

  const auto players = Items(r, "players");
  for (size_t i = 0; i < players.size(); ++i) {
    Reader p(players[i], Indexed("players", i), file);
    LevelPlayerSpec s;
    p.Text("name", s.name);
    p.Bool("user", s.user);
    if (!p.Find("position")) p.Fail("missing member \"position\"");
    p.Vector("position", s.position);
    p.Number("rotationY", s.rotationY);
    p.Enum("modelType", s.modelType, {{"Normal", ModelType::Normal}, {"Boss", ModelType::Boss}});
    p.Enum("gunType", s.gunType, kGuns);
    p.Number("shootPower", s.shootPower);
    p.Number("recoilPower", s.recoilPower);
    p.Number("bulletPower", s.bulletPower);
    p.Done();
    level.players.push_back(s);
  }
  if (std::none_of(level.players.begin(), level.players.end(), [](const auto& p) { return p.user; }))
    throw LevelFileError(file, "no stand point for the player (a \"players\" entry with \"user\": true)");
  if (std::none_of(level.players.begin(), level.players.end(), [](const auto& p) { return !p.user; }))
    throw LevelFileError(file, "no enemy stand point (a \"players\" entry without \"user\": true)");

  const auto blocks = Items(r, "blocks");
  for (size_t i = 0; i < blocks.size(); ++i) {
    Reader b(blocks[i], Indexed("blocks", i), file);
    BlockSpec s;
    if (!b.Find("kind")) b.Fail("missing member \"kind\"");
    b.Enum("kind", s.kind, {{"Block", BlockKind::Block}, {"DestructibleBlock", BlockKind::DestructibleBlock}, {"Tnt", BlockKind::Tnt}});
    ReadPose(b, s.position, s.size, s.rotation);
    b.Number("mass", s.mass);
    if (s.mass <= 0) b.FailAt("mass", "must be greater than 0");
    b.ColourValue("color", s.colour);
    if (s.kind != BlockKind::Tnt) b.Int("破壊度", s.破壊度);
    if (s.kind != BlockKind::Block) {
      b.Number("爆発半径", s.爆発半径);
      b.Number("爆発力", s.爆発力);
    }
    if (s.kind == BlockKind::Tnt) b.Vector("敵吹飛力", s.敵吹飛力);
    b.Done();
    level.blocks.push_back(s);
  }

  const auto platforms = Items(r, "platforms");
  for (size_t i = 0; i < platforms.size(); ++i) {
    Reader p(platforms[i], Indexed("platforms", i), file);
    PlatformSpec s;
    ReadPose(p, s.position, s.size, s.rotation);
    p.ColourValue("color", s.colour);
    p.Done();
    level.platforms.push_back(s);
  }

  if (const json* w = r.Find("water")) {
    Reader wr(*w, "water", file);
    wr.Vector("center", level.water.center);
    wr.Size("size", level.water.size);
    wr.Done();
  }
  if (const json* lr = r.Find("levelRoot")) {
    Reader l(*lr, "levelRoot", file);
    LevelRootSpec s;
    l.Bool("refresh", s.refresh);
    l.Done();
    level.levelRoot = s;
  }
  r.Done();

  // The footprint must fit the drone-mode layout, where neighbouring levels stand 40 m apart
  // along x (and 30 m along z in the diagonal layout).
  engine::Vector3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
  for (const auto& b : level.blocks) Grow(b.position, b.size, b.rotation, lo, hi);
  for (const auto& p : level.platforms) Grow(p.position, p.size, p.rotation, lo, hi);
  for (const auto& p : level.players) Grow(p.position, {1, 2, 1}, {}, lo, hi);
  auto fmt1 = [](float v) {
    std::ostringstream s;
    s.precision(1);
    s << std::fixed << v;
    return s.str();
  };
  if (hi.x - lo.x > kLevelSpacingX)
    throw LevelFileError(file, "the level is " + fmt1(hi.x - lo.x) + " m wide along x; it must fit the 40 m spacing of drone mode");
  if (hi.z - lo.z > kLevelSpacingZ)
    throw LevelFileError(file, "the level is " + fmt1(hi.z - lo.z) + " m deep along z; it must fit the 30 m offset of drone mode");
  return level;
}

static std::string ReadWhole(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw LevelFileError(file, "cannot open the file");
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

LevelSpec ReadLevelFile(const fs::path& file) { return ParseLevel(ReadWhole(file), file); }

LevelSetSpec ReadLevelSet(const fs::path& setFile, const fs::path& levelsRoot) {
  json root;
  try {
    root = json::parse(ReadWhole(setFile));
  } catch (const json::parse_error& e) {
    throw LevelFileError(setFile, std::string("not valid JSON: ") + e.what());
  }
  LevelSetSpec set;
  set.file = setFile;
  Reader r(root, "", setFile);
  if (!r.Find("名前")) r.Fail("missing member \"名前\"");
  r.Text("名前", set.名前);
  r.Text("ルート名", set.ルート名);
  r.Text("背景名", set.背景名);
  r.Int("破壊被弾数", set.破壊被弾数);
  const auto levels = Items(r, "levels");
  r.Done();
  if (levels.empty()) throw LevelFileError(setFile, "levels: the set lists no level");

  std::error_code ec;
  const fs::path base = fs::weakly_canonical(levelsRoot, ec);
  for (size_t i = 0; i < levels.size(); ++i) {
    if (!levels[i].is_string()) throw LevelFileError(setFile, Indexed("levels", i) + ": expected a file name");
    fs::path level = fs::weakly_canonical(setFile.parent_path() / levels[i].get<std::string>(), ec);
    auto rel = level.lexically_relative(base);
    if (ec || rel.empty() || *rel.begin() == "..")
      throw LevelFileError(setFile, Indexed("levels", i) + ": " + levels[i].get<std::string>() + " lies outside the level folder");
    set.levels.push_back(ReadLevelFile(level));
  }
  return set;
}

std::vector<LevelSetSpec> ReadAllLevelSets(const fs::path& levelsRoot) {
  std::vector<fs::path> folders;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(levelsRoot, ec))
    if (entry.is_directory() && fs::exists(entry.path() / "set.json")) folders.push_back(entry.path());
  if (ec) throw LevelFileError(levelsRoot, "cannot read the level folder: " + ec.message());
  std::sort(folders.begin(), folders.end());
  std::vector<LevelSetSpec> sets;
  for (const auto& f : folders) sets.push_back(ReadLevelSet(f / "set.json", levelsRoot));
  return sets;
}
