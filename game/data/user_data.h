#pragma once
// The player's persistent record, saved as one line of JSON in "SaveData/UserData/user_data.txt".
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/data/gun_type.h"
#include "game/data/save_writer.h"

namespace BoundedJson {
struct Value;
}

// Whether the record in memory has reached the file, and why not.
struct SaveHealth {
  bool pending = false;  // the record in memory is newer than the file
  bool held = false;     // writing is held for the run: the file on disk must not be replaced
  std::string problem;   // why the last write failed or why writing is held; empty while saved
  int failures = 0;      // failed attempts in a row
  double backoff = 0;    // seconds between the attempts, doubling up to kMaxBackoff
  double retryIn = 0;    // seconds until the next attempt
};

class UserData {
 public:
  static constexpr const char* kPath = "SaveData/UserData/user_data.txt";
  static constexpr const char* kFolder = "SaveData/UserData";
  // A save file larger than this is not one the game wrote; it is moved aside unread.
  static constexpr std::uint64_t kMaxFileBytes = 1 << 20;
  static constexpr double kFirstBackoff = 1;
  static constexpr double kMaxBackoff = 60;

  // Saved members, in file order.
  std::string os = "ANDROID";
  std::string installVersion;
  bool gdprAccepted = false;
  bool canSkipGdprCheck = false;
  std::string skinName;  // empty = absent
  std::int32_t totalStartLevel = 0;
  std::int32_t totalClearLevel = 0;
  std::int32_t totalFailLevel = 0;
  std::int32_t level = 0;
  std::int32_t loopLevel = 0;
  double installTime = 0;
  double totalPlayTime = 0;
  double sessionPlayTime = 0;
  std::int32_t totalStartAd = 0;
  std::int32_t totalEndAd = 0;
  std::int32_t totalStartReward = 0;
  std::int32_t totalEndReward = 0;
  bool vibration = true;
  GunType gunType = GunType::HandGun;
  std::vector<GunType> gunTypes{GunType::HandGun};
  std::string test0;  // experiment group; empty = absent
  std::string test1;
  std::string test2;
  std::string test3;

  // Experiment switches: never saved. The last four follow test0 at every load.
  bool testAdMix = true;
  bool testAd12 = false;
  bool testAd23 = false;
  bool testHandGun = true;
  bool testPlayerSkin = true;
  bool testBgFog = false;
  bool testDrone0 = false;
  bool testDrone1 = false;
  bool testSharkKill = true;
  bool testShotGun0 = true;
  bool testShotGun1 = false;
  bool testBevel = true;
  bool testEnemyBullet = false;
  bool testSlimUi = true;
  bool testGunReward = false;
  bool testKetch83Default = false;
  bool testKetch83Sort = false;
  bool testLevelClearAd = false;
  bool testAdDouble = false;
  static inline const std::vector<std::string> test0List{"Ketch83Default", "Ketch83Sort", "Ketch83Default_LevelClearAd",
                                           "Ketch83Default_AdDouble"};

  // Loads the record, fills what is missing (group, install time and version, skin), derives the
  // switches and saves. A missing file gives a fresh record. A file that is not JSON, or one whose
  // members could not all be used, is first moved aside as "user_data.txt.bad-<UTC time>", so the
  // old bytes are never lost; every member that could be read is kept. A file that exists but
  // cannot be read (permissions, a read error) is never replaced: the run keeps its record in
  // memory and writing is held. Each problem is logged once with the file's path and the reason.
  static UserData Load();
  // Queues the record for writing on the record's writer thread and returns at once; the writes
  // land in the order asked, crash-safely. Never throws: a write that fails leaves the record in
  // memory; once the failure is collected on this thread (CollectSaves) its reason is logged once
  // and the write is retried by RetrySave after a back-off of 1 s doubling up to 60 s; a save
  // asked for during the back-off waits for it.
  void Save() const;
  // Collects the writer's outcomes, advances the back-off clock by `unscaledDeltaTime` and retries
  // a pending write when it is due and no write is under way. Called once a frame.
  void RetrySave(double unscaledDeltaTime) const;
  // Takes in the outcomes of the writes done so far: a failure starts or lengthens the back-off,
  // the success of the newest write clears the save health.
  void CollectSaves() const;
  // The ticket of the newest write queued by Save (0 before any).
  SaveWriter::Ticket lastSaveTicket() const { return _writer.last; }
  // Blocks until the write of `ticket` (or a newer one of the record) is on disk or has failed,
  // then collects the outcomes. Returns at once when it already is.
  void WaitForSave(SaveWriter::Ticket ticket) const;
  // The same for every write queued so far.
  void WaitForSaves() const { WaitForSave(_writer.last); }
  const SaveHealth& saveHealth() const { return _save; }
  // Why progress cannot be saved right now, or empty.
  const std::string& saveProblem() const { return _save.problem; }
  static void Delete();
  // Creates "SaveData/UserData" below `dataPath` with private modes. Throws engine::StorageError
  // naming the folder that cannot be created.
  static void CreateFolder(const std::filesystem::path& dataPath);

  // counter + 1, staying at 2^31 - 1 once there.
  static void CountOne(std::int32_t& counter) {
    if (counter < INT32_MAX) ++counter;
  }

  void StartAd();
  void StartReward();
  void ClearLevel(int maxLevel);
  void FailLevel();
  void ManualUpdate(float deltaTime) { totalPlayTime += deltaTime; }
  // Sets the four switches that follow the experiment group.
  void ApplyExperimentGroup();

  // The saved members as one JSON object, in file order.
  nlohmann::ordered_json ToJson() const;
  // A record with the defaults, overwritten member by member by what `json` holds. A member of the
  // wrong type or out of range keeps its default and is logged with a bounded excerpt of its value;
  // unknown members are ignored. Counters and the level index must be whole numbers from 0 to
  // 2^31 - 1, `gunTypes` a list of at most three gun codes. Returns the number of bad members
  // through `badMembers` when given.
  static UserData FromJson(const nlohmann::ordered_json& json, int* badMembers = nullptr);
  // The same from a tree read by the bounded reader.
  static UserData FromValue(const BoundedJson::Value& value, int* badMembers = nullptr);
  // Parses a save file's text (bounded: deep nesting, long lists and out-of-range numbers are bad
  // members, not crashes). None when the text is not a JSON object; `error` then says why.
  static std::optional<UserData> FromText(std::string_view text, int* badMembers, std::string* error);

 private:
  // A copy of the record handed to the writer thread, free again once the write of `ticket` is done.
  struct Snapshot {
    std::unique_ptr<UserData> record;
    SaveWriter::Ticket ticket = 0;
  };
  // The record's own writer thread, made at the first write, with the file's path, the copies the
  // writes are made from and the outcomes being read: all kept, so that a write asked for once as
  // many are under way as ever before allocates nothing. A copy of the record starts without one
  // (it makes its own); a move takes it along.
  struct WriterSlot {
    std::vector<Snapshot> snapshots;  // before the writer: they outlive its last write
    std::filesystem::path path;
    std::vector<SaveWriter::Result> results;
    std::unique_ptr<SaveWriter> writer;
    SaveWriter::Ticket last = 0;  // the newest ticket queued through this slot
    WriterSlot() = default;
    WriterSlot(const WriterSlot&) {}
    WriterSlot& operator=(const WriterSlot&) { return *this; }
    WriterSlot(WriterSlot&&) = default;
    WriterSlot& operator=(WriterSlot&& other) noexcept {
      if (this == &other) return *this;
      writer.reset();  // finishes the writes that use this slot's copies
      snapshots = std::move(other.snapshots);
      path = std::move(other.path);
      results = std::move(other.results);
      writer = std::move(other.writer);
      last = other.last;
      return *this;
    }
  };

  mutable SaveHealth _save;
  mutable WriterSlot _writer;
  void QueueWrite() const;
  void OnWriteFailed(const SaveWriter::Result& result) const;
};
