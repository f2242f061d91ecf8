// The advertisement statistics file on any bytes, both as the scrambled file and as the record's
// text: nothing crashes or overflows, and a record read writes and reads back unchanged.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "game/ads/ad_manager.h"
#include "game/ads/weak_encrypter.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

void CheckRecord(const std::string& text) {
  AdManager::SaveData record;
  try {
    record = AdManager::SaveData::FromJson(text);
  } catch (const std::exception&) {
    return;  // the manager logs it and starts a fresh record
  }
  fuzz::Require(record.interstitialCount >= 0 && record.rewardedCount >= 0, "counts are never negative");
  const int value = record.ConversionValue();
  fuzz::Require(value >= 0 && value <= 63, "the conversion value fits six bits");
  (void)record.IsWithin24H();
  const auto bytes = Tessel::WeakEncrypter::Encrypt(record.ToJson(), AdManager::SaveFileEncryptionKey);
  const auto plain = Tessel::WeakEncrypter::Decrypt(&bytes, AdManager::SaveFileEncryptionKey);
  fuzz::Require(plain.has_value(), "a written record passes its check");
  const AdManager::SaveData back = AdManager::SaveData::FromJson(*plain);
  fuzz::Require(back.installTime == record.installTime && back.interstitialCount == record.interstitialCount &&
                    back.rewardedCount == record.rewardedCount,
                "a written record reads back unchanged");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Tessel::WeakEncrypter::Bytes bytes(data, data + size);
  if (auto text = Tessel::WeakEncrypter::Decrypt(&bytes, AdManager::SaveFileEncryptionKey)) CheckRecord(*text);
  CheckRecord(std::string(bytes.begin(), bytes.end()));
  return 0;
}
