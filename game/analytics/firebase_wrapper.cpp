/*
 * Holds game events back until the analytics service can take them, and in the library form also
 * keeps remote configuration values with a cache on disk. Initialize starts a dependency check
 * whose answer either opens analytics directly or first runs a remote fetch, and the end of that
 * fetch opens it. Events and user properties meet in TrySendFirebase, which empties the queue once
 * the ready flag, a property record and a service are all present. Remote values, from the cache
 * or the service, replace the map that the typed getters read and the cache text is built from.
 * The constructor must come before Initialize, because it raises the flags that let early events
 * queue.
 */
#include "game/analytics/firebase_wrapper.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/device/device.h"
#include "game/ads/file_writer.h"

namespace Tessel {

namespace {

// Seconds since the application started (the engine's real-time clock).
float SecondsSinceStart(engine::Engine& engine) { return engine.time().realtimeSinceStartup(); }

// May give null when the engine has no such service, so callers test the result; the sending paths
// look it up again while _sdk is null.
sdk::Analytics* Service(engine::Engine& engine) { return engine.Get<sdk::Analytics>(); }

// Length in bytes and UTF-16 units of the UTF-8 sequence starting at text[i].
void NextCharacter(std::string_view text, size_t i, size_t& bytes, int& units) {
  // The high bits of the lead byte tell how many continuation bytes must follow: 0xE4 & 0xF0 is
  // 0xE0, so two more are needed.
  const auto lead = static_cast<unsigned char>(text[i]);
  size_t need = 0;
  if (lead < 0x80) need = 0;
  else if ((lead & 0xE0) == 0xC0) need = 1;
  else if ((lead & 0xF0) == 0xE0) need = 2;
  else if ((lead & 0xF8) == 0xF0) need = 3;
  else {
    bytes = 1;  // a stray byte counts as one unit
    units = 1;
    return;
  }
  // A cut-off or broken sequence counts its lead byte alone, so the scan resumes at the very next
  // byte. For E4 41, 0x41 fails the continuation test: E4 is one unit and 'A' is then read by
  // itself.
  for (size_t k = 1; k <= need; ++k) {
    if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
      bytes = 1;
      units = 1;
      return;
    }
  }
  bytes = need + 1;
  // Four-byte sequences encode characters above U+FFFF, which UTF-16 stores as a surrogate pair.
  units = need == 3 ? 2 : 1;
}

// A fixed list instead of std::isspace, so the result does not depend on the locale and bytes
// above 0x7F are no problem where char is signed.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

// An integer in the invariant format: optional white space, an optional sign, decimal digits.
bool ParseInt64(std::string_view text, std::int64_t& out) {
  text = Trim(text);
  // std::from_chars takes a minus but no plus, so the plus is removed by hand. The check for a
  // following minus keeps "+-5" from reading as -5.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return false;
  }
  if (text.empty() || text.front() == '+') return false;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), out);
  // The whole text must be used up: "12abc" stops at 'a' and is refused. In that case `out`
  // already holds 12, so callers must ignore it when the result is false.
  return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// A floating-point number with a point as the decimal separator, optional exponent and sign.
bool ParseFloat(std::string_view text, float& out) {
  text = Trim(text);
  bool negative = false;
  // The sign is taken off here and applied at the end. A second sign has to be refused explicitly,
  // since from_chars would accept the minus left over from "--1".
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || text.front() == '+' || text.front() == '-') return false;
  float value = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  // Trailing text and values outside the range of float both fail, so "1,5" and "1e50" are
  // refused; `out` is written only on success.
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return false;
  out = negative ? -value : value;
  return true;
}

// Bytes of multi-byte UTF-8 characters lie outside 'A' to 'Z' and pass through unchanged.
std::string ToLowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

int Utf16Length(std::string_view text) {
  int units = 0;
  // NextCharacter reports at least one byte even for invalid input, so the loop always advances.
  for (size_t i = 0; i < text.size();) {
    size_t bytes = 0;
    int u = 0;
    NextCharacter(text, i, bytes, u);
    i += bytes;
    units += u;
  }
  return units;
}

std::string CutToUtf16Units(std::string_view text, int units) { return std::string(text.substr(0, Utf16CutBytes(text, units))); }

std::size_t Utf16CutBytes(std::string_view text, int units) {
  int used = 0;
  size_t i = 0;
  while (i < text.size()) {
    size_t bytes = 0;
    int u = 0;
    NextCharacter(text, i, bytes, u);
    // Stops before a character that would not fit whole. With units = 3 and two letters followed
    // by an emoji, used is 2 and the emoji needs 2 more, so the cut falls after 2 bytes. A limit
    // of zero or less gives 0.
    if (used + u > units) break;
    used += u;
    i += bytes;
  }
  return i;
}

// --- Param --------------------------------------------------------------------------------------

FirebaseWrapper::Param::Param(Type t, std::int32_t value) : type(t), intValue(value) {}

FirebaseWrapper::Param::Param(std::string name, std::int32_t value)
    : type(Type::Custom), customName(std::move(name)), intValue(value) {}

// The cut happens when the event is recorded, so queued parameters already respect the limit. A
// text of 120 units keeps 99, or 98 when the 99th would split a surrogate pair.
FirebaseWrapper::Param::Param(Type t, std::optional<std::string> value) : type(t) {
  std::string text = value ? std::move(*value) : std::string();
  stringValue = Utf16Length(text) >= kMaxStringLength ? CutToUtf16Units(text, kMaxStringLength) : std::move(text);
}

// Delegates so that both string forms share the same cut; a delegating constructor cannot
// initialise other members, hence the name is set in the body.
FirebaseWrapper::Param::Param(std::string name, std::optional<std::string> value)
    : Param(Type::Custom, std::move(value)) {
  customName = std::move(name);
}

// Predefined names are looked up at sending time, because a parameter may be recorded before the
// service that supplies them is available.
sdk::AnalyticsParameter FirebaseWrapper::Param::CreateFirebaseParameter(const sdk::AnalyticsNames& names) const {
  std::string name;
  switch (type) {
    case Type::LevelName: name = names.levelNameParameter; break;
    case Type::Index: name = names.indexParameter; break;
    case Type::Custom: name = customName; break;
  }
  // The presence of stringValue, not `type`, decides between text and integer, so an empty string
  // is still sent as a string.
  if (stringValue) return sdk::AnalyticsParameter::String(std::move(name), *stringValue);
  return sdk::AnalyticsParameter::Integer(std::move(name), intValue);
}

// --- Event --------------------------------------------------------------------------------------

FirebaseWrapper::Event::Event(EventType t, std::vector<Param> params) : type(t), parameters(std::move(params)) {}

FirebaseWrapper::Event::Event(std::optional<std::string> name, std::vector<Param> params)
    : type(EventType::Custom), customName(std::move(name)), parameters(std::move(params)) {}

void FirebaseWrapper::Event::Send(sdk::Analytics& sdk) const {
  const sdk::AnalyticsNames& names = sdk.names();
  // Points into the service's name table or this event, which saves copying the name; null means
  // there is nothing to send.
  const std::string* name = nullptr;
  switch (type) {
    case EventType::AppOpen: name = &names.appOpenEvent; break;
    case EventType::LevelStart: name = &names.levelStartEvent; break;
    case EventType::LevelEnd: name = &names.levelEndEvent; break;
    case EventType::Custom: name = customName ? &*customName : nullptr; break;
  }
  if (!name) return;
  if (parameters.empty()) {
    sdk.LogEvent(*name);
    return;
  }
  std::vector<sdk::AnalyticsParameter> converted;
  converted.reserve(parameters.size());
  for (const Param& p : parameters) converted.push_back(p.CreateFirebaseParameter(names));
  sdk.LogEvent(*name, converted);
}

// --- UserProperty -------------------------------------------------------------------------------

void FirebaseWrapper::UserProperty::Send(sdk::Analytics& sdk) {
  // TrySendFirebase and SendEvent call this before sending events, so repeated calls must cost
  // nothing and send nothing.
  if (Sent) return;
  std::string text = "[FirebaseManager.UserProperty.Send]\n";
  for (const auto& [key, value] : pairs) {
    sdk.SetUserProperty(key, value);
    text += fmt::format("\t{} = {}\n", key, value);
  }
  // Set after the loop: if a call to the service throws, the record stays unsent and the next
  // attempt repeats all its pairs.
  Sent = true;
  engine::Log::Info(text);
}

// --- ConfigMap ----------------------------------------------------------------------------------

void FirebaseWrapper::ConfigMap::Clear() {
  // The index stores positions in _items, so the two must be emptied together.
  _items.clear();
  _index.clear();
}

bool FirebaseWrapper::ConfigMap::Set(const std::string& key, const std::string& value) {
  // The size before the push is the position the new item will get. Setting a=1, b=2, a=3 leaves
  // a=3, b=2 in that order, and the third call returns true.
  auto [it, added] = _index.try_emplace(key, _items.size());
  if (added) {
    _items.push_back({key, value});
    return false;
  }
  _items[it->second].stringValue = value;
  return true;
}

const FirebaseWrapper::ConfigDataItem* FirebaseWrapper::ConfigMap::Find(std::string_view key) const {
  // The map is searched with a std::string, so a temporary one is made. The returned pointer lasts
  // until the map is cleared or a new key is added, which can move the items.
  auto it = _index.find(std::string(key));
  return it == _index.end() ? nullptr : &_items[it->second];
}

// --- FirebaseWrapper ----------------------------------------------------------------------------

template <class F>
auto FirebaseWrapper::Guard(F f) {
  // _alive is destroyed with the wrapper, which expires the weak pointer before a late answer can
  // use the captured `this`. The test is made only on entry, so answers must arrive on the thread
  // that destroys the wrapper.
  return [alive = std::weak_ptr<int>(_alive), f = std::move(f)](auto&&... args) mutable {
    if (!alive.expired()) f(std::forward<decltype(args)>(args)...);
  };
}

FirebaseWrapper::FirebaseWrapper(engine::Engine& engine, std::shared_ptr<FileWriter> fileWriter,
                                 std::string remoteConfigCachePath, Form form)
    : _engine(engine), _form(form), _fileWriter(std::move(fileWriter)) {
  _remoteConfigCachePath =
      remoteConfigCachePath.empty() ? MakeDefaultCachePath(_engine.storage()) : std::move(remoteConfigCachePath);
  // Both flags go up before LoadCache runs, because a successful load lowers the remote one again;
  // raising it afterwards would undo that.
  _analyticsInitializing = true;
  if (_form == Form::AnalyticsAndRemoteConfig) _remoteConfigInitializing = true;
  engine::Log::Info("FirebaseManager() time={}", SecondsSinceStart(_engine));
  if (_form == Form::AnalyticsAndRemoteConfig) LoadCache();
}

FirebaseWrapper::~FirebaseWrapper() = default;

std::string FirebaseWrapper::MakeDefaultCachePath(const engine::Storage& storage) {
  return storage.FullPath(kCacheFileName).string();
}

bool FirebaseWrapper::IsInChina(engine::Engine& engine) {
  const engine::Device* device = engine.Get<engine::Device>();
  // Without a device the language is unknown and the start goes ahead as usual.
  if (!device) return false;
  const engine::SystemLanguage language = device->systemLanguage();
  return language == engine::SystemLanguage::Chinese || language == engine::SystemLanguage::ChineseSimplified;
}

void FirebaseWrapper::Initialize(bool fetchForced) {
  _fetchForced = fetchForced;
  if (IsInChina(_engine)) {
    engine::Log::Info("FirebaseManager() IsInChina() == true. skip all.");
    // With neither the initializing nor the ready flag set, AddEvent drops what it gets, including
    // the AppOpen event added at the end of this method.
    _analyticsInitializing = false;
    EndStartWithoutService();
  } else {
    try {
      _sdk = Service(_engine);
      // Thrown so that a missing service ends the start through the same handler as a failing
      // dependency check.
      if (!_sdk) throw std::runtime_error("no analytics service");
      _sdk->CheckDependencies(Guard([this](sdk::AnalyticsStatus status) { OnDependencies(status); }));
    } catch (...) {
      engine::Log::Exception(std::current_exception());
      _analyticsInitializing = false;
      EndStartWithoutService();
    }
  }
  // The AppOpen argument is the time since start in whole milliseconds: 2.5 seconds gives 2500.
  const double ms = std::round(static_cast<double>(SecondsSinceStart(_engine)) * 1000.0);
  AddEvent(EventType::AppOpen, {Param("arg", static_cast<std::int32_t>(ms))});
}

void FirebaseWrapper::EndStartWithoutService() {
  if (_form != Form::AnalyticsAndRemoteConfig) return;
  // The cached (or empty) values are final for this run.
  _remoteConfigReady = true;
  // The ready flag is already set here, so the callback can read the cached values as final; the
  // initializing flag falls only after it returns.
  if (OnRemoteConfigFetched) OnRemoteConfigFetched();
  _remoteConfigInitializing = false;
}

void FirebaseWrapper::OnDependencies(sdk::AnalyticsStatus status) {
  try {
    engine::Log::Info("FirebaseApp.CheckAndFixDependenciesAsync End: time={} Status={}", SecondsSinceStart(_engine),
                      sdk::AnalyticsStatusName(status));
    if (status != sdk::AnalyticsStatus::Available) {
      _analyticsInitializing = false;
      engine::Log::Error("Firebase Dependencies error: {}", sdk::AnalyticsStatusName(status));
      return;
    }
    if (_form == Form::AnalyticsAndRemoteConfig) {
      // Analytics waits for the fetch; events keep queueing meanwhile.
      Fetch();
    } else {
      _analyticsInitializing = false;
      // Must be set before TrySendFirebase, which returns at once while analytics is not ready.
      _analyticsReady = true;
      TrySendFirebase();
    }
  } catch (...) {
    // Exceptions end the start here instead of travelling back into the service's callback.
    // _analyticsReady keeps the value it had reached.
    engine::Log::Exception(std::current_exception());
    _analyticsInitializing = false;
    _remoteConfigInitializing = false;
  }
}

void FirebaseWrapper::AddEvent(EventType eventType, std::vector<Param> parameters) {
  if (_form == Form::Analytics) engine::Log::Info("AddEvent");
  // After a start that ended without analytics, events are dropped so that the queue does not grow
  // for the rest of the run.
  if (!_analyticsInitializing && !_analyticsReady) return;
  _eventQueue.emplace_back(eventType, std::move(parameters));
  TrySendFirebase();
}

void FirebaseWrapper::AddEvent(std::optional<std::string> customEventName, std::vector<Param> parameters) {
  if (!_analyticsInitializing && !_analyticsReady) return;
  _eventQueue.emplace_back(std::move(customEventName), std::move(parameters));
  TrySendFirebase();
}

void FirebaseWrapper::SendEvent(std::string_view customEventName,
                                std::span<const sdk::AnalyticsParameter> parameters) {
  if (!_analyticsInitializing && !_analyticsReady) return;
  // Direct sending needs an empty queue, otherwise this event would overtake older ones.
  if (_analyticsReady && _userProperty && _eventQueue.empty()) {
    if (!_sdk) _sdk = Service(_engine);
    if (_sdk) {
      _userProperty->Send(*_sdk);
      if (parameters.empty()) _sdk->LogEvent(customEventName);
      else _sdk->LogEvent(customEventName, parameters);
      return;
    }
  }
  // The queue needs its own copies, since the caller may write the next event's parameters into
  // the same array.
  std::vector<Param> queued;
  queued.reserve(parameters.size());
  for (const sdk::AnalyticsParameter& p : parameters) {
    if (p.isString) queued.emplace_back(p.name, std::optional<std::string>(p.stringValue));
    else queued.emplace_back(p.name, static_cast<std::int32_t>(p.intValue));
  }
  AddEvent(std::optional<std::string>(customEventName), std::move(queued));
}

// The message goes through the string form of Param, so a long one is cut to kMaxStringLength
// units.
void FirebaseWrapper::AddErrorEvent(std::string message) {
  AddEvent(std::optional<std::string>("ts_error"), {Param("arg", std::move(message))});
}

void FirebaseWrapper::SetUserProperty(Pairs pairs) {
  // A fresh record starts unsent, so even unchanged pairs go to the service again.
  _userProperty = std::make_unique<UserProperty>(std::move(pairs));
  TrySendFirebase();
}

// Opens analytics without a dependency check of its own; _sdk may still be null, and
// TrySendFirebase then looks it up.
void FirebaseWrapper::StartAnalytics() {
  _analyticsReady = true;
  TrySendFirebase();
}

// May be called at any stage: a condition not yet met leaves the queue as it is for a later call.
void FirebaseWrapper::TrySendFirebase() {
  if (!_analyticsReady) {
    engine::Log::Info("AnalyticsReady");
    return;
  }
  if (!_userProperty) {
    engine::Log::Info("userProperty");
    return;
  }
  if (!_sdk) _sdk = Service(_engine);
  if (!_sdk) {
    engine::Log::Warning("[FirebaseWrapper.TrySendFirebase] no analytics service; events stay queued");
    return;
  }
  // User properties go first, so that the service has them before the events that follow.
  _userProperty->Send(*_sdk);
  while (!_eventQueue.empty()) {
    // The event leaves the queue before it is sent, so if sending throws, that one event is lost
    // and the later ones stay queued.
    Event event = std::move(_eventQueue.front());
    _eventQueue.pop_front();
    event.Send(*_sdk);
  }
}

// --- Remote configuration -----------------------------------------------------------------------

void FirebaseWrapper::Fetch() {
  engine::Log::Info("FirebaseRemoteConfig Fetch Start: time={}", SecondsSinceStart(_engine));
  // Kept because the completion steps read the status and the values from it. _sdk is set by then,
  // as Initialize stores it before the dependency check that leads here.
  _remoteConfigInstance = &_sdk->remoteConfig();
  // The forced form only fetches and passes false, leaving activation to the completion step;
  // FetchAndActivate includes it and passes true. The service's own bool is ignored, since the
  // fetch status decides.
  if (_fetchForced)
    _remoteConfigInstance->Fetch(0.0, Guard([this] { OnRemoteConfigFetchComplete(false); }));
  else
    _remoteConfigInstance->FetchAndActivate(Guard([this](bool) { OnRemoteConfigFetchComplete(true); }));
}

void FirebaseWrapper::OnRemoteConfigFetchComplete(bool activated) {
  // Analytics opens before the status is looked at, so a failed fetch delays events but does not
  // block them.
  _analyticsInitializing = false;
  _analyticsReady = true;
  TrySendFirebase();
  const sdk::FetchStatus status = _remoteConfigInstance->lastFetchStatus();
  engine::Log::Info("FirebaseRemoteConfig Fetched: time={} status={}", SecondsSinceStart(_engine),
                    sdk::FetchStatusName(status));
  if (status != sdk::FetchStatus::Success) {
    EndRemoteConfigStart();  // the map keeps the cached values
    return;
  }
  if (activated)
    OnActivated();
  else
    _remoteConfigInstance->Activate(Guard([this](bool) { OnActivated(); }));
}

void FirebaseWrapper::OnActivated() {
  engine::Log::Info("FirebaseRemoteConfig Activated: time={}", SecondsSinceStart(_engine));
  ConfigData data;
  try {
    for (auto& [key, value] : _remoteConfigInstance->AllValues()) data.items.push_back({key, value});
  } catch (...) {
    engine::Log::Exception(std::current_exception());
  }
  // The map must be filled before SaveCache, which writes the map and not `data`. The callback
  // comes last, when the new values are readable and the ready flag is set.
  ApplyItems(data.items, "remote values");
  SaveCache();
  _remoteConfigReady = true;
  EndRemoteConfigStart();
}

void FirebaseWrapper::EndRemoteConfigStart() {
  if (OnRemoteConfigFetched) OnRemoteConfigFetched();
  _remoteConfigInitializing = false;
}

void FirebaseWrapper::ApplyItems(const std::vector<ConfigDataItem>& items, std::string_view source) {
  // The new items replace the old set entirely: a key missing from them disappears, and its
  // getters return their defaults again.
  _config.Clear();
  for (const ConfigDataItem& item : items)
    if (_config.Set(item.key, item.stringValue))
      engine::Log::Warning("[FirebaseWrapper] the key \"{}\" appears more than once in {}; the last value is used",
                           item.key, source);
  engine::Log::Info(DumpConfig());
}

void FirebaseWrapper::LoadCache() {
  // With an error code, exists does not throw; a path that cannot be examined is treated as a
  // missing file.
  std::error_code ec;
  if (!std::filesystem::exists(_remoteConfigCachePath, ec)) {
    engine::Log::Warning("[FirebaseWrapper] no remote configuration cache: could not find file \"{}\"",
                         _remoteConfigCachePath);
    return;
  }
  ConfigData data;
  try {
    std::ifstream in(_remoteConfigCachePath, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open \"" + _remoteConfigCachePath + "\"");
    std::stringstream text;
    text << in.rdbuf();
    // Parsed into a local record first, so a damaged file throws before the map is touched.
    data = ParseConfigData(text.str());
  } catch (...) {
    engine::Log::Exception(std::current_exception());
    return;
  }
  ApplyItems(data.items, "the cache");
  // Cached values count as ready at once, although a fetch may still replace them later.
  // OnRemoteConfigFetched is not called for the cache.
  _remoteConfigReady = true;
  _remoteConfigInitializing = false;
}

FirebaseWrapper::ConfigData FirebaseWrapper::ParseConfigData(const std::string& text) {
  const auto json = nlohmann::json::parse(text);
  if (!json.is_object()) throw std::runtime_error("remote configuration cache: not a JSON object");
  ConfigData data;
  // A missing field keeps its default, while a value of another type makes the JSON library throw,
  // which LoadCache logs.
  if (auto it = json.find("overrideEnabled"); it != json.end()) data.overrideEnabled = it->get<bool>();
  if (auto it = json.find("items"); it != json.end() && !it->is_null()) {
    // get_ref throws when "items" is not an array; a null or absent "items" was already accepted
    // as an empty list.
    for (const auto& element : it->get_ref<const nlohmann::json::array_t&>()) {
      if (!element.is_object()) throw std::runtime_error("remote configuration cache: an item is not an object");
      ConfigDataItem item;
      // A missing or null key or value becomes the empty string instead of rejecting the file.
      if (auto k = element.find("key"); k != element.end() && !k->is_null()) item.key = k->get<std::string>();
      if (auto v = element.find("stringValue"); v != element.end() && !v->is_null())
        item.stringValue = v->get<std::string>();
      data.items.push_back(std::move(item));
    }
  }
  return data;
}

std::string FirebaseWrapper::SerializeConfigData(const ConfigData& data) {
  // The ordered type writes fields as they are added; the plain one would sort them by name.
  nlohmann::ordered_json json;
  json["overrideEnabled"] = data.overrideEnabled;
  // Created explicitly so that an empty list is written as [] and the field is still there.
  json["items"] = nlohmann::ordered_json::array();
  for (const ConfigDataItem& item : data.items) {
    nlohmann::ordered_json element;
    element["key"] = item.key;
    element["stringValue"] = item.stringValue;
    json["items"].push_back(std::move(element));
  }
  return json.dump(4);
}

std::string FirebaseWrapper::CacheText() const {
  // Only the items come from the map; overrideEnabled is written with its default, false.
  ConfigData data;
  data.items = _config.items();
  return SerializeConfigData(data);
}

void FirebaseWrapper::SaveCache() {
  if (!_fileWriter) {
    engine::Log::Warning("[FirebaseWrapper] no file writer; the remote configuration cache is not saved");
    return;
  }
  try {
    // The completion captures nothing from the wrapper, so it can run after the wrapper is gone.
    // It reports errors of the write itself; the catch below covers failures while building the
    // text or starting the save.
    _fileWriter->SaveAsync(_remoteConfigCachePath, CacheText(), [](std::exception_ptr error) {
      if (error) engine::Log::Exception(error);
    });
  } catch (...) {
    engine::Log::Exception(std::current_exception());
  }
}

std::string FirebaseWrapper::DumpConfig() const {
  std::string text = "[Fireabse.RemoteConfig]\n";
  for (const ConfigDataItem& item : _config.items()) {
    text += '\t';
    text += item.key;
    text += " = ";
    // A value of 32 units is shown whole; one of 33 shows its first 32 and then "...".
    if (Utf16Length(item.stringValue) <= kDumpValueLength) {
      text += item.stringValue;
    } else {
      text += CutToUtf16Units(item.stringValue, kDumpValueLength);
      text += "...";
    }
    text += '\n';
  }
  return text;
}

bool FirebaseWrapper::GetConfig(std::string_view key, bool& value) const {
  const ConfigDataItem* item = _config.Find(key);
  if (!item) return false;
  // The text is not trimmed, so "TRUE" reads as true, but "1" or " true" return false and leave
  // `value` untouched.
  const std::string lower = ToLowerAscii(item->stringValue);
  if (lower == "true") {
    value = true;
    return true;
  }
  if (lower == "false") {
    value = false;
    return true;
  }
  return false;
}

bool FirebaseWrapper::GetConfig(std::string_view key, std::int32_t& value) const {
  const ConfigDataItem* item = _config.Find(key);
  if (!item) return false;
  // Stays 64 bits wide until the low half is taken: 4294967297 gives 1 and 2147483648 gives
  // -2147483648.
  std::int64_t wide = 0;
  // Text that is not a 64-bit integer reads as 0; a wider one keeps its low 32 bits.
  value = ParseInt64(item->stringValue, wide) ? static_cast<std::int32_t>(static_cast<std::uint32_t>(wide & 0xFFFFFFFF))
                                              : 0;
  return true;
}

bool FirebaseWrapper::GetConfig(std::string_view key, float& value) const {
  const ConfigDataItem* item = _config.Find(key);
  if (!item) return false;
  float parsed = 0;
  // Unreadable text still returns true with 0, because the result only says whether the key
  // exists.
  value = ParseFloat(item->stringValue, parsed) ? parsed : 0.0f;
  return true;
}

bool FirebaseWrapper::GetConfig(std::string_view key, std::string& value) const {
  const ConfigDataItem* item = _config.Find(key);
  if (!item) return false;
  value = item->stringValue;
  return true;
}

bool FirebaseWrapper::GetConfigBool(std::string_view key, bool defaultValue) const {
  bool value = defaultValue;
  // The default covers both a missing key and text that is neither true nor false.
  return GetConfig(key, value) ? value : defaultValue;
}

std::int32_t FirebaseWrapper::GetConfigInt(std::string_view key, std::int32_t defaultValue) const {
  std::int32_t value = 0;
  return GetConfig(key, value) ? value : defaultValue;
}

float FirebaseWrapper::GetConfigFloat(std::string_view key, float defaultValue) const {
  float value = 0;
  return GetConfig(key, value) ? value : defaultValue;
}

std::string FirebaseWrapper::GetConfigString(std::string_view key, std::string defaultValue) const {
  std::string value;
  // A key stored with an empty value returns the empty string, not the default.
  return GetConfig(key, value) ? value : defaultValue;
}

void FirebaseWrapper::DeleteCacheDefaultPath(const engine::Storage& storage) {
  DeleteCache(MakeDefaultCachePath(storage));
}

void FirebaseWrapper::DeleteCache() const { DeleteCache(_remoteConfigCachePath); }

void FirebaseWrapper::DeleteCache(const std::string& path) {
  try {
    // A file that does not exist is no error for remove; real failures are logged and go no
    // further. Values already loaded in a wrapper stay in use, and its next save writes the file
    // again.
    std::filesystem::remove(path);
  } catch (...) {
    engine::Log::Exception(std::current_exception());
  }
}

}  // namespace Tessel
