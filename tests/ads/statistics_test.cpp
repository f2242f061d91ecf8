// The statistics file, its scramble, the ordered writer and the conversion value sent to attribution.
#include <chrono>
#include <fstream>
#include <iterator>

#include "game/ads/file_writer.h"
#include "game/ads/weak_encrypter.h"
#include "tests/ads/ad_fixture.h"
#include "tests/common/allocation_counter.h"

namespace adtest {
namespace {

using Tessel::WeakEncrypter;
using Bytes = WeakEncrypter::Bytes;

// Tests how advertisement counts become JSON, are scrambled and written to a file, and are read
// back at the next start, and how completions send a conversion value to attribution. The fixture
// reads and writes that file directly, past the manager. A planted file therefore has to be in
// place before Started(), and FlushSaveFile() has to come before a read, because saves are queued.
// Other tests use the scrambler, the record or the file writer on their own.
class StatisticsTest : public AdFixture {
 protected:
  fs::path FilePath() const { return dir / AdManager::SaveFileName; }
  void WriteRaw(const Bytes& bytes) {
    std::ofstream out(FilePath(), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  Bytes ReadRaw() const { return ReadBytes(FilePath()); }
  // Takes a path so that files other than the manager's can be read too. A file that cannot be
  // opened gives empty bytes, not an error.
  static Bytes ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // Undoes the scramble with the manager's key and parses the text. If decryption fails, the check
  // is marked as failed and an empty JSON object stands in, so the empty optional is never
  // dereferenced.
  AdManager::SaveData ReadRecord() const {
    const Bytes raw = ReadRaw();
    auto text = WeakEncrypter::Decrypt(&raw, AdManager::SaveFileEncryptionKey);
    EXPECT_TRUE(text.has_value());
    return AdManager::SaveData::FromJson(text.value_or("{}"));
  }
  void WriteRecord(const AdManager::SaveData& d, std::string_view key = AdManager::SaveFileEncryptionKey) {
    WriteRaw(WeakEncrypter::Encrypt(d.ToJson(), key));
  }
};

TEST_F(StatisticsTest, FirstStartMakesAFreshRecordAndWritesNothingUntilACompletion) {
  Started();
  ASSERT_NE(ad->saveData(), nullptr);
  EXPECT_EQ(ad->saveData()->interstitialCount, 0);
  EXPECT_EQ(ad->saveData()->rewardedCount, 0);
  EXPECT_TRUE(ad->saveData()->IsWithin24H());
  EXPECT_FALSE(fs::exists(FilePath()));
  // The argument tells whether the advertisement was an interstitial; false counts as rewarded,
  // hence the 1 below.
  ad->OnAdComplete(false);
  ad->FlushSaveFile();
  const AdManager::SaveData back = ReadRecord();
  EXPECT_EQ(back.rewardedCount, 1);
  // The time on disk has to match the one in memory, because after a restart the 24-hour window is
  // measured from the stored value.
  EXPECT_EQ(back.installTime, ad->saveData()->installTime);
}

TEST_F(StatisticsTest, ConversionValueFollowsTheCountsAndIsCappedAt63) {
  AdManager::SaveData d;
  d.rewardedCount = 3;
  d.interstitialCount = 2;
  // 60 rewarded advertisements give 72, so one weighs 1.2; 3 x 1.2 = 3.6 leaves 2.0 for two
  // interstitials, 1 apiece. The sum of 5.6 is rounded to the nearest whole number, and the cap
  // comes on top.
  EXPECT_EQ(d.ConversionValue(), 6);  // 5.6
  d.rewardedCount = 60;
  d.interstitialCount = 0;
  EXPECT_EQ(d.ConversionValue(), 63);  // 72

  Started();
  // The running sums are 1.2, 2.4, 3.6, 4.6 and 5.6. Rounding gives 1, 2, 4, 5, 6, where cutting
  // off the fraction would give 1, 2, 3, 4, 5. One value is sent per completion.
  for (bool interstitial : {false, false, false, true, true}) ad->OnAdComplete(interstitial);
  EXPECT_EQ(attribution->conversionValues(), (std::vector<int>{1, 2, 4, 5, 6}));
}

TEST_F(StatisticsTest, NoConversionValueTwentyFiveHoursAfterInstallation) {
  AdManager::SaveData old;
  // One hour past the 24-hour window, stored in the same packed text form that the manager uses.
  old.installTime = AdManager::SaveData::PackTime(std::chrono::system_clock::now() - std::chrono::hours(25));
  old.rewardedCount = 4;
  WriteRecord(old);
  Started();
  // Stops the test if the planted file was not taken over: a fresh record would lie inside the
  // window and the checks below would then test something else.
  ASSERT_EQ(ad->saveData()->installTime, old.installTime);
  engine::LogCapture log;
  ad->OnAdComplete(true);
  ad->FlushSaveFile();
  EXPECT_TRUE(attribution->conversionValues().empty());
  EXPECT_FALSE(log.Contains("Send Conversion Value"));
  EXPECT_EQ(ReadRecord().interstitialCount, 1) << "the file is still updated";
  EXPECT_EQ(ReadRecord().rewardedCount, 4);
}

TEST_F(StatisticsTest, DamagedOrForeignFilesAreTreatedAsMissing) {
  AdManager::SaveData kept;
  // Three hours old, so that it cannot be mistaken for the install time of a record made during
  // the test.
  kept.installTime = AdManager::SaveData::PackTime(std::chrono::system_clock::now() - std::chrono::hours(3));
  kept.interstitialCount = 7;
  struct Case {
    const char* what;
    int flip;            // byte to change, or -1
    const char* key;     // key the file was written with
    bool survives;
  };
  const Case cases[] = {
      {"intact", -1, AdManager::SaveFileEncryptionKey, true},
      {"first byte changed", 0, AdManager::SaveFileEncryptionKey, false},
      {"payload byte changed", 9, AdManager::SaveFileEncryptionKey, false},
      {"another build's key", -1, "OtherBuild123", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Run by hand so that each case starts with a new fixture state; the framework calls the pair
    // once more around the whole test.
    TearDown();
    SetUp();
    Bytes bytes = WeakEncrypter::Encrypt(kept.ToJson(), c.key);
    // XOR with a non-zero value changes the byte whatever it held. Offset 0 lies in the four
    // checksum bytes at the front, offset 9 in the scrambled text behind them.
    if (c.flip >= 0) bytes[static_cast<size_t>(c.flip)] ^= 0x20;
    WriteRaw(bytes);
    Started();
    // A rejected file must show in both fields: the count falls back to 0 and the install time is
    // no longer the planted one.
    EXPECT_EQ(ad->saveData()->interstitialCount, c.survives ? 7 : 0);
    EXPECT_EQ(ad->saveData()->installTime == kept.installTime, c.survives);
  }
}

TEST_F(StatisticsTest, ScrambleRoundTripsAndTheEmptyTextIsJustTheChecksum) {
  const Bytes empty = WeakEncrypter::Encrypt("", "Key123456789");
  ASSERT_EQ(empty.size(), 4u);
  const std::uint32_t start = WeakEncrypter::kHashStart;
  // With no text to hash, the checksum keeps its start value. It is stored as four bytes, the
  // highest first.
  EXPECT_EQ(empty, (Bytes{static_cast<std::uint8_t>(start >> 24), static_cast<std::uint8_t>(start >> 16),
                          static_cast<std::uint8_t>(start >> 8), static_cast<std::uint8_t>(start)}));
  // The result is an optional holding an empty string, which differs from the nullopt given for
  // unusable input.
  EXPECT_EQ(WeakEncrypter::Decrypt(&empty, "Key123456789"), std::string());

  // Holds multi-byte characters and runs past the end of the key. Sizes are counted in bytes, so
  // the result is the byte length plus the four of the checksum.
  const std::string text = "{\"a\":\"é 漢字\",\"longer than the key\":true}";
  const Bytes enc = WeakEncrypter::Encrypt(text, "Key123456789");
  EXPECT_EQ(enc.size(), text.size() + 4);
  EXPECT_NE(std::string(enc.begin() + 4, enc.end()), text) << "scrambled";
  EXPECT_EQ(WeakEncrypter::Decrypt(&enc, "Key123456789"), text);
  // Three bytes cannot hold the four-byte checksum, so there is nothing to verify and the answer
  // is nullopt, as for a null pointer.
  const Bytes shortBytes{1, 2, 3};
  EXPECT_EQ(WeakEncrypter::Decrypt(&shortBytes, "Key123456789"), std::nullopt);
  EXPECT_EQ(WeakEncrypter::Decrypt(nullptr, "Key123456789"), std::nullopt);

  engine::LogCapture log;
  // Without a key the text is neither scrambled nor given a checksum: three bytes in, the same
  // three out.
  const Bytes plain = WeakEncrypter::Encrypt("abc", std::nullopt);
  EXPECT_EQ(plain, (Bytes{'a', 'b', 'c'}));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "WeakEncrypter.Encrypt() : no key. return plain text."));
}

TEST_F(StatisticsTest, FlushReadsHandsOverWhatWasReadAndWhatCameBeforeIt) {
  Tessel::FileWriter writer;
  const std::string path = (dir / "f.bin").string();
  std::vector<std::string> done;
  writer.SaveAsync(path, "first", [&](std::exception_ptr e) {
    EXPECT_FALSE(e);
    done.push_back("write first");
  });
  writer.LoadBinaryAsync(path, [&](std::optional<Tessel::FileWriter::Bytes> b, std::exception_ptr e) {
    EXPECT_FALSE(e);
    done.push_back("read " + (b ? std::string(b->begin(), b->end()) : std::string("nothing")));
  });
  writer.SaveAsync(path, "second", [&](std::exception_ptr) { done.push_back("write second"); });
  // The read depends on the write queued ahead of it, so that one has to complete as well. The
  // second write may or may not be reported by now, which is why the size is checked as at least
  // 2.
  writer.FlushReads();
  ASSERT_GE(done.size(), 2u);
  EXPECT_EQ(done[0], "write first");
  EXPECT_EQ(done[1], "read first") << "the read sees the write queued before it, not the one after";
  // Waits for the whole queue, so from here on the list can be compared exactly.
  writer.Flush();
  EXPECT_EQ(done, (std::vector<std::string>{"write first", "read first", "write second"}));
}

TEST_F(StatisticsTest, QueuedWritesLandInOrderWithCompletionsOnTheCallingThread) {
  Tessel::FileWriter writer;
  // The folder "sub" is not created by this test; the first write has to make it.
  const std::string path = (dir / "sub" / "f.bin").string();
  std::vector<int> done;
  const auto main = std::this_thread::get_id();
  bool onMain = true;
  // The completion takes i by value, because it can run after the loop has moved on.
  for (int i = 1; i <= 20; ++i)
    writer.SaveAsync(path, "write " + std::to_string(i), [&, i](std::exception_ptr e) {
      EXPECT_FALSE(e);
      // Once a completion runs on another thread the flag stays false, so a single stray among the
      // twenty is enough to fail.
      onMain = onMain && std::this_thread::get_id() == main;
      done.push_back(i);
    });
  writer.Flush();
  ASSERT_EQ(done.size(), 20u);
  EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
  EXPECT_TRUE(onMain);
  std::ifstream in(path);
  // A write replaces the content instead of appending to it, so just the last of the twenty texts
  // is left.
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "write 20");

  std::optional<Tessel::FileWriter::Bytes> loaded;
  std::exception_ptr error;
  // The error starts out null, so finding it set below also proves that the callback was called
  // for the missing file.
  writer.LoadBinaryAsync((dir / "missing").string(), [&](auto b, std::exception_ptr e) {
    loaded = std::move(b);
    error = e;
  });
  writer.Flush();
  EXPECT_TRUE(error);
  EXPECT_FALSE(loaded.has_value());
}

TEST_F(StatisticsTest, TheRecordWrittenIntoAKeptBufferIsTheJsonWritersText) {
  struct Case {
    const char* installTime;
    std::int32_t interstitials, rewarded;
  };
  // Plain text is written as it stands; text the JSON writer escapes goes through it.
  const Case cases[] = {{"-8584702843152000000", 3, 1}, {"", 0, 0}, {"a\"b\\c", 2147483647, 7},
                        {"tab\there\x01", 1, 2}, {"caf\xc3\xa9", 5, 0}};
  std::string out = std::string(200, 'x');  // longer than any record: none of it may remain
  for (const Case& c : cases) {
    SCOPED_TRACE(c.installTime);
    AdManager::SaveData d;
    d.installTime = c.installTime;
    d.interstitialCount = c.interstitials;
    d.rewardedCount = c.rewarded;
    // The same buffer goes through the cases, so the writer has to replace what is there, even
    // when the new text is shorter than the old.
    d.WriteJson(out);
    // ToJson is the reference, compared byte for byte: quotes, backslashes and control characters
    // have to come out with the same escapes in both.
    EXPECT_EQ(out, d.ToJson());
  }
}

TEST_F(StatisticsTest, CopyWritesWithinTheRoomReservedAllocateNothingOnTheCallingThread) {
  Tessel::FileWriter writer;
  const std::string path = (dir / "kept.bin").string();
  // Room for the path and for 4 bytes of content, the longer of the two contents below, made
  // before the counting starts.
  writer.Reserve(path.size(), 4);
  int done = 0;
  // Captures a single reference; a larger capture could make storing the callback allocate and
  // spoil the count.
  auto count = [&done](std::exception_ptr e) {
    EXPECT_FALSE(e);
    ++done;
  };
  for (const Bytes& content : {Bytes{1, 2, 3, 4}, Bytes{9, 8, 7}}) {
    // Counting covers just the save and the flush, so reading the file back and the checks do not
    // add to it.
    g_allocations = 0;
    g_counting = true;
    writer.SaveCopyAsync(path, content, count);
    writer.Flush();
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
    // The second content is one byte shorter than the first, so a leftover fourth byte in the
    // buffer or the file would show here.
    EXPECT_EQ(ReadBytes(path), content);
  }
  EXPECT_EQ(done, 2);
}

TEST_F(StatisticsTest, TwoQuickCompletionsAreBothWritten) {
  Started();
  ad->OnAdComplete(true);
  // No flush lies between the two, so this save can meet the first one still in the queue; the
  // later count has to be the one that stays.
  ad->OnAdComplete(true);
  ad->FlushSaveFile();
  EXPECT_EQ(ReadRecord().interstitialCount, 2);
}

TEST_F(StatisticsTest, InstallTimeIsAPackedLocalTimeAndGarbageIsTheEarliestTime) {
  const auto now = std::chrono::system_clock::now();
  AdManager::SaveData d;
  d.installTime = AdManager::SaveData::PackTime(now);
  EXPECT_EQ(d.installTime.front(), '-') << "the local-time bit is the sign bit";
  // The end of the window is exclusive: 23 hours are inside, exactly 24 are already outside.
  EXPECT_TRUE(d.IsWithin24H(now + std::chrono::hours(23)));
  EXPECT_FALSE(d.IsWithin24H(now + std::chrono::hours(24)));
  d.installTime = "not a time";
  // Unreadable text counts as the earliest time, so the window has long closed and nothing is
  // thrown.
  EXPECT_FALSE(d.IsWithin24H(now));
  // 2001-01-01 00:00 UTC: 631139040000000000 ticks.
  const auto y2001 = std::chrono::system_clock::from_time_t(978307200);
  // A tick is 100 ns: 978307200 s are 9783072000000000 ticks, and the Unix epoch lies
  // 621355968000000000 ticks after the year 1, which adds up to the number above. With bit 63 set
  // and read as signed, the text is negative.
  EXPECT_EQ(AdManager::SaveData::PackTime(y2001), std::to_string(static_cast<std::int64_t>(631139040000000000ull | (1ull << 63))));
}

// Tampered files: counts at their largest stay there, numbers out of range or of the wrong type
// give a fresh record, and what stands at the path is checked before anything is read.
TEST_F(StatisticsTest, TamperedFilesNeverOverflowOrReadWithoutBounds) {
  // A current time keeps the record inside the 24-hour window; outside it no conversion value
  // would be sent, and back() below would be called on an empty list.
  const std::string kept = AdManager::SaveData::PackTime(std::chrono::system_clock::now());
  WriteRaw(WeakEncrypter::Encrypt(R"({"installTime":")" + kept + R"(","interstitialCount":2147483647,"rewardedCount":2147483647})",
                                  AdManager::SaveFileEncryptionKey));
  Started();
  ASSERT_EQ(ad->saveData()->installTime, kept);
  // Adding one to 2147483647 would overflow a signed 32-bit count, so both completions have to
  // leave the counts where they are.
  ad->OnAdComplete(true);
  ad->OnAdComplete(false);
  EXPECT_EQ(ad->saveData()->interstitialCount, INT32_MAX);
  EXPECT_EQ(ad->saveData()->rewardedCount, INT32_MAX);
  // The weighted sum is about 2.2 x 2147483647, roughly 4.7 billion and beyond 32 bits; the cap
  // has to apply before the value is narrowed.
  EXPECT_EQ(attribution->conversionValues().back(), 63);
  // The queued save has to land first; arriving later it would put a file back at the path that is
  // cleared and reused below.
  ad->FlushSaveFile();

  for (const char* bad : {R"({"interstitialCount":1e300})", R"({"interstitialCount":-1})",
                          R"({"rewardedCount":2147483648})", R"({"interstitialCount":"7"})", R"({"installTime":[[1]]})",
                          R"({"interstitialCount":1e999})"}) {
    SCOPED_TRACE(bad);
    // Bad values are refused by throwing, not clamped: 2147483648 is just one past the largest
    // count, and 1e999 does not even fit a double.
    EXPECT_THROW(AdManager::SaveData::FromJson(bad), std::exception);
  }

  fs::remove(FilePath());
  // A directory now stands where the file belongs: the path exists, but the load has to report an
  // error and hand over no bytes.
  fs::create_directories(FilePath());
  Tessel::FileWriter writer;
  bool called = false;
  writer.LoadBinaryAsync(FilePath().string(), [&](std::optional<Bytes> bytes, std::exception_ptr error) {
    called = true;
    EXPECT_FALSE(bytes.has_value());
    EXPECT_TRUE(error);
  });
  writer.Flush();
  EXPECT_TRUE(called);
  fs::remove(FilePath());
  // One byte over the bound that is passed as the last argument below, so the limit itself is what
  // refuses the file.
  WriteRaw(Bytes(AdManager::kMaxSaveFileBytes + 1, 7));
  called = false;
  writer.LoadBinaryAsync(
      FilePath().string(),
      [&](std::optional<Bytes> bytes, std::exception_ptr error) {
        called = true;
        EXPECT_FALSE(bytes.has_value()) << "a file beyond the bound is not read";
        EXPECT_TRUE(error);
      },
      AdManager::kMaxSaveFileBytes);
  writer.Flush();
  EXPECT_TRUE(called);
}

}  // namespace
}  // namespace adtest
