#pragma once
// The player's persistent record, saved as one line of JSON in "SaveData/UserData/user_data.txt".
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/data/gun_type.h"

class UserData {
 public:
  static constexpr const char* kPath = "SaveData/UserData/user_data.txt";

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

  // Loads the record (a fresh one when the file is missing or unreadable), fills what is missing
  // (group, install time and version, skin), derives the switches and saves.
  static UserData Load();
  void Save() const;
  static void Delete();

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
  // wrong type or out of range keeps its default and is logged; unknown members are ignored.
  static UserData FromJson(const nlohmann::ordered_json& json);
};
