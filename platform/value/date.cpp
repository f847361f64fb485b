// The date value: its VB serial number, its day count and the date texts
// that the server reads.
#include <cassert>
#include <cmath>
#include <cstdio>

#include "platform/value/detail.h"
#include "platform/value/value.h"

namespace lumora {
namespace {

constexpr long long kSecondsPerDay = 86400;

// Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
long long daysFromCivil(long long y, int m, int d) {
  // The year is counted from March, so January and February belong to the year before and the leap
  // day falls at a year's end, where it shifts no later month.
  y -= m <= 2;
  const long long era = detail::floorDiv(y, 400);
  const long long yoe = y - era * 400;
  // The whole days before the month, from 1 March: April gives (153 * 1 + 2) / 5 = 31, January
  // (153 * 10 + 2) / 5 = 306.
  const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

const long long kBaseDays = daysFromCivil(1899, 12, 30);

// A small cursor over the text being read as a date.
struct Reader {
  std::string_view s;
  std::size_t pos = 0;

  bool atEnd() const { return pos == s.size(); }
  bool take(std::string_view token) {
    // An empty token matches without moving the cursor; readDatePart counts on this when its form
    // has no closing mark.
    if (s.substr(pos, token.size()) != token) return false;
    pos += token.size();
    return true;
  }
  // Between minDigits and maxDigits decimal digits.
  std::optional<int> number(std::size_t minDigits, std::size_t maxDigits) {
    // At most nine digits are asked for, which an int holds. On failure the cursor stays, and
    // digits past maxDigits are left for the next read.
    std::size_t n = 0;
    int value = 0;
    while (pos + n < s.size() && n < maxDigits && s[pos + n] >= '0' && s[pos + n] <= '9')
      value = value * 10 + (s[pos + n++] - '0');
    if (n < minDigits) return std::nullopt;
    pos += n;
    return value;
  }
  void skipBlanks() {
    while (pos < s.size() && s[pos] == ' ') ++pos;
  }
};

// "yyyy-M-d", "yyyy/M/d" or "yyyy年M月d日".
bool readDatePart(Reader& r, Date& d) {
  const auto year = r.number(4, 4);
  if (!year) return false;
  // The first separator fixes the second, so "2024-3/1" is refused.
  std::string_view second = "-", end = "";
  if (r.take("年")) {
    second = "月";
    end = "日";
  } else if (r.take("/")) {
    second = "/";
  } else if (!r.take("-")) {
    return false;
  }
  const auto month = r.number(1, 2);
  if (!month || !r.take(second)) return false;
  const auto day = r.number(1, 2);
  if (!day || !r.take(end)) return false;
  // The month is checked before daysInMonth, which asserts it. `d` is written only after every
  // check, so a refused text leaves it as it was.
  if (*month < 1 || *month > 12 || *day < 1 || *day > detail::daysInMonth(*year, *month)) return false;
  d.year = *year;
  d.month = *month;
  d.day = *day;
  return true;
}

// "H:mm[:ss[.fff]]"; a fraction of a second is dropped, as stored times carry one.
bool readTimePart(Reader& r, Date& d) {
  const auto hour = r.number(1, 2);
  if (!hour || !r.take(":")) return false;
  const auto minute = r.number(1, 2);
  if (!minute) return false;
  std::optional<int> second = 0;
  if (r.take(":")) {
    second = r.number(1, 2);
    if (!second) return false;
    // The digits are read only to pass over them, but a point needs at least one: "10:20:30." is
    // refused.
    if (r.take(".") && !r.number(1, 9)) return false;
  }
  if (*hour > 23 || *minute > 59 || *second > 59) return false;
  d.hour = *hour;
  d.minute = *minute;
  d.second = *second;
  return true;
}

}  // namespace

namespace detail {
int daysInMonth(int y, int m) {
  assert(m >= 1 && m <= 12 && "a month number");
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Century years are leap only when 400 divides them: 2000 is, 1900 is not.
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : kDays[m - 1];
}
}  // namespace detail

long long Date::dayNumber() const {
  assert(month >= 1 && month <= 12 && day >= 1 && day <= 31 && "a calendar date");
  // The base date is day 0, so 1900-01-01 is day 2 and earlier dates are negative.
  return daysFromCivil(year, month, day) - kBaseDays;
}

Date Date::fromDayNumber(long long days) {
  // The inverse of daysFromCivil.
  const long long z = days + kBaseDays + 719468;
  const long long era = detail::floorDiv(z, 146097);
  const long long doe = z - era * 146097;
  // Takes the leap days out before dividing by 365. On an era's last day, 146096 - 100 + 4 - 1 =
  // 145999 gives year 399; undivided leap days would give 400, outside the era.
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  // `mp` counts months from March as 0, so 10 and 11 are January and February, whose calendar year
  // is one higher.
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  Date out;
  out.year = static_cast<int>(yoe + era * 400 + (m <= 2));
  out.month = m;
  out.day = d;
  return out;
}

// Before the base date VB counts the days backwards but the time of day
// forwards: -1.25 is 1899-12-29 06:00.
double Date::serial() const {
  const long long days = dayNumber();
  const double fraction = (hour * 3600 + minute * 60 + second) / double(kSecondsPerDay);
  // On the base date itself the sign makes no difference to fromSerial: -0.25 and 0.25 are both
  // 06:00.
  return days < 0 ? double(days) - fraction : double(days) + fraction;
}

Date Date::fromSerial(double serial) {
  assert(std::isfinite(serial) && "a finite date serial");
  double whole = std::trunc(serial);
  // Rounding to the nearest second absorbs the error of a binary fraction: a third of a day reads
  // back as 08:00:00.
  long long seconds = std::llround(std::fabs(serial - whole) * kSecondsPerDay);
  if (seconds >= kSecondsPerDay) {  // rounded up to the next midnight
    seconds -= kSecondsPerDay;
    whole += serial < 0 ? -1 : 1;
  }
  Date out = fromDayNumber(static_cast<long long>(whole));
  out.hour = static_cast<int>(seconds / 3600);
  out.minute = static_cast<int>(seconds / 60 % 60);
  out.second = static_cast<int>(seconds % 60);
  return out;
}

std::string Date::iso() const {
  char buf[32];
  // The zero padding makes these texts sort in time order for years 0 to 9999.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute,
                second);
  return buf;
}

std::optional<Date> Date::parse(std::string_view text) {
  Reader r{text};
  r.skipBlanks();
  Date d;
  const std::size_t start = r.pos;
  if (readDatePart(r, d)) {
    const std::size_t dateEnd = r.pos;
    const bool isoForm = r.take("T");
    if (!isoForm) r.skipBlanks();
    // A time must be set off by "T" or a blank. After "T" it is required; blanks at the end of the
    // text call for none.
    const bool timeFollows = isoForm || (r.pos > dateEnd && !r.atEnd());
    if (timeFollows && !readTimePart(r, d)) return std::nullopt;
  } else {
    // The failed date reading may have taken four digits; without going back, "202410:30" would
    // pass as the time 10:30.
    r.pos = start;
    d = Date{};
    if (!readTimePart(r, d)) return std::nullopt;
  }
  r.skipBlanks();
  // Text left over refuses the whole, so a valid beginning is never enough.
  if (!r.atEnd()) return std::nullopt;
  return d;
}

}  // namespace lumora
