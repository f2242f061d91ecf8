/*
 * Turns JSON text into plain level and set structs, throwing LevelFileError at the first problem
 * found. ParseJson builds a bounded value tree, and a Reader is then wrapped around each object in
 * it; the typed getters fill a struct that already holds its defaults, so an absent optional
 * member simply keeps its default. Every lookup is remembered, which is why Done has to come after
 * the last read of an object: it rejects whatever was not asked for. A set is read by parsing its
 * own file first and then passing each listed path, once it is known to lie under the levels root,
 * through the same level parser.
 */
#include "game/level/level_file.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <sstream>

#include "engine/core/storage.h"
#include "engine/math/quaternion.h"
#include "game/data/bounded_json.h"

namespace fs = std::filesystem;

namespace {

using BoundedJson::Value;
using Kind = Value::Kind;

// The bounds of a level file: nesting of a few levels, and no list longer than the block cap.
BoundedJson::Limits LevelLimits() {
  BoundedJson::Limits l;
  l.maxDepth = 8;
  // This one limit covers every list in the file; Items applies the smaller caps, such as 32 for
  // players.
  l.maxItems = kMaxLevelBlocks;
  l.maxMembers = 64;
  l.maxTextBytes = 4096;
  return l;
}

// How a value reads in a message: its bounded excerpt, and why it cannot be used when it cannot.
std::string Shown(const Value& v) {
  return v.kind == Kind::Bad ? v.excerpt + " (" + v.text + ")" : v.excerpt;
}

// Reads one JSON object member by member, checking types and rejecting unknown members, so that a
// typo in a level file is reported instead of silently ignored.
class Reader {
 public:
  // Keeps references to the object and the file path, so both must outlive the Reader. The kind
  // check here lets the other methods take an object for granted.
  Reader(const Value& object, std::string where, const fs::path& file) : j_(object), where_(std::move(where)), file_(file) {
    if (j_.kind != Kind::Object) Fail("expected an object, found " + Shown(j_));
  }

  [[noreturn]] void Fail(const std::string& what) const {
    throw LevelFileError(file_, (where_.empty() ? std::string() : where_ + ": ") + what);
  }
  [[noreturn]] void FailAt(const std::string& key, const std::string& what) const {
    throw LevelFileError(file_, Path(key) + ": " + what);
  }
  // With where_ "blocks[3]", the key "mass" reads "blocks[3].mass"; for the root object, whose
  // where_ is empty, the key stands alone.
  std::string Path(const std::string& key) const { return where_.empty() ? key : where_ + "." + key; }

  const Value* Find(const std::string& key) {
    // Recorded even when the member is absent. Looking a key up twice, as the required-member
    // checks do before the typed read, changes nothing.
    seen_.insert(key);
    return j_.Find(key);
  }

  void Text(const std::string& key, std::string& out) {
    if (const Value* v = Find(key)) {
      if (v->kind != Kind::Text) FailAt(key, "expected text, found " + Shown(*v));
      out = v->text;
    }
  }
  void Bool(const std::string& key, bool& out) {
    if (const Value* v = Find(key)) {
      if (v->kind != Kind::Bool) FailAt(key, "expected true or false, found " + Shown(*v));
      out = v->boolean;
    }
  }
  void Number(const std::string& key, float& out) {
    if (const Value* v = Find(key)) out = ToFloat(key, *v);
  }
  void Int(const std::string& key, int& out) {
    if (const Value* v = Find(key)) {
      // Judged by how the number is written, not by its value: 3.0 and 1e2 are refused although
      // both are whole.
      if (v->kind != Kind::Number || v->text.find_first_of(".eE") != std::string::npos)
        FailAt(key, "expected a whole number, found " + Shown(*v));
      std::optional<std::int64_t> n = BoundedJson::ToInteger(v->text);
      // The 64-bit result is compared before it is narrowed: 3000000000 parses but does not fit an
      // int, so it is reported instead of wrapping.
      if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max())
        FailAt(key, "number out of range: " + Shown(*v));
      out = static_cast<int>(*n);
    }
  }
  void Vector(const std::string& key, engine::Vector3& out) {
    if (const Value* v = Find(key)) {
      if (v->kind != Kind::List || v->items.size() != 3) FailAt(key, "expected [x, y, z], found " + Shown(*v));
      out = {ToFloat(key, v->items[0]), ToFloat(key, v->items[1]), ToFloat(key, v->items[2])};
    }
  }
  void Size(const std::string& key, engine::Vector3& out) {
    Vector(key, out);
    // Also tests the value already in `out` when the member is absent, so callers must pass in a
    // positive default.
    if (out.x <= 0 || out.y <= 0 || out.z <= 0) FailAt(key, "every size must be greater than 0");
  }
  void ColourValue(const std::string& key, Colour& out) {
    const Value* v = Find(key);
    if (!v) return;
    const std::string& s = v->text;
    // The size test comes before s[0], and the hex test guarantees that stoi below gets digits it
    // can convert. The cast to unsigned char is needed because isxdigit is undefined for negative
    // values.
    bool ok = v->kind == Kind::Text && (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
              std::all_of(s.begin() + 1, s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
    if (!ok) FailAt(key, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found " + Shown(*v));
    // Reads the two hex digits at `at`: "#FF8000" gives 255/255, 128/255 and 0/255, so about 1,
    // 0.5 and 0, with alpha 1 because no fourth pair is present.
    auto byte = [&](size_t at) { return static_cast<float>(std::stoi(s.substr(at, 2), nullptr, 16)) / 255.0f; };
    out = {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
  }
  // Accepts either the exact, case-sensitive name or the enumerator's number, so "Boss" and 1 both
  // select ModelType::Boss. Anything else fails with the list of allowed names.
  template <class E>
  void Enum(const std::string& key, E& out, std::initializer_list<std::pair<const char*, E>> names) {
    const Value* v = Find(key);
    if (!v) return;
    if (v->kind == Kind::Text) {
      for (auto& [name, value] : names)
        if (v->text == name) {
          out = value;
          return;
        }
    } else if (v->kind == Kind::Number) {
      const std::optional<std::int64_t> code = BoundedJson::ToInteger(v->text);
      for (auto& [name, value] : names)
        if (code && *code == static_cast<std::int64_t>(value)) {
          out = value;
          return;
        }
    }
    std::string allowed;
    for (auto& [name, value] : names) allowed += (allowed.empty() ? "" : ", ") + std::string(name);
    FailAt(key, "expected one of " + allowed + ", found " + Shown(*v));
  }
  // Every member of the object must have been asked for.
  void Done() const {
    // Tested before the members, since a truncated object should be reported for its size and not
    // for whichever key comes first. Calling Done before the last read would report valid members
    // as unknown.
    if (j_.truncated) Fail("more than " + std::to_string(LevelLimits().maxMembers) + " members");
    for (const auto& [key, value] : j_.members)
      if (!seen_.count(key)) FailAt(key, "unknown member");
  }

 private:
  float ToFloat(const std::string& key, const Value& v) const {
    if (v.kind != Kind::Number) FailAt(key, "expected a number, found " + Shown(v));
    std::optional<double> d = BoundedJson::ToDouble(v.text);
    // The bound also keeps the narrowing to float below from overflowing.
    if (!d || std::fabs(*d) > 1e7) FailAt(key, "number out of range: " + Shown(v));
    return static_cast<float>(*d);
  }

  const Value& j_;
  std::string where_;
  const fs::path& file_;
  std::set<std::string> seen_;
};

// Shared by the level's own gun and each stand point's. At namespace scope the array behind the
// list lives as long as the list itself, so it can be passed around freely.
const std::initializer_list<std::pair<const char*, GunType>> kGuns = {
    {"HandGun", GunType::HandGun}, {"MachineGun", GunType::MachineGun}, {"ShotGun", GunType::ShotGun}};

// The entries of a list member, at most `most` of them.
const std::vector<Value>& Items(Reader& r, const std::string& key, size_t most, const char* what) {
  // Static, because the function returns a reference and needs something that outlives the call
  // when the list is absent. Callers therefore see a missing list as an empty one.
  static const std::vector<Value> kNone;
  const Value* v = r.Find(key);
  if (!v) return kNone;
  // A list over the parser's own limit arrives as Bad, with a reason starting "a list of ". Its
  // "(at most" part is cut off so that the message names this list's cap instead of the parser's
  // 300. This relies on the parser's wording and must precede the List check, which would give a
  // vaguer message.
  if (v->kind == Kind::Bad && v->text.rfind("a list of ", 0) == 0)
    r.FailAt(key, v->text.substr(0, v->text.find(" (at most")) + "; a level holds at most " + std::to_string(most) + " " +
                      what);
  if (v->kind != Kind::List) r.FailAt(key, "expected a list, found " + Shown(*v));
  if (v->items.size() > most)
    r.FailAt(key, std::to_string(v->items.size()) + " entries; a level holds at most " + std::to_string(most) + " " + what);
  return v->items;
}

std::string Indexed(const std::string& key, size_t i) { return key + "[" + std::to_string(i) + "]"; }

void ReadPose(Reader& r, engine::Vector3& position, engine::Vector3& size, engine::Vector3& rotation) {
  // Only the position is required; size and rotation fall back to the caller's defaults, a unit
  // cube without rotation.
  if (!r.Find("position")) r.Fail("missing member \"position\"");
  r.Vector("position", position);
  r.Size("size", size);
  r.Vector("rotation", rotation);
}

// Extent of an axis-aligned box turned by `rotation`, along x and z.
void Grow(engine::Vector3 c, engine::Vector3 size, engine::Vector3 rotation, engine::Vector3& lo, engine::Vector3& hi) {
  // Only ever widens lo and hi, so one pair can gather many boxes. A box of size 4, 1, 2 turned 90
  // degrees about y adds 2 along x and 4 along z.
  engine::Quaternion q = engine::Quaternion::Euler(rotation);
  // The three bits of i choose the side on x, y and z: i = 5 is binary 101, the corner at +x, -y,
  // +z.
  for (int i = 0; i < 8; ++i) {
    engine::Vector3 corner{(i & 1 ? 0.5f : -0.5f) * size.x, (i & 2 ? 0.5f : -0.5f) * size.y,
                           (i & 4 ? 0.5f : -0.5f) * size.z};
    engine::Vector3 p = c + q * corner;
    lo = engine::Vector3::Min(lo, p);
    hi = engine::Vector3::Max(hi, p);
  }
}

Value ParseJson(const std::string& text, const fs::path& file) {
  BoundedJson::Result parsed = BoundedJson::Parse(text, LevelLimits());
  if (!parsed.value) throw LevelFileError(file, "not valid JSON: " + parsed.error);
  return std::move(*parsed.value);
}

}  // namespace

// `file` only labels errors and fills level.file; nothing is read from disk here.
LevelSpec ParseLevel(const std::string& text, const fs::path& file) {
  // Must stay alive to the end of the function: the Readers and the lists returned by Items refer
  // into it.
  const Value root = ParseJson(text, file);
  LevelSpec level;
  level.file = file;
  Reader r(root, "", file);
  r.Text("name", level.name);
  if (const Value* lv = r.Find("level")) {
    Reader l(*lv, "level", file);
    l.Enum("rewardType", level.rewardType, {{"None", RewardType::None}, {"Guns", RewardType::Guns}, {"Skin", RewardType::Skin}});
    l.Enum("gunType", level.gunType, kGuns);
    l.Done();
  }

  const auto& players = Items(r, "players", kMaxLevelPlayers, "stand points");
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
  // A missing or empty "players" list ends up here too, since none_of is true for an empty range.
  if (std::none_of(level.players.begin(), level.players.end(), [](const auto& p) { return p.user; }))
    throw LevelFileError(file, "no stand point for the player (a \"players\" entry with \"user\": true)");
  if (std::none_of(level.players.begin(), level.players.end(), [](const auto& p) { return !p.user; }))
    throw LevelFileError(file, "no enemy stand point (a \"players\" entry without \"user\": true)");

  const auto& blocks = Items(r, "blocks", kMaxLevelBlocks, "blocks");
  for (size_t i = 0; i < blocks.size(); ++i) {
    Reader b(blocks[i], Indexed("blocks", i), file);
    BlockSpec s;
    // Read before the rest because the kind decides which members are asked for further down.
    if (!b.Find("kind")) b.Fail("missing member \"kind\"");
    b.Enum("kind", s.kind, {{"Block", BlockKind::Block}, {"DestructibleBlock", BlockKind::DestructibleBlock}, {"Tnt", BlockKind::Tnt}});
    ReadPose(b, s.position, s.size, s.rotation);
    b.Number("mass", s.mass);
    if (s.mass <= 0) b.FailAt("mass", "must be greater than 0");
    b.ColourValue("color", s.colour);
    // Members that do not belong to the kind are never looked up, so Done refuses them: "爆発力" on a
    // plain Block is an unknown member.
    if (s.kind != BlockKind::Tnt) b.Int("破壊度", s.破壊度);
    if (s.kind != BlockKind::Block) {
      b.Number("爆発半径", s.爆発半径);
      b.Number("爆発力", s.爆発力);
    }
    if (s.kind == BlockKind::Tnt) b.Vector("敵吹飛力", s.敵吹飛力);
    b.Done();
    level.blocks.push_back(s);
  }

  const auto& platforms = Items(r, "platforms", kMaxLevelPlatforms, "platforms");
  for (size_t i = 0; i < platforms.size(); ++i) {
    Reader p(platforms[i], Indexed("platforms", i), file);
    PlatformSpec s;
    ReadPose(p, s.position, s.size, s.rotation);
    p.ColourValue("color", s.colour);
    p.Done();
    level.platforms.push_back(s);
  }

  // Without this member the defaults of WaterSpec stand.
  if (const Value* w = r.Find("water")) {
    Reader wr(*w, "water", file);
    wr.Vector("center", level.water.center);
    wr.Size("size", level.water.size);
    wr.Done();
  }
  if (const Value* lr = r.Find("levelRoot")) {
    Reader l(*lr, "levelRoot", file);
    LevelRootSpec s;
    l.Bool("refresh", s.refresh);
    l.Done();
    // Set whenever the member is present, even as an empty object, so readers can tell "absent"
    // from "refresh is false".
    level.levelRoot = s;
  }
  r.Done();

  // The footprint must fit the drone-mode layout, where neighbouring levels stand 40 m apart
  // along x (and 30 m along z in the diagonal layout).
  engine::Vector3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
  // Coordinates and sizes are bounded to 1e7, so the 1e9 starting values give way to the first
  // corner, and at least two stand points exist by now. Water is not counted.
  for (const auto& b : level.blocks) Grow(b.position, b.size, b.rotation, lo, hi);
  for (const auto& p : level.platforms) Grow(p.position, p.size, p.rotation, lo, hi);
  // A stand point counts as an upright box 1 wide and 1 deep, whatever its rotationY.
  for (const auto& p : level.players) Grow(p.position, {1, 2, 1}, {}, lo, hi);
  auto fmt1 = [](float v) {
    std::ostringstream s;
    s.precision(1);
    s << std::fixed << v;
    return s.str();
  };
  // Exactly 40 passes. Two unrotated blocks 2 wide at x = -19.5 and 19.5 reach from -20.5 to 20.5,
  // which is 41, and are refused.
  if (hi.x - lo.x > kLevelSpacingX)
    throw LevelFileError(file, "the level is " + fmt1(hi.x - lo.x) + " m wide along x; it must fit the 40 m spacing of drone mode");
  if (hi.z - lo.z > kLevelSpacingZ)
    throw LevelFileError(file, "the level is " + fmt1(hi.z - lo.z) + " m deep along z; it must fit the 30 m offset of drone mode");
  return level;
}

static std::string ReadWhole(const fs::path& file) {
  engine::FileRead read = engine::Storage::Read(file, kMaxLevelFileBytes);
  if (!read.ok())
    throw LevelFileError(file, std::string(read.status == engine::FileRead::Status::Missing ? "cannot open the file: "
                                                                                          : "cannot read the file: ") +
                                   read.reason);
  return std::move(read.bytes);
}

LevelSpec ReadLevelFile(const fs::path& file) { return ParseLevel(ReadWhole(file), file); }

LevelSetSpec ReadLevelSet(const fs::path& setFile, const fs::path& levelsRoot) {
  const Value root = ParseJson(ReadWhole(setFile), setFile);
  LevelSetSpec set;
  set.file = setFile;
  Reader r(root, "", setFile);
  // Tests presence only; an empty text is accepted.
  if (!r.Find("名前")) r.Fail("missing member \"名前\"");
  r.Text("名前", set.名前);
  r.Text("ルート名", set.ルート名);
  r.Text("背景名", set.背景名);
  r.Int("破壊被弾数", set.破壊被弾数);
  const auto& levels = Items(r, "levels", kMaxLevelBlocks, "levels");
  r.Done();
  if (levels.empty()) throw LevelFileError(setFile, "levels: the set lists no level");

  std::error_code ec;
  // Resolves links and ".." parts, so that the comparison below works on real locations rather
  // than on how a path was spelled.
  const fs::path base = fs::weakly_canonical(levelsRoot, ec);
  for (size_t i = 0; i < levels.size(); ++i) {
    if (levels[i].kind != Kind::Text)
      throw LevelFileError(setFile, Indexed("levels", i) + ": expected a file name, found " + Shown(levels[i]));
    // An absolute entry replaces the set's folder when joined with "/", and then has to pass the
    // same test as any other.
    fs::path level = fs::weakly_canonical(setFile.parent_path() / levels[i].text, ec);
    auto rel = level.lexically_relative(base);
    // The relative path begins with ".." when the level is outside the base and is empty when the
    // two share no root. Comparing whole path components also refuses a sibling folder whose name
    // merely starts like the base's.
    if (ec || rel.empty() || *rel.begin() == "..")
      throw LevelFileError(setFile, Indexed("levels", i) + ": " + BoundedJson::Excerpt(levels[i].text, 80) + " lies outside the level folder");
    // Levels keep the order of the list. A failure here leaves the function by exception, so no
    // partly read set is returned.
    set.levels.push_back(ReadLevelFile(level));
  }
  return set;
}

std::vector<LevelSetSpec> ReadAllLevelSets(const fs::path& levelsRoot) {
  std::vector<fs::path> folders;
  std::error_code ec;
  // Looks one folder deep and passes over folders without a set file. If the root cannot be opened
  // the loop does not run and `ec` is reported after it.
  for (const auto& entry : fs::directory_iterator(levelsRoot, ec))
    if (entry.is_directory() && fs::exists(entry.path() / "set.json")) folders.push_back(entry.path());
  if (ec) throw LevelFileError(levelsRoot, "cannot read the level folder: " + ec.message());
  // Directory order is unspecified, so sorting makes the order of sets repeatable. It compares
  // text: "set10" comes before "set2".
  std::sort(folders.begin(), folders.end());
  std::vector<LevelSetSpec> sets;
  for (const auto& f : folders) sets.push_back(ReadLevelSet(f / "set.json", levelsRoot));
  return sets;
}
