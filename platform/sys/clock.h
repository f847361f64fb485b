// The server's local clock; the tests pin it.
#pragma once

#include <atomic>
#include <mutex>

#include "platform/value/value.h"

namespace lumora::sys {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual Date now() const = 0;
  // Seconds since midnight with the fraction (the Timer function).
  virtual double timer() const = 0;
};

class SystemClock final : public Clock {
 public:
  Date now() const override;
  double timer() const override;
};

class FixedClock final : public Clock {
 public:
  explicit FixedClock(Date d) : d_(d) {}
  Date now() const override;
  double timer() const override;
  void set(Date d);
  void advanceSeconds(long long s);

 private:
  mutable std::mutex m_;
  Date d_;
};

}  // namespace lumora::sys
