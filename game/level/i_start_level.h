#pragma once
// A component of a level that resets itself at every level start.
class IStartLevel {
 public:
  virtual ~IStartLevel() = default;
  virtual void StartLevel() = 0;
};
