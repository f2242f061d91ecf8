/*
 * Writes the calls of all instances into one shared list of strings, in the order they happen.
 * Each Instance holds a reference to the service's list, so it must not outlive the service.
 */
#include "sdk/attribution/scripted_attribution.h"

namespace sdk {

class ScriptedAttribution::Instance final : public AttributionInstance {
 public:
  explicit Instance(std::vector<std::string>& calls) : calls_(calls) {}
  void OptIn() override { calls_.push_back("opt_in"); }
  void Connect() override { calls_.push_back("connect"); }
  void SendEvent(const std::string& name) override { calls_.push_back("event:" + name); }
  // The value is recorded as given, without clamping, so a test sees exactly what the caller sent.
  void UpdateConversionValue(int value) override { calls_.push_back("conversion_value:" + std::to_string(value)); }

 private:
  std::vector<std::string>& calls_;
};

ScriptedAttribution::ScriptedAttribution() = default;
ScriptedAttribution::~ScriptedAttribution() = default;

AttributionInstance* ScriptedAttribution::GetInstance(const std::string& apiKey) {
  // The failure switch also refuses keys that already have an instance, and a refusal records
  // nothing.
  if (failGetInstance_ || apiKey.empty()) return nullptr;
  auto it = instances_.find(apiKey);
  if (it == instances_.end()) {
    it = instances_.emplace(apiKey, std::make_unique<Instance>(calls_)).first;
    calls_.push_back("get_instance");
  }
  return it->second.get();
}

std::vector<int> ScriptedAttribution::conversionValues() const {
  std::vector<int> out;
  const std::string prefix = "conversion_value:";
  // The prefix must stand at the very start, so an event named conversion_value:5, stored as
  // event:conversion_value:5, is not counted.
  for (const auto& c : calls_)
    if (c.rfind(prefix, 0) == 0) out.push_back(std::stoi(c.substr(prefix.size())));
  return out;
}

}  // namespace sdk
