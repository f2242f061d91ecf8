#pragma once
// The thin layer between the game's analytics and the analytics service.
//
// It starts the service once, checks that the service can be used, and holds every event in a
// queue until the service is ready and the user properties have been given; it then sends the
// user properties once and the queued events in order. On devices whose system language is Chinese
// (or Chinese Simplified) analytics is skipped altogether.
//
// The library form also serves remote configuration: string values by key, fetched once at start,
// read through typed getters with defaults and cached in a JSON file, so that the last known values
// are usable at the next start before any answer arrives. In that form analytics starts only once
// the fetch has ended.
//
// The service is the engine's sdk::Analytics, the device the engine's engine::Device. Everything
// runs on the main thread; the service's answers come back on it.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "sdk/analytics/analytics.h"

namespace engine {
class Engine;
class Storage;
}  // namespace engine

namespace Tessel {

class FileWriter;

class FirebaseWrapper {
 public:
  static constexpr const char* kCacheFileName = "tessel_firebase_manager_cache.json";
  // Longest string parameter value, in UTF-16 units; longer values are cut.
  static constexpr int kMaxStringLength = 99;
  // Longest value shown in full by the dump of the remote values.
  static constexpr int kDumpValueLength = 32;

  enum class Form {
    Analytics,                   // events and user properties only (what the game uses)
    AnalyticsAndRemoteConfig,    // also remote configuration with its cache
  };

  enum class EventType { AppOpen = 0, LevelStart = 1, LevelEnd = 2, Custom = 3 };

  // One typed event parameter, recorded so that it can be sent later.
  class Param {
   public:
    enum class Type { LevelName = 0, Index = 1, Custom = 2 };

    // Integer parameters; no string value.
    Param(Type type, std::int32_t value);
    Param(std::string customName, std::int32_t value);
    // String parameters; no value (std::nullopt) becomes the empty string and a value of 99 or
    // more UTF-16 units keeps its first 99. The integer value is 0.
    Param(Type type, std::optional<std::string> value);
    Param(std::string customName, std::optional<std::string> value);
    // No value is std::nullopt; a null pointer is not a text.
    Param(Type type, std::nullptr_t) = delete;
    Param(std::string customName, std::nullptr_t) = delete;

    Type type = Type::Custom;
    std::string customName;
    std::optional<std::string> stringValue;  // set exactly for string parameters
    std::int32_t intValue = 0;

    // The service parameter: the name by type, then the string or the integer value.
    sdk::AnalyticsParameter CreateFirebaseParameter(const sdk::AnalyticsNames& names) const;
  };

  // An event kind or custom name with its parameters; an empty array sends no parameters.
  class Event {
   public:
    Event(EventType type, std::vector<Param> parameters);
    Event(std::optional<std::string> customName, std::vector<Param> parameters);

    EventType type = EventType::Custom;
    std::optional<std::string> customName;  // none for the predefined kinds
    std::vector<Param> parameters;

    // Sends the event; nothing when it has no name.
    void Send(sdk::Analytics& sdk) const;
  };

  using Pairs = std::vector<std::pair<std::string, std::string>>;

  // User properties, sent once per record.
  class UserProperty {
   public:
    explicit UserProperty(Pairs items) : pairs(std::move(items)) {}
    bool Sent = false;
    Pairs pairs;
    void Send(sdk::Analytics& sdk);
  };

  struct ConfigDataItem {
    std::string key;
    std::string stringValue;
  };
  // The cache file's record.
  struct ConfigData {
    bool overrideEnabled = false;
    std::vector<ConfigDataItem> items;
  };

  // Keeps the writer (used only for the cache; whoever owns it pumps its completions), takes the
  // cache path (the default one when empty) and logs the construction time. The library form also
  // loads the cache: a missing file is a warning, an unreadable one an error, and a cache whose
  // items repeat a key is applied with the last value winning and a warning. The service is not
  // touched. The service, the device and the clock are those of `engine`, which outlives the wrapper.
  FirebaseWrapper(engine::Engine& engine, std::shared_ptr<FileWriter> fileWriter, std::string remoteConfigCachePath,
                  Form form = Form::Analytics);
  ~FirebaseWrapper();
  FirebaseWrapper(const FirebaseWrapper&) = delete;
  FirebaseWrapper& operator=(const FirebaseWrapper&) = delete;

  // Starts the service; called once, right after construction. In the library form analytics waits
  // for the fetch that follows the dependency check; events keep queueing meanwhile.
  void Initialize(bool fetchForced);
  void AddEvent(EventType eventType, std::vector<Param> parameters);
  void AddEvent(std::optional<std::string> customEventName, std::vector<Param> parameters);
  // A custom event given as the service's parameters (string values already cut to
  // kMaxStringLength): sent at once when nothing is queued before it and the service is ready, so
  // that it allocates nothing; queued as AddEvent queues it otherwise.
  void SendEvent(std::string_view customEventName, std::span<const sdk::AnalyticsParameter> parameters);
  void AddErrorEvent(std::string message);
  // Replaces the user properties with a new, unsent record over `pairs`, then tries to send.
  void SetUserProperty(Pairs pairs);
  void StartAnalytics();
  void TrySendFirebase();

  static std::string MakeDefaultCachePath(const engine::Storage& storage);
  // The system language of the engine's device is Chinese or Chinese (Simplified).
  static bool IsInChina(engine::Engine& engine);

  bool AnalyticsInitializing() const { return _analyticsInitializing; }
  bool RemoteConfigInitializing() const { return _remoteConfigInitializing; }
  bool AnalyticsReady() const { return _analyticsReady; }
  bool RemoteConfigReady() const { return _remoteConfigReady; }
  // Runs when the remote-configuration start-up ends, whether or not new values came.
  std::function<void()> OnRemoteConfigFetched;

  // Typed getters of the remote values; a missing key gives the default. Booleans read "true" or
  // "false" in any letter case (other text: the default); integers read a decimal 64-bit number and
  // keep its low 32 bits; floats read a number with a point as decimal separator; text that is no
  // number reads 0, not the default.
  bool GetConfigBool(std::string_view key, bool defaultValue) const;
  std::int32_t GetConfigInt(std::string_view key, std::int32_t defaultValue) const;
  float GetConfigFloat(std::string_view key, float defaultValue) const;
  std::string GetConfigString(std::string_view key, std::string defaultValue) const;
  // "Try" forms: whether the key exists (booleans: exists and reads true or false).
  bool GetConfig(std::string_view key, bool& value) const;
  bool GetConfig(std::string_view key, std::int32_t& value) const;
  bool GetConfig(std::string_view key, float& value) const;
  bool GetConfig(std::string_view key, std::string& value) const;

  static void DeleteCacheDefaultPath(const engine::Storage& storage);
  void DeleteCache() const;
  static void DeleteCache(const std::string& path);

  // The remote-value dump as logged.
  std::string DumpConfig() const;
  // The cache file text of the current values.
  std::string CacheText() const;

  const std::string& remoteConfigCachePath() const { return _remoteConfigCachePath; }
  const std::deque<Event>& eventQueue() const { return _eventQueue; }
  const UserProperty* userProperty() const { return _userProperty.get(); }
  Form form() const { return _form; }

  // Parses a cache text; throws on text that is not such a record.
  static ConfigData ParseConfigData(const std::string& text);
  static std::string SerializeConfigData(const ConfigData& data);

 private:
  // Remote values by key, kept in the order their keys first came.
  class ConfigMap {
   public:
    void Clear();
    // Adds or replaces; true when the key was already there.
    bool Set(const std::string& key, const std::string& value);
    const ConfigDataItem* Find(std::string_view key) const;
    const std::vector<ConfigDataItem>& items() const { return _items; }

   private:
    std::vector<ConfigDataItem> _items;
    std::unordered_map<std::string, size_t> _index;
  };

  void OnDependencies(sdk::AnalyticsStatus status);
  void EndStartWithoutService();
  void LoadCache();
  void ApplyItems(const std::vector<ConfigDataItem>& items, std::string_view source);
  void Fetch();
  void OnRemoteConfigFetchComplete(bool activated);
  void OnActivated();
  void SaveCache();
  void EndRemoteConfigStart();
  // Wraps a continuation so that it does nothing once this wrapper is gone.
  template <class F>
  auto Guard(F f);

  engine::Engine& _engine;
  Form _form;
  sdk::Analytics* _sdk = nullptr;
  bool _analyticsInitializing = true;
  bool _remoteConfigInitializing = false;
  bool _analyticsReady = false;
  bool _remoteConfigReady = false;
  std::string _remoteConfigCachePath;
  std::deque<Event> _eventQueue;
  std::unique_ptr<UserProperty> _userProperty;
  ConfigMap _config;
  bool _fetchForced = false;
  std::shared_ptr<FileWriter> _fileWriter;
  sdk::RemoteConfig* _remoteConfigInstance = nullptr;
  std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

// Cuts a UTF-8 text to at most `units` UTF-16 code units (a character outside the basic plane
// counts two and is never split; a byte that is not valid UTF-8 counts one).
std::string CutToUtf16Units(std::string_view text, int units);
// The length in bytes of that cut.
std::size_t Utf16CutBytes(std::string_view text, int units);
// Number of UTF-16 code units of a UTF-8 text, counted as above.
int Utf16Length(std::string_view text);

}  // namespace Tessel
