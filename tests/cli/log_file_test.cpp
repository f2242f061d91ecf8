// The log file rotates: it never grows past its limit, and the older lines move to numbered copies,
// which are owner-only like the log itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/log.h"
#include "tests/cli/run_program.h"

namespace {

namespace fs = std::filesystem;

TEST(LogFile, RotatesAtItsLimitKeepingOwnerOnlyCopies) {
  const fs::path dir = cli_test::FreshDir("rotation");
  const fs::path log = dir / "logs" / "t.log";
  std::string error;
  ASSERT_TRUE(engine::Log::SetFile(log, &error)) << error;
  const std::string line(200, 'x');
  const std::size_t lines = 2 * engine::kLogFileBytes / line.size() + 10;  // enough for two rotations
  for (std::size_t i = 0; i < lines; ++i) engine::Log::Debug(line);
  engine::Log::Warning("last line");
  engine::Log::SetFile({});

  const fs::path first = dir / "logs" / "t.1.log", second = dir / "logs" / "t.2.log";
  ASSERT_TRUE(fs::exists(first));
  ASSERT_TRUE(fs::exists(second));
  EXPECT_FALSE(fs::exists(dir / "logs" / ("t." + std::to_string(engine::kLogFileCopies + 1) + ".log")));
  for (const fs::path& p : {log, first, second}) {
    SCOPED_TRACE(p.string());
    EXPECT_LE(fs::file_size(p), engine::kLogFileBytes);
    EXPECT_EQ(fs::status(p).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  }
  EXPECT_EQ(fs::status(log.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
}

}  // namespace
