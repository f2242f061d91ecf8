#pragma once
// File work in the application's private storage folder. Every path is relative to dataPath and
// uses "/" between folders.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

class FileManager {
 public:
  static std::string dataPath();
  static bool Exists(const std::string& path);
  // Writes `text` and one line break (UTF-8), creating missing folders. The old file is replaced
  // crash-safely: a process that dies mid-write leaves the previous content in place.
  // A failure is raised to the caller.
  static void Save(const std::string& path, const std::string& text);
  // The whole content, or nothing (logged as an error) when the file is missing.
  static std::optional<std::string> Load(const std::string& path);
  static void Delete(const std::string& path);

  // JSON forms: T provides `nlohmann::ordered_json ToJson() const` and
  // `static T FromJson(const nlohmann::ordered_json&)`.
  template <class T>
  static void Save(const std::string& path, const T& record) {
    Save(path, record.ToJson().dump());
  }
  // Nothing when the file is missing or cannot be read or parsed (the error is logged).
  template <class T>
  static std::optional<T> Load(const std::string& path) {
    auto parsed = LoadJson(path);
    if (!parsed) return std::nullopt;
    return T::FromJson(*parsed);
  }

 private:
  static std::optional<nlohmann::ordered_json> LoadJson(const std::string& path);
};
