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
  // Local time as seconds since 1899-12-30 with the fraction, from one
  // reading: times of different days compare as they stand.
  virtual double seconds() const = 0;
  // Coordinated universal time, for times that hosts of different zones
  // compare; a pinned clock keeps one time for both.
  virtual Date universalNow() const { return now(); }
};

class SystemClock final : public Clock {
 public:
  Date now() const override;
  Date universalNow() const override;
  double timer() const override;
  double seconds() const override;
};

class FixedClock final : public Clock {
 public:
  explicit FixedClock(Date d) : d_(d) {}
  Date now() const override;
  double timer() const override;
  double seconds() const override;
  void set(Date d);
  void advanceSeconds(long long s);
  // Moves on by milliseconds; now() shows the whole seconds passed.
  void advanceMillis(long long ms);

 private:
  mutable std::mutex m_;
  Date d_;
  long long millis_ = 0;  // below one second
};

}  // namespace lumora::sys
