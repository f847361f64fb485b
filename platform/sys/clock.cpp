// The server's local clock and the pinned clock of the tests.
#include "platform/sys/clock.h"

#include <chrono>
#include <ctime>

namespace lumora::sys {

Date SystemClock::now() const {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  // tm_year counts from 1900 and tm_mon from 0, hence the two additions.
  return Date{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

Date SystemClock::universalNow() const {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  return Date{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

double SystemClock::timer() const {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  // Taken from the same reading as the whole seconds; a second reading could fall in the next
  // second and put the result almost one second off.
  const double frac =
      duration_cast<microseconds>(now.time_since_epoch()).count() % 1000000 / 1e6;
  return tm.tm_hour * 3600.0 + tm.tm_min * 60.0 + tm.tm_sec + frac;
}

double SystemClock::seconds() const {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  const Date d{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
  const double frac =
      duration_cast<microseconds>(now.time_since_epoch()).count() % 1000000 / 1e6;
  // Day number 2 at 01:00:00.5 gives 172800 + 3600 + 0.5 = 176400.5.
  return static_cast<double>(d.dayNumber()) * 86400.0 + d.hour * 3600.0 + d.minute * 60.0 +
         d.second + frac;
}

Date FixedClock::now() const {
  std::lock_guard lock(m_);
  return d_;
}

double FixedClock::timer() const {
  std::lock_guard lock(m_);
  return d_.hour * 3600.0 + d_.minute * 60.0 + d_.second + millis_ / 1000.0;
}

double FixedClock::seconds() const {
  std::lock_guard lock(m_);
  return static_cast<double>(d_.dayNumber()) * 86400.0 + d_.hour * 3600.0 + d_.minute * 60.0 +
         d_.second + millis_ / 1000.0;
}

void FixedClock::set(Date d) {
  std::lock_guard lock(m_);
  d_ = d;
  // The new time starts on a whole second, whatever fraction earlier steps had left.
  millis_ = 0;
}

void FixedClock::advanceMillis(long long ms) {
  std::lock_guard lock(m_);
  const long long total = millis_ + ms;
  long long whole = total / 1000;
  millis_ = total % 1000;
  // Division truncates toward zero, so a step back can leave a negative rest. From 200 ms, a step
  // of -500 gives a total of -300: whole 0 and rest -300 become -1 and 700.
  if (millis_ < 0) {
    millis_ += 1000;
    --whole;
  }
  // The serial counts in days, so seconds are divided by 86400.
  d_ = Date::fromSerial(d_.serial() + static_cast<double>(whole) / 86400.0);
}

// Leaves millis_ alone: a fraction from advanceMillis carries over into the new second.
void FixedClock::advanceSeconds(long long s) {
  std::lock_guard lock(m_);
  d_ = Date::fromSerial(d_.serial() + static_cast<double>(s) / 86400.0);
}

}  // namespace lumora::sys
