/*
 * Keeps the player's record in memory and in a JSON save file. Loading reads within fixed bounds,
 * takes over the usable members, leaves the others at their defaults, moves a damaged file aside
 * and then asks for a save. Saving copies the record into a snapshot and queues it on a
 * SaveWriter. The outcomes reach _save only through CollectSaves, so RetrySave or WaitForSave has
 * to be called for a failure to be noticed and retried. _save and _writer are changed by const
 * methods.
 */
#include "game/data/user_data.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/storage.h"
#include "engine/device/device.h"
#include "game/data/bounded_json.h"
#include "game/data/constant.h"
#include "game/data/date_time_util.h"
#include "game/data/file_manager.h"

using json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// The members are written in the order they are added here. Each name must match the one in
// FromValue, or the value falls back to its default at the next load.
json UserData::ToJson() const {
  json j = json::object();
  j["os"] = os;
  j["installVersion"] = installVersion;
  j["gdprAccepted"] = gdprAccepted;
  j["canSkipGdprCheck"] = canSkipGdprCheck;
  j["skinName"] = skinName;
  j["totalStartLevel"] = totalStartLevel;
  j["totalClearLevel"] = totalClearLevel;
  j["totalFailLevel"] = totalFailLevel;
  j["level"] = level;
  j["loopLevel"] = loopLevel;
  j["installTime"] = installTime;
  j["totalPlayTime"] = totalPlayTime;
  j["sessionPlayTime"] = sessionPlayTime;
  j["totalStartAd"] = totalStartAd;
  j["totalEndAd"] = totalEndAd;
  j["totalStartReward"] = totalStartReward;
  j["totalEndReward"] = totalEndReward;
  j["vibration"] = vibration;
  // Guns are stored by their integer codes, so renumbering GunType would change the meaning of
  // existing saves.
  j["gunType"] = static_cast<int>(gunType);
  json guns = json::array();
  for (GunType g : gunTypes) guns.push_back(static_cast<int>(g));
  j["gunTypes"] = std::move(guns);
  j["test0"] = test0;
  j["test1"] = test1;
  j["test2"] = test2;
  j["test3"] = test3;
  return j;
}

namespace {

using BoundedJson::Value;
using Kind = Value::Kind;

// The bounds of a save file: the game writes a flat object of scalars and one short list.
BoundedJson::Limits SaveLimits() {
  BoundedJson::Limits l;
  l.maxDepth = 8;
  l.maxItems = 16;
  l.maxMembers = 128;
  l.maxTextBytes = 1 << 16;
  return l;
}

// Reads the saved members of one object, counting and logging the ones that cannot be used.
class MemberReader {
 public:
  // Only a reference is kept, so the object must outlive the reader. A member that is missing
  // leaves the target as it was and does not count as bad.
  explicit MemberReader(const Value& object) : j_(object) {}
  int bad() const { return bad_; }

  void Read(const char* key, std::string& out) {
    const Value* v = j_.Find(key);
    if (!v) return;
    if (v->kind == Kind::Text)
      out = v->text;
    else if (v->kind == Kind::Null)
      out.clear();  // an absent text
    else
      Reject(key, *v, "text");
  }
  void Read(const char* key, bool& out) {
    const Value* v = j_.Find(key);
    if (!v) return;
    if (v->kind == Kind::Bool)
      out = v->boolean;
    else
      Reject(key, *v, "true or false");
  }
  // Counters and indexes: whole numbers from 0.
  void Read(const char* key, std::int32_t& out) {
    const Value* v = j_.Find(key);
    if (!v) return;
    // The number's text is examined, so 2.5 and 1e3 give nothing; -1 and 2147483648 are whole but
    // fail the range check below.
    std::optional<std::int64_t> n = v->kind == Kind::Number ? BoundedJson::ToInteger(v->text) : std::nullopt;
    if (n && *n >= 0 && *n <= std::numeric_limits<std::int32_t>::max())
      out = static_cast<std::int32_t>(*n);
    else
      Reject(key, *v, "a whole number from 0 to 2147483647");
  }
  void Read(const char* key, double& out) {
    const Value* v = j_.Find(key);
    if (!v) return;
    std::optional<double> d = v->kind == Kind::Number ? BoundedJson::ToDouble(v->text) : std::nullopt;
    if (d)
      out = *d;
    else
      Reject(key, *v, "a finite number");
  }
  void Read(const char* key, GunType& out) {
    const Value* v = j_.Find(key);
    if (!v) return;
    if (std::optional<GunType> g = Gun(*v))
      out = *g;
    else
      Reject(key, *v, "a gun code 0, 1 or 2");
  }
  void Read(const char* key, std::vector<GunType>& out) {
    const Value* v = j_.Find(key);
    if (!v) return;
    // The limit follows the guns a player can own, which is tighter than the 16 items SaveLimits
    // lets through. Repeated codes are accepted.
    const size_t most = Constant::Shared().userGunTypes.size();
    if (v->kind != Kind::List || v->items.size() > most)
      return Reject(key, *v, "a list of at most three gun codes");
    // Collected apart, so that one bad code rejects the whole list and the target never holds half
    // of it.
    std::vector<GunType> guns;
    for (const Value& e : v->items) {
      std::optional<GunType> g = Gun(e);
      if (!g) return Reject(key, *v, "a list of gun codes 0, 1 or 2");
      guns.push_back(*g);
    }
    out = std::move(guns);
  }

 private:
  static std::optional<GunType> Gun(const Value& v) {
    std::optional<std::int64_t> code = v.kind == Kind::Number ? BoundedJson::ToInteger(v.text) : std::nullopt;
    // The check comes before the cast, so no GunType outside the known codes is made.
    if (!code || !IsValidGunCode(*code)) return std::nullopt;
    return static_cast<GunType>(*code);
  }
  void Reject(const char* key, const Value& v, const char* expected) {
    ++bad_;
    // A Bad value carries in its text the reason it is unusable, which is logged beside the
    // excerpt.
    if (v.kind == Kind::Bad)
      engine::Log::Warning("[UserData.Load] member \"{}\" kept its default: {} expected, found {} ({})", key, expected,
                           v.excerpt, v.text);
    else
      engine::Log::Warning("[UserData.Load] member \"{}\" kept its default: {} expected, found {}", key, expected,
                           v.excerpt);
  }

  const Value& j_;
  int bad_ = 0;
};

// A parsed JSON value in the bounded form: nesting, lists and texts beyond the save limits become
// Bad values, so nothing below walks an unbounded tree.
Value ToValue(const json& j, int depth, const BoundedJson::Limits& limits) {
  Value v;
  switch (j.type()) {
    // A new Value is already Null, so nothing has to be set.
    case json::value_t::null:
      break;
    case json::value_t::boolean:
      v.kind = Kind::Bool;
      v.boolean = j.get<bool>();
      break;
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float:
      v.kind = Kind::Number;
      // Numbers travel as text, so records from FromJson and FromText meet the same range checks
      // in MemberReader.
      v.text = j.dump();
      break;
    case json::value_t::string:
      v.kind = Kind::Text;
      v.text = j.get<std::string>();
      break;
    case json::value_t::array:
    case json::value_t::object:
      // The root has depth 0, so with maxDepth 8 containers are kept at depths 0 to 7; one at
      // depth 8 becomes Bad before its children are visited, which bounds the recursion.
      if (depth >= limits.maxDepth) {
        v.kind = Kind::Bad;
        v.text = "nested deeper than " + std::to_string(limits.maxDepth) + " levels";
      } else if (j.is_array() && j.size() > limits.maxItems) {
        v.kind = Kind::Bad;
        v.text = "a list of " + std::to_string(j.size()) + " items";
      } else if (j.is_array()) {
        v.kind = Kind::List;
        for (const auto& e : j) v.items.push_back(ToValue(e, depth + 1, limits));
      } else {
        v.kind = Kind::Object;
        for (auto it = j.begin(); it != j.end() && v.members.size() < limits.maxMembers; ++it)
          v.members.push_back(Value::Member{it.key(), ToValue(it.value(), depth + 1, limits)});
      }
      break;
    default:
      v.kind = Kind::Bad;
      v.text = "not a save value";
      break;
  }
  // A fixed excerpt for lists and objects avoids dumping a whole tree for one log line.
  if (v.kind == Kind::List || v.kind == Kind::Object || v.kind == Kind::Bad)
    v.excerpt = v.kind == Kind::Object ? "{...}" : "[...]";
  else
    v.excerpt = BoundedJson::Excerpt(v.kind == Kind::Text ? json(v.text).dump() : v.text);
  return v;
}

// The stamp has a fixed width and no colons or spaces, so it fits into a file name and such names
// sort by time.
std::string UtcStamp() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  ::gmtime_r(&now, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &tm);
  return text;
}

// Renames `file` to "<file>.bad-<UTC time>" (with a number added when that name is taken). Gives
// the new path, or the reason it could not be moved.
std::optional<fs::path> MoveAside(const fs::path& file, std::string& failure) {
  const std::string base = file.string() + ".bad-" + UtcStamp();
  // Tries the plain name, then the endings -1 to -99, and gives up after that.
  for (int n = 0; n < 100; ++n) {
    fs::path target = n == 0 ? fs::path(base) : fs::path(base + "-" + std::to_string(n));
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link counts as a taken name too, as does
    // a name whose status cannot be read.
    if (fs::symlink_status(target, ec).type() != fs::file_type::not_found) continue;
    // link() refuses an existing target, so a name taken in between is never replaced.
    if (::link(file.c_str(), target.c_str()) == 0) {
      // Between link and unlink the file has both names, so a crash here loses nothing. If the old
      // name cannot be removed, the new one is taken away again and the file stays where it was.
      if (::unlink(file.c_str()) == 0) return target;
      // Taken before the next unlink, which may overwrite errno.
      failure = std::strerror(errno);
      ::unlink(target.c_str());
      return std::nullopt;
    }
    if (errno == EEXIST) continue;
    // A file system without hard links: rename, the name having been checked free just above.
    if ((errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS) && ::rename(file.c_str(), target.c_str()) == 0)
      return target;
    failure = std::strerror(errno);
    return std::nullopt;
  }
  failure = "no free name for the copy";
  return std::nullopt;
}

}  // namespace

UserData UserData::FromValue(const Value& j, int* badMembers) {
  UserData u;
  // FromText has already refused anything but an object, so this case is met through the other
  // callers. It counts as one bad member.
  if (j.kind != Kind::Object) {
    engine::Log::Warning("[UserData.Load] the save file does not hold a JSON object; using a fresh record");
    if (badMembers) *badMembers = 1;
    return u;
  }
  MemberReader r(j);
  r.Read("os", u.os);
  r.Read("installVersion", u.installVersion);
  r.Read("gdprAccepted", u.gdprAccepted);
  r.Read("canSkipGdprCheck", u.canSkipGdprCheck);
  r.Read("skinName", u.skinName);
  r.Read("totalStartLevel", u.totalStartLevel);
  r.Read("totalClearLevel", u.totalClearLevel);
  r.Read("totalFailLevel", u.totalFailLevel);
  r.Read("level", u.level);
  r.Read("loopLevel", u.loopLevel);
  r.Read("installTime", u.installTime);
  r.Read("totalPlayTime", u.totalPlayTime);
  r.Read("sessionPlayTime", u.sessionPlayTime);
  r.Read("totalStartAd", u.totalStartAd);
  r.Read("totalEndAd", u.totalEndAd);
  r.Read("totalStartReward", u.totalStartReward);
  r.Read("totalEndReward", u.totalEndReward);
  r.Read("vibration", u.vibration);
  r.Read("gunType", u.gunType);
  r.Read("gunTypes", u.gunTypes);
  // The flags derived from test0 are not set here; Load calls ApplyExperimentGroup once the group
  // is settled.
  r.Read("test0", u.test0);
  r.Read("test1", u.test1);
  r.Read("test2", u.test2);
  r.Read("test3", u.test3);
  if (badMembers) *badMembers = r.bad();
  return u;
}

// Converts to the bounded form first, so that both JSON sources share the member checks of
// FromValue.
UserData UserData::FromJson(const json& j, int* badMembers) {
  const BoundedJson::Limits limits = SaveLimits();
  return FromValue(ToValue(j, 0, limits), badMembers);
}

// Gives nothing only when the text as a whole is unusable, and badMembers is then left unwritten.
// Unusable members still give a record, with their number in badMembers.
std::optional<UserData> UserData::FromText(std::string_view text, int* badMembers, std::string* error) {
  BoundedJson::Result parsed = BoundedJson::Parse(text, SaveLimits());
  if (!parsed.value) {
    if (error) *error = "not JSON: " + parsed.error;
    return std::nullopt;
  }
  if (parsed.value->kind != Kind::Object) {
    if (error) *error = "not a JSON object";
    return std::nullopt;
  }
  return FromValue(*parsed.value, badMembers);
}

// These are substring tests, so one group name can set several flags. Each flag is assigned either
// way, so a second call after test0 changes leaves no stale flag.
void UserData::ApplyExperimentGroup() {
  testKetch83Default = test0.find("Ketch83Default") != std::string::npos;
  testKetch83Sort = test0.find("Ketch83Sort") != std::string::npos;
  testLevelClearAd = test0.find("LevelClearAd") != std::string::npos;
  testAdDouble = test0.find("AdDouble") != std::string::npos;
}

// The order matters: a damaged file is moved aside before the Save at the end, which would
// otherwise replace it. When it cannot be moved or read, hold is filled and that Save writes
// nothing.
UserData UserData::Load() {
  engine::Engine& eng = engine::Engine::Current();
  const fs::path file = eng.storage().FullPath(kPath);
  std::optional<UserData> loaded;
  std::string hold;  // why the file on disk must not be replaced this run
  engine::FileRead read = engine::Storage::Read(file, kMaxFileBytes);
  auto moveAside = [&](const std::string& why) {
    std::string failure;
    if (std::optional<fs::path> copy = MoveAside(file, failure)) {
      engine::Log::Warning("[UserData.Load] {}: {}; moved aside as {}", file.string(), why, copy->string());
    } else {
      engine::Log::Error("[UserData.Load] {}: {}; it cannot be moved aside ({}), so it is left untouched", file.string(),
                         why, failure);
      hold = "the damaged save file cannot be moved aside (" + failure + ")";
    }
  };
  switch (read.status) {
    case engine::FileRead::Status::Ok: {
      int bad = 0;
      std::string error;
      // With bad members the record is still used: if one of the members is unusable, the others
      // survive in loaded while the original file is kept under its new name.
      loaded = FromText(read.bytes, &bad, &error);
      if (!loaded)
        moveAside(error);
      else if (bad > 0)
        moveAside(std::to_string(bad) + (bad == 1 ? " member" : " members") + " could not be used");
      break;
    }
    case engine::FileRead::Status::Missing:
      // There is nothing to preserve, so a fresh record is made and saved below.
      break;
    case engine::FileRead::Status::TooLarge:
      // loaded stays empty, so the run goes on with a fresh record.
      moveAside(read.reason);
      break;
    case engine::FileRead::Status::NotAFile:
      // Nothing can be written there either; the writes fail and are retried until it is removed.
      engine::Log::Error("[UserData.Load] {}: {}; a fresh record is used", file.string(), read.reason);
      break;
    case engine::FileRead::Status::Denied:
    case engine::FileRead::Status::Failed:
      engine::Log::Error("[UserData.Load] {}: cannot be read ({}); it is left untouched and progress is not saved this run",
                         file.string(), read.reason);
      // The file may still hold good progress, so it is neither moved nor replaced.
      hold = "the save file cannot be read (" + read.reason + ")";
      break;
  }
  UserData u = loaded ? *loaded : UserData();
  if (!loaded) engine::Log::Info("[UserData.Load] new record");
  if (!hold.empty()) {
    // held makes Save and RetrySave return before they queue a write, while pending still shows
    // that the record is not on disk.
    u._save.held = true;
    u._save.pending = true;
    u._save.problem = hold;
  }

  // A group that is no longer in the list is drawn again just like an empty one. The Save below
  // makes the choice last over later starts.
  if (u.test0.empty() || std::find(u.test0List.begin(), u.test0List.end(), u.test0) == u.test0List.end()) {
    int index = eng.random().Range(0, static_cast<int>(u.test0List.size()));
    u.test0 = u.test0List[static_cast<size_t>(index)];
    engine::Log::Info("[UserData.Load] test0:{}", u.test0);
  }
  // Zero stands for not yet set, so the time is stamped once and later loads keep it.
  if (u.installTime == 0) u.installTime = DateTimeUtil::ToUnixTime(std::chrono::system_clock::now());
  // Filled only while empty, so an update of the game does not change it.
  if (u.installVersion.empty()) {
    const engine::Device* device = eng.Get<engine::Device>();
    u.installVersion = device ? device->appVersion() : std::string(TIDEFIRE_VERSION);
  }
  const auto& skins = Constant::Shared().skinNames;
  if (u.skinName.empty() || std::find(skins.begin(), skins.end(), u.skinName) == skins.end())
    u.skinName = "PlayerSkinDefault";
  // Has to follow the choice of test0, since the flags are worked out from its text.
  u.ApplyExperimentGroup();
  u.Save();
  return u;
}

// pending is set before either early return, so a change made while writing is on hold is not
// forgotten. During the back-off nothing is queued; the next QueueWrite copies the record as it is
// then, with all changes made meanwhile.
void UserData::Save() const {
  _save.pending = true;
  if (_save.held) return;
  if (_save.failures > 0 && _save.retryIn > 0) return;  // the back-off decides when to try again
  QueueWrite();
}

void UserData::QueueWrite() const {
  // The writer is made at the first write, so a record that is never saved starts no thread.
  if (!_writer.writer) {
    _writer.path = engine::Engine::Current().storage().FullPath(kPath);
    _writer.results.reserve(4);
    _writer.snapshots.reserve(4);
    // With two snapshots one can be written while the other takes the next state. Ticket 0 counts
    // as done from the start, because real tickets begin at 1.
    for (int i = 0; i < 2; ++i) _writer.snapshots.push_back(Snapshot{std::make_unique<UserData>(), 0});
    _writer.writer = std::make_unique<SaveWriter>();
  }
  // The line is made on the writer thread from a copy of the record as it is now, kept in a
  // snapshot that no write under way still reads.
  Snapshot* free = nullptr;
  for (Snapshot& s : _writer.snapshots)
    if (_writer.writer->Done(s.ticket)) {
      // A replaced write is not done until the newer write of the file is, so its snapshot is not
      // reused too early.
      free = &s;
      break;
    }
  // When all are in use the vector grows. Growing may move the Snapshot entries, but each record
  // sits behind a unique_ptr, so the pointers held by queued writes stay valid.
  if (!free) free = &_writer.snapshots.emplace_back(Snapshot{std::make_unique<UserData>(), 0});
  *free->record = *this;
  const UserData* record = free->record.get();
  // The lambda holds only the pointer, so the record must not change until this ticket is done.
  // The ticket is kept twice: in the snapshot for the reuse check, and in last so that
  // CollectSaves can recognise the newest write.
  free->ticket = _writer.last = _writer.writer->Write(_writer.path, [record] {
    std::string text = record->ToJson().dump();
    text += '\n';
    return text;
  });
}

void UserData::OnWriteFailed(const SaveWriter::Result& result) const {
  // Warns at the first failure and whenever the reason changes, not at each retry. The comparison
  // has to come before problem is overwritten below.
  if (_save.failures == 0 || result.reason != _save.problem)
    engine::Log::Warning("[UserData.Save] progress cannot be saved: {}; the record is kept in memory and the write retried",
                         result.message);
  _save.problem = result.reason;
  _save.failures += 1;
  // The wait starts at kFirstBackoff and doubles with each further failure until kMaxBackoff caps
  // it.
  _save.backoff = _save.failures == 1 ? kFirstBackoff : std::min(_save.backoff * 2, kMaxBackoff);
  _save.retryIn = _save.backoff;
}

void UserData::CollectSaves() const {
  if (!_writer.writer) return;
  std::vector<SaveWriter::Result>& results = _writer.results;
  // Cleared rather than made anew, so the space reserved in QueueWrite is used again.
  results.clear();
  _writer.writer->TakeResults(results);
  for (const SaveWriter::Result& r : results) {
    if (!r.ok) {
      OnWriteFailed(r);
      continue;
    }
    // Must come before the reset below, which sets the failure count back.
    if (_save.failures > 0) engine::Log::Info("[UserData.Save] saved again after {} failed attempts", _save.failures);
    // If ticket 4 is done while 5 is still queued, the failure state is cleared but pending stays
    // true until the result of 5 arrives. A merged write reports its newest ticket, so it compares
    // correctly here.
    const bool newest = r.ticket == _writer.last;
    _save = SaveHealth{};
    _save.pending = !newest;  // a newer write is still on its way
  }
}

// Waiting alone would leave _save unchanged. The writer stores a result under the same lock that
// marks its ticket done, so the outcome is there to collect once WaitFor returns.
void UserData::WaitForSave(SaveWriter::Ticket ticket) const {
  if (_writer.writer) _writer.writer->WaitFor(ticket);
  CollectSaves();
}

// Needs to be called regularly with the time passed since the last call, as the back-off runs down
// only here.
void UserData::RetrySave(double unscaledDeltaTime) const {
  CollectSaves();
  // Only a write that failed is retried; a pending record with no failure has its write under way.
  if (!_save.pending || _save.held || _save.failures == 0) return;
  _save.retryIn -= unscaledDeltaTime;
  // Once retryIn has run out it stays at or below zero, so without this check every call would
  // queue another write until the first one finished.
  const bool underWay = _writer.writer && !_writer.writer->Done(_writer.last);
  if (_save.retryIn <= 0 && !underWay) QueueWrite();
}

// Removes the file only; a record in memory is not reset.
void UserData::Delete() { FileManager::Delete(kPath); }

void UserData::CreateFolder(const fs::path& dataPath) { engine::Storage::CreateFolders(dataPath / kFolder); }

void UserData::StartAd() {
  CountOne(totalStartAd);
  Save();
}

void UserData::StartReward() {
  CountOne(totalStartReward);
  Save();
}

void UserData::ClearLevel(int maxLevel) {
  CountOne(totalClearLevel);
  // With maxLevel 10, level 8 goes to 9 and 9 wraps to 0. A negative index or one past the end
  // goes to 0 as well, and so does every level when maxLevel is 0.
  level = level >= 0 && level < maxLevel - 1 ? level + 1 : 0;
  Save();
}

void UserData::FailLevel() {
  CountOne(totalFailLevel);
  Save();
}
