#pragma once
// Attribution for tests: records every call of every instance in order;
// GetInstance can be made to fail.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sdk/attribution/attribution.h"

namespace sdk {

class ScriptedAttribution final : public AttributionService {
 public:
  ScriptedAttribution();
  ~ScriptedAttribution() override;
  AttributionInstance* GetInstance(const std::string& apiKey) override;

  void set_failGetInstance(bool fail) { failGetInstance_ = fail; }
  // Calls of every instance, in order: "get_instance", "opt_in", "connect", "event:<name>",
  // "conversion_value:<v>".
  const std::vector<std::string>& calls() const { return calls_; }
  std::vector<int> conversionValues() const;

 private:
  class Instance;
  std::map<std::string, std::unique_ptr<Instance>> instances_;
  std::vector<std::string> calls_;
  bool failGetInstance_ = false;
};

}  // namespace sdk
