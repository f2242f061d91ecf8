#pragma once
// Facts about the device the game runs on, read through one interface so that phones can supply
// their own: platform, system language, application version, network reachability, web pages.
#include <string>

namespace engine {

enum class RuntimePlatform { LinuxPlayer, Android, IPhonePlayer, WindowsPlayer, OSXPlayer };
enum class SystemLanguage { English, Japanese, ChineseSimplified, ChineseTraditional, Chinese, Korean, Unknown };
enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

class Device {
 public:
  virtual ~Device() = default;
  virtual RuntimePlatform platform() const = 0;
  virtual SystemLanguage systemLanguage() const = 0;
  virtual std::string appVersion() const = 0;
  virtual NetworkReachability internetReachability() const = 0;
  // Opens a web address in the system browser, without a shell. False when it could not.
  virtual bool OpenURL(const std::string& url) = 0;
};

// The desktop device: Linux, language from the environment (LC_ALL, LC_MESSAGES, LANG), version
// from the build, reachability "local area network" unless overridden.
class DesktopDevice : public Device {
 public:
  DesktopDevice();
  RuntimePlatform platform() const override { return RuntimePlatform::LinuxPlayer; }
  SystemLanguage systemLanguage() const override { return language_; }
  std::string appVersion() const override;
  NetworkReachability internetReachability() const override { return reachability_; }
  // Hands a web address to the URL opener (xdg-open) as one argument, never through a shell, and
  // reaps the opener when it exits so that no zombie is left behind. False for an address that is
  // not http(s) or an opener that cannot be started.
  bool OpenURL(const std::string& url) override;
  // The program OpenURL starts, looked up on PATH (tests use a harmless one).
  void set_urlOpener(std::string program) { urlOpener_ = std::move(program); }

  void set_systemLanguage(SystemLanguage l) { language_ = l; }
  void set_internetReachability(NetworkReachability r) { reachability_ = r; }

  static SystemLanguage LanguageFromLocale(const std::string& locale);

 private:
  SystemLanguage language_;
  std::string urlOpener_ = "xdg-open";
  NetworkReachability reachability_ = NetworkReachability::ReachableViaLocalAreaNetwork;
};

}  // namespace engine
