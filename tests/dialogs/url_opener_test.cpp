// The desktop device's URL opener: the started program is reaped once it exits.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/device/device.h"

namespace {

// Children of this process: all of them, or only those that have exited but not been waited for.
int Children(bool zombiesOnly) {
  int zombies = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(entry.path() / "stat");
    std::string stat;
    if (!std::getline(in, stat)) continue;
    // "pid (command) state ppid ...": the command may hold spaces, so read after the last ')'.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 4 > stat.size()) continue;
    const char state = stat[close + 2];
    const long ppid = std::strtol(stat.c_str() + close + 4, nullptr, 10);
    if (ppid == ::getpid() && (!zombiesOnly || state == 'Z')) ++zombies;
  }
  return zombies;
}

TEST(UrlOpener, EveryOpenedPageLeavesNoZombie) {
  engine::DesktopDevice device;
  device.set_urlOpener("true");  // exits at once, like an opener that hands over to a browser
  for (int k = 0; k < 5; ++k) ASSERT_TRUE(device.OpenURL("https://example.org/privacy"));
  // Collected children vanish; a zombie would stay for good and hold the count up.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (Children(false) > 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(Children(true), 0);
  EXPECT_EQ(Children(false), 0);
}

TEST(UrlOpener, RefusesWhatIsNotAWebAddressOrCannotStart) {
  engine::DesktopDevice device;
  device.set_urlOpener("true");
  EXPECT_FALSE(device.OpenURL("file:///etc/passwd"));
  EXPECT_FALSE(device.OpenURL("; rm -rf /"));
  device.set_urlOpener("tidefire-no-such-opener");
  EXPECT_FALSE(device.OpenURL("https://example.org"));
  EXPECT_EQ(Children(true), 0);
}

}  // namespace
