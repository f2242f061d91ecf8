#pragma once
// Game analytics: the game's event vocabulary over the analytics wrapper.
//
// One operation per game moment (level started, cleared, failed; advertisement or rewarded
// advertisement on screen), each sending a "ts_" event with the same sixteen parameters: a snapshot
// of the player's counters and experiment groups. Events wait in the wrapper until the service is
// ready and the user property is set, which CoLoad does once the wrapper is ready.
#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/routine.h"
#include "game/analytics/firebase_wrapper.h"
#include "game/data/date_time_util.h"

class Data;

namespace Tessel {
class FileWriter;
}

class FirebaseManager {
 public:
  using Param = Tessel::FirebaseWrapper::Param;

  // Creates the file writer and the wrapper (default cache path, in `engine`) and starts the wrapper.
  explicit FirebaseManager(engine::Engine& engine);
  ~FirebaseManager();
  FirebaseManager(const FirebaseManager&) = delete;
  FirebaseManager& operator=(const FirebaseManager&) = delete;

  // True while the wrapper is starting or not ready.
  bool _loading() const;
  // Waits (one frame at a time) until the wrapper is ready, then sets the user property. Runs on
  // the engine's routine runner; when analytics never becomes ready it waits for the whole run.
  engine::Routine CoLoad();
  void SetUserProperty(Tessel::FirebaseWrapper::Pairs pairs);

  // Level and advertisement moments; each logs its line and sends its event with GetParam(data).
  void StartLevel(const Data& data);
  void ClearLevel(const Data& data);
  void FailLevel(const Data& data);
  void StartAd(const Data& data);
  void EndAd(const Data& data);
  void StartReward(const Data& data);
  void EndReward(const Data& data);
  void ErrorLog(const std::string& name, const std::string& errorCode);
  void SendNotification(const std::string& messageId);
  void OpenNotification(const std::string& messageId);

  // The sixteen parameters, in their fixed order, from the user record as it is now.
  static constexpr std::size_t kParameterCount = 16;
  static std::vector<Param> GetParam(const Data& data);
  static std::vector<Param> GetParam(const Data& data, DateTimeUtil::DateTime nowUtc);
  // The same as the service's parameters, written over `out` (names included), so that parameters
  // written again into the same array allocate nothing.
  static void WriteParameters(const Data& data, DateTimeUtil::DateTime nowUtc,
                              std::array<sdk::AnalyticsParameter, kParameterCount>& out);

  Tessel::FirebaseWrapper& firebaseWrapper() { return *_firebaseWrapper; }

 private:
  void Send(const char* logLine, const char* eventName, const Data& data);

  std::shared_ptr<Tessel::FileWriter> _fileWriter;
  std::unique_ptr<Tessel::FirebaseWrapper> _firebaseWrapper;
  std::array<sdk::AnalyticsParameter, kParameterCount> _parameters;  // the last event's, kept for the next
};
