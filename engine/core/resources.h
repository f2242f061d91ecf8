#pragma once
// Resources by path ("Bullet", "Guns/HandGun", "Animations/PlayerAnimation", "PlayerSkin/..."):
// templates (scene objects kept inactive, copied by whoever loads them) and shared assets of any
// type. An asset not registered yet is made on first use by the loader registered for its type,
// which may read files under the assets folder. Loading something that does not exist gives
// nothing and logs a warning once per path.
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>

#include "engine/core/game_object.h"

namespace engine {

class Resources {
 public:
  std::filesystem::path assetsDir;

  void RegisterTemplate(const std::string& path, GameObject* tmpl) { templates_[path] = Ref<GameObject>(tmpl); }
  GameObject* LoadTemplate(const std::string& path);

  template <class T>
  void Register(const std::string& path, std::shared_ptr<T> asset) {
    assets_[Key(typeid(T), path)] = std::static_pointer_cast<void>(std::move(asset));
  }
  // A loader for assets of type T: given the path, returns the asset or nothing.
  template <class T>
  void SetLoader(std::function<std::shared_ptr<T>(const std::string& path)> loader) {
    loaders_[std::type_index(typeid(T))] = [loader = std::move(loader)](const std::string& p) {
      return std::static_pointer_cast<void>(loader(p));
    };
  }
  template <class T>
  std::shared_ptr<T> Load(const std::string& path) {
    return std::static_pointer_cast<T>(LoadAny(typeid(T), path));
  }

 private:
  static std::string Key(const std::type_info& t, const std::string& path) { return std::string(t.name()) + "|" + path; }
  std::shared_ptr<void> LoadAny(const std::type_info& type, const std::string& path);
  void Missing(const std::string& path);

  std::unordered_map<std::string, Ref<GameObject>> templates_;
  std::unordered_map<std::string, std::shared_ptr<void>> assets_;
  std::unordered_map<std::type_index, std::function<std::shared_ptr<void>(const std::string&)>> loaders_;
  std::set<std::string> reportedMissing_;
};

}  // namespace engine
