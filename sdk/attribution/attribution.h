#pragma once
// Install attribution: an instance per API key, opt-in, connect, custom events and the six-bit
// conversion value. The game reaches it through AttributionService::GetInstance.
#include <memory>
#include <string>

namespace sdk {

class AttributionInstance {
 public:
  virtual ~AttributionInstance() = default;
  virtual void OptIn() = 0;
  virtual void Connect() = 0;
  virtual void SendEvent(const std::string& name) = 0;
  // 0 to 63.
  virtual void UpdateConversionValue(int value) = 0;
};

class AttributionService {
 public:
  virtual ~AttributionService() = default;
  // The instance for `apiKey`; the same key gives the same instance. Null when none can be had
  // (an empty key, or a service that failed).
  virtual AttributionInstance* GetInstance(const std::string& apiKey) = 0;
};

}  // namespace sdk
