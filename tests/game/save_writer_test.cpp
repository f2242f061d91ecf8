// The background writer of the save file: order, replacement of waiting writes, failures handed
// back, and nothing lost when it is destroyed with writes still queued.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "game/data/save_writer.h"

namespace fs = std::filesystem;

namespace {

// Queues writes on a SaveWriter and compares what it reports with what is on disk. Write returns a
// ticket without waiting for the disk, WaitFor and WaitForAll block until tickets are done, and
// TakeResults hands over the outcomes. Files are read only after such a wait or after the writer
// is destroyed, because until then its background work may still be going on.
class SaveWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / (Numbered("tidefire-writer-", ::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // "prefix" followed by the number.
  static std::string Numbered(const char* prefix, int i) {
    std::string s = prefix;
    s += std::to_string(i);
    return s;
  }
  fs::path dir;
};

TEST_F(SaveWriterTest, TheNewestContentOfEachFileLandsAndWaitingWritesAreReplaced) {
  SaveWriter writer;
  // The folder "sub" is not created here, so the writer has to make it.
  const fs::path a = dir / "sub/a.txt", b = dir / "b.txt";
  SaveWriter::Ticket last = 0;
  for (int i = 0; i < 200; ++i) last = writer.Write(a, Numbered("a", i));
  const SaveWriter::Ticket onB = writer.Write(b, "b");
  const SaveWriter::Ticket againA = writer.Write(a, "a-final");
  EXPECT_EQ(onB, last + 1);
  EXPECT_EQ(againA, onB + 1) << "tickets number the writes asked for";

  // Waiting for the newest ticket also covers the earlier ones, including the write to the other
  // file.
  writer.WaitFor(againA);
  EXPECT_TRUE(writer.Done(last)) << "a replaced write is done once its replacement is";
  EXPECT_TRUE(writer.Done(onB));
  EXPECT_EQ(Read(a), "a-final");
  EXPECT_EQ(Read(b), "b");
  EXPECT_EQ(fs::status(a).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

  std::vector<SaveWriter::Result> results;
  writer.TakeResults(results);
  ASSERT_FALSE(results.empty());
  // Of the 202 writes asked for, those replaced while waiting leave no result. How many are
  // replaced depends on timing, hence the loose bound.
  EXPECT_LT(results.size(), 100u) << "writes queued behind a busy writer are merged";
  for (size_t i = 1; i < results.size(); ++i) EXPECT_LT(results[i - 1].ticket, results[i].ticket) << "in order";
  EXPECT_EQ(results.back().ticket, againA);
  for (const auto& r : results) EXPECT_TRUE(r.ok) << r.message;
  // Emptying the vector first means that anything found in it afterwards came from the second
  // call.
  results.clear();
  writer.TakeResults(results);
  EXPECT_TRUE(results.empty()) << "each outcome is handed over once";
}

TEST_F(SaveWriterTest, AFailureIsHandedBackWithItsReasonAndTheNextWriteStillLands) {
  SaveWriter writer;
  const fs::path blocked = dir / "blocked.txt";
  fs::create_directories(blocked);  // a folder where the file should be
  const SaveWriter::Ticket bad = writer.Write(blocked, "x");
  const SaveWriter::Ticket good = writer.Write(dir / "fine.txt", "y");
  writer.WaitForAll();
  EXPECT_TRUE(writer.Done(bad) && writer.Done(good));
  std::vector<SaveWriter::Result> results;
  writer.TakeResults(results);
  // The two paths differ, so neither write replaces the other and both report.
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].ticket, bad);
  EXPECT_FALSE(results[0].ok);
  EXPECT_FALSE(results[0].reason.empty());
  EXPECT_NE(results[0].message.find(blocked.string()), std::string::npos) << results[0].message;
  EXPECT_TRUE(results[1].ok);
  EXPECT_EQ(Read(dir / "fine.txt"), "y");
  EXPECT_TRUE(fs::is_directory(blocked)) << "left as it was";
}

TEST_F(SaveWriterTest, DestroyingTheWriterFinishesEveryQueuedWrite) {
  auto writer = std::make_unique<SaveWriter>();
  for (int i = 0; i < 5; ++i) writer->Write(dir / Numbered("f", i), std::to_string(i));
  // Nothing waits explicitly: the destructor itself must block until the five files, each with its
  // own path, are written.
  writer.reset();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Read(dir / Numbered("f", i)), std::to_string(i));
}

}  // namespace
