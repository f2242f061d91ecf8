#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "engine/device/device.h"

extern char** environ;

namespace engine {

DesktopDevice::DesktopDevice() {
  const char* vars[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::string locale;
  for (const char* v : vars)
    if (const char* s = std::getenv(v); s && *s) {
      locale = s;
      break;
    }
  language_ = LanguageFromLocale(locale);
}

SystemLanguage DesktopDevice::LanguageFromLocale(const std::string& l) {
  if (l.rfind("ja", 0) == 0) return SystemLanguage::Japanese;
  if (l.rfind("zh_TW", 0) == 0 || l.rfind("zh_HK", 0) == 0 || l.rfind("zh-Hant", 0) == 0)
    return SystemLanguage::ChineseTraditional;
  if (l.rfind("zh", 0) == 0) return SystemLanguage::ChineseSimplified;
  if (l.rfind("ko", 0) == 0) return SystemLanguage::Korean;
  return SystemLanguage::English;
}

std::string DesktopDevice::appVersion() const { return TIDEFIRE_VERSION; }

bool DesktopDevice::OpenURL(const std::string& url) {
  // Only web addresses, handed to xdg-open as one argument: no shell ever sees the text.
  if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) return false;
  pid_t pid;
  char* argv[] = {const_cast<char*>(urlOpener_.c_str()), const_cast<char*>(url.c_str()), nullptr};
  if (posix_spawnp(&pid, urlOpener_.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
  // The opener may run for a while (some hand over to the browser and return, some do not); a
  // thread of its own waits for it, so the frame never blocks and the exit status is collected.
  try {
    std::thread([pid] {
      while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
    // No thread to be had: collect it now if it has already ended; at worst one zombie remains.
    waitpid(pid, nullptr, WNOHANG);
  }
  return true;
}

}  // namespace engine
