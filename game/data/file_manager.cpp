/*
 * Passes file work to the storage of the current engine, which every call looks up afresh. Saving
 * adds a line break to the text and lets errors reach the caller, while loading JSON turns read
 * and parse errors into an empty result.
 */
#include "game/data/file_manager.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace {
engine::Storage& Store() { return engine::Engine::Current().storage(); }
}  // namespace

std::string FileManager::dataPath() { return Store().dataPath().string(); }

bool FileManager::Exists(const std::string& path) { return Store().Exists(path); }

void FileManager::Save(const std::string& path, const std::string& text) {
  std::string content = text;
  content += '\n';
  Store().WriteTextAtomic(path, content);
}

std::optional<std::string> FileManager::Load(const std::string& path) {
  if (!Exists(path)) {
    engine::Log::Error("次のファイルが存在しません: " + Store().FullPath(path).string());
    return std::nullopt;
  }
  return Store().ReadText(path);
}

void FileManager::Delete(const std::string& path) {
  if (Exists(path)) Store().Delete(path);
}

// A missing file gives nothing without a log line, unlike the text form of Load.
std::optional<nlohmann::ordered_json> FileManager::LoadJson(const std::string& path) {
  if (!Exists(path)) return std::nullopt;
  try {
    auto text = Store().ReadText(path);
    // Thrown so that a failed read is logged and answered by the same handler as a parse error.
    if (!text) throw std::runtime_error("cannot read " + Store().FullPath(path).string());
    return nlohmann::ordered_json::parse(*text);
  } catch (const std::exception& e) {
    engine::Log::Exception(e);
    return std::nullopt;
  }
}
