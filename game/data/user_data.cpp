#include "game/data/user_data.h"

#include <algorithm>
#include <chrono>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/device/device.h"
#include "game/data/constant.h"
#include "game/data/date_time_util.h"
#include "game/data/file_manager.h"

using json = nlohmann::ordered_json;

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

void Reject(const char* key, const json& value, const char* expected) {
  engine::Log::Warning("[UserData.Load] member \"{}\" kept its default: {} expected, found {}", key, expected,
                       value.dump());
}

void Read(const json& j, const char* key, std::string& out) {
  auto it = j.find(key);
  if (it == j.end()) return;
  if (it->is_string())
    out = it->get<std::string>();
  else if (it->is_null())
    out.clear();  // an absent text
  else
    Reject(key, *it, "text");
}

void Read(const json& j, const char* key, bool& out) {
  auto it = j.find(key);
  if (it == j.end()) return;
  if (it->is_boolean())
    out = it->get<bool>();
  else
    Reject(key, *it, "true or false");
}

bool ToInteger(const json& v, long long& out) {
  if (v.is_number_integer()) {
    if (v.is_number_unsigned()) {
      auto u = v.get<unsigned long long>();
      if (u > static_cast<unsigned long long>(std::numeric_limits<long long>::max())) return false;
      out = static_cast<long long>(u);
    } else {
      out = v.get<long long>();
    }
    return true;
  }
  return false;
}

void Read(const json& j, const char* key, std::int32_t& out) {
  auto it = j.find(key);
  if (it == j.end()) return;
  long long v;
  if (ToInteger(*it, v) && v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max())
    out = static_cast<std::int32_t>(v);
  else
    Reject(key, *it, "a 32-bit integer");
}

void Read(const json& j, const char* key, double& out) {
  auto it = j.find(key);
  if (it == j.end()) return;
  if (it->is_number())
    out = it->get<double>();
  else
    Reject(key, *it, "a number");
}

bool ToGun(const json& v, GunType& out) {
  long long code;
  if (!ToInteger(v, code) || !IsValidGunCode(code)) return false;
  out = static_cast<GunType>(code);
  return true;
}

void Read(const json& j, const char* key, GunType& out) {
  auto it = j.find(key);
  if (it == j.end()) return;
  GunType g;
  if (ToGun(*it, g))
    out = g;
  else
    Reject(key, *it, "a gun code 0, 1 or 2");
}

void Read(const json& j, const char* key, std::vector<GunType>& out) {
  auto it = j.find(key);
  if (it == j.end()) return;
  if (!it->is_array()) return Reject(key, *it, "a list of gun codes");
  std::vector<GunType> guns;
  for (const auto& e : *it) {
    GunType g;
    if (!ToGun(e, g)) return Reject(key, *it, "a list of gun codes 0, 1 or 2");
    guns.push_back(g);
  }
  out = std::move(guns);
}

}  // namespace

UserData UserData::FromJson(const json& j) {
  UserData u;
  if (!j.is_object()) {
    engine::Log::Warning("[UserData.Load] the save file does not hold a JSON object; using a fresh record");
    return u;
  }
  Read(j, "os", u.os);
  Read(j, "installVersion", u.installVersion);
  Read(j, "gdprAccepted", u.gdprAccepted);
  Read(j, "canSkipGdprCheck", u.canSkipGdprCheck);
  Read(j, "skinName", u.skinName);
  Read(j, "totalStartLevel", u.totalStartLevel);
  Read(j, "totalClearLevel", u.totalClearLevel);
  Read(j, "totalFailLevel", u.totalFailLevel);
  Read(j, "level", u.level);
  Read(j, "loopLevel", u.loopLevel);
  Read(j, "installTime", u.installTime);
  Read(j, "totalPlayTime", u.totalPlayTime);
  Read(j, "sessionPlayTime", u.sessionPlayTime);
  Read(j, "totalStartAd", u.totalStartAd);
  Read(j, "totalEndAd", u.totalEndAd);
  Read(j, "totalStartReward", u.totalStartReward);
  Read(j, "totalEndReward", u.totalEndReward);
  Read(j, "vibration", u.vibration);
  Read(j, "gunType", u.gunType);
  Read(j, "gunTypes", u.gunTypes);
  Read(j, "test0", u.test0);
  Read(j, "test1", u.test1);
  Read(j, "test2", u.test2);
  Read(j, "test3", u.test3);
  return u;
}

void UserData::ApplyExperimentGroup() {
  testKetch83Default = test0.find("Ketch83Default") != std::string::npos;
  testKetch83Sort = test0.find("Ketch83Sort") != std::string::npos;
  testLevelClearAd = test0.find("LevelClearAd") != std::string::npos;
  testAdDouble = test0.find("AdDouble") != std::string::npos;
}

UserData UserData::Load() {
  engine::Engine& eng = engine::Engine::Current();
  std::optional<UserData> loaded = FileManager::Load<UserData>(kPath);
  UserData u = loaded ? *loaded : UserData();
  if (!loaded) engine::Log::Info("[UserData.Load] new record");

  if (u.test0.empty() || std::find(u.test0List.begin(), u.test0List.end(), u.test0) == u.test0List.end()) {
    int index = eng.random().Range(0, static_cast<int>(u.test0List.size()));
    u.test0 = u.test0List[static_cast<size_t>(index)];
    engine::Log::Info("[UserData.Load] test0:{}", u.test0);
  }
  if (u.installTime == 0) u.installTime = DateTimeUtil::ToUnixTime(std::chrono::system_clock::now());
  if (u.installVersion.empty()) {
    const engine::Device* device = eng.Get<engine::Device>();
    u.installVersion = device ? device->appVersion() : std::string(TIDEFIRE_VERSION);
  }
  const auto& skins = Constant::Shared().skinNames;
  if (u.skinName.empty() || std::find(skins.begin(), skins.end(), u.skinName) == skins.end())
    u.skinName = "PlayerSkinDefault";
  u.ApplyExperimentGroup();
  u.Save();
  return u;
}

void UserData::Save() const { FileManager::Save(kPath, *this); }

void UserData::Delete() { FileManager::Delete(kPath); }

void UserData::StartAd() {
  totalStartAd += 1;
  Save();
}

void UserData::StartReward() {
  totalStartReward += 1;
  Save();
}

void UserData::ClearLevel(int maxLevel) {
  totalClearLevel += 1;
  level = level + 1 < maxLevel ? level + 1 : 0;
  Save();
}

void UserData::FailLevel() {
  totalFailLevel += 1;
  Save();
}
