// The storage folder's file work: private modes whatever the umask, no write through a planted
// link, and reads that check what stands at the path and its size before reading.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/storage.h"

namespace fs = std::filesystem;

namespace {

// Exercises the static write and read calls of engine::Storage against a real file system, then
// judges the outcome from outside the class. SetUp gives the running test an empty folder in
// `dir`, and TearDown deletes it with everything the test planted there. Slurp supplies the bytes
// and Mode the permission bits that the expectations compare, so a wrong result cannot be hidden
// by the code under test.
class StorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id plus test name keeps tests running in parallel processes out of each other's
    // folders.
    dir = fs::temp_directory_path() / ("tidefire-storage-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  static std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static mode_t Mode(const fs::path& p) {
    // lstat reports on a link itself rather than its target. If the path is missing, the zeroed
    // struct yields mode 0, which matches none of the expected modes.
    struct stat st {};
    ::lstat(p.c_str(), &st);
    return st.st_mode & 07777;
  }
  fs::path dir;
};

TEST_F(StorageTest, FoldersAndFilesArePrivateWhateverTheUmask) {
  // Mask 0 strips nothing, so a mode left to the umask would come out too open; 0777 strips every
  // permission bit, so a mode passed only at creation would come out as 0.
  for (mode_t mask : {mode_t{0}, mode_t{077}, mode_t{0777}}) {
    SCOPED_TRACE(mask);
    // Folders kept from the previous mask would hide how this one affects creation.
    fs::remove_all(dir / "a");
    const mode_t old = ::umask(mask);
    engine::Storage::WriteFileAtomic(dir / "a/b/file.txt", "x");
    ::umask(old);
    EXPECT_EQ(Mode(dir / "a"), 0700u);
    EXPECT_EQ(Mode(dir / "a/b"), 0700u);
    EXPECT_EQ(Mode(dir / "a/b/file.txt"), 0600u);
    EXPECT_EQ(Slurp(dir / "a/b/file.txt"), "x");
  }
}

TEST_F(StorageTest, APlantedLinkAtTheTemporaryNameIsNeverFollowed) {
  const fs::path victim = dir / "victim.txt";
  std::ofstream(victim) << "keep me";
  fs::create_symlink(victim, dir / "save.txt.tmp");
  engine::Storage::WriteFileAtomic(dir / "save.txt", "record");
  EXPECT_EQ(Slurp(victim), "keep me");
  EXPECT_EQ(Slurp(dir / "save.txt"), "record");
  // symlink_status looks at the name itself, so a leftover link would count even if its target
  // were gone.
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "save.txt.tmp")));

  // A link planted at the target itself is replaced by the file, not written through.
  fs::create_symlink(victim, dir / "other.txt");
  engine::Storage::WriteFileAtomic(dir / "other.txt", "record");
  EXPECT_EQ(Slurp(victim), "keep me");
  EXPECT_FALSE(fs::is_symlink(dir / "other.txt"));
}

TEST_F(StorageTest, AWriteThatCannotLandLeavesTheOldStateAndSaysWhere) {
  // A directory at the target blocks the write at its last step, because a file cannot be renamed
  // over a directory.
  fs::create_directories(dir / "target.txt");
  try {
    engine::Storage::WriteFileAtomic(dir / "target.txt", "record");
    FAIL() << "no error";
  } catch (const engine::StorageError& e) {
    EXPECT_EQ(e.path(), dir / "target.txt");
  }
  EXPECT_TRUE(fs::is_directory(dir / "target.txt"));
  EXPECT_FALSE(fs::exists(dir / "target.txt.tmp")) << "no temporary file left behind";

  // A regular file stands where a parent folder is needed, so the error must name `plain`, not the
  // deeper target.
  std::ofstream(dir / "plain") << "a file";
  try {
    engine::Storage::WriteFileAtomic(dir / "plain/inner/file.txt", "record");
    FAIL() << "no error";
  } catch (const engine::StorageError& e) {
    EXPECT_EQ(e.path(), dir / "plain") << "the folder that cannot be made is named";
  }
}

TEST_F(StorageTest, ReadsCheckWhatStandsThereAndItsSizeFirst) {
  std::ofstream(dir / "small") << "12345";
  fs::create_directories(dir / "folder");
  ::mkfifo((dir / "pipe").c_str(), 0600);
  using S = engine::FileRead::Status;
  // The pipe has no writer: a plain blocking open for reading would hang here instead of returning
  // NotAFile.
  const std::pair<const char*, S> cases[] = {
      {"small", S::Ok}, {"missing", S::Missing}, {"folder", S::NotAFile}, {"pipe", S::NotAFile}};
  for (const auto& [name, status] : cases) {
    engine::FileRead r = engine::Storage::Read(dir / name, 5);
    EXPECT_EQ(r.status, status) << name << ": " << r.reason;
    EXPECT_EQ(r.reason.empty(), status == S::Ok) << name;
  }
  EXPECT_EQ(engine::Storage::Read(dir / "small", 5).bytes, "12345");
  // The limit is inclusive: the five bytes pass with a limit of 5 and are refused whole, not cut
  // short, with 4.
  engine::FileRead big = engine::Storage::Read(dir / "small", 4);
  EXPECT_EQ(big.status, S::TooLarge);
  EXPECT_TRUE(big.bytes.empty());
}

}  // namespace
