// The page language's numeric tests, rounding, date arithmetic and the date
// and number texts that the pages show.
#include "platform/value/vb.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/value/detail.h"

namespace lumora::vb {
namespace {

constexpr long long kSecondsPerDay = 86400;

// A date as seconds on one line from the base date, for the arithmetic of
// hours, minutes and seconds on either side of it.
long long linearSeconds(const Date& d) {
  return d.dayNumber() * kSecondsPerDay + d.hour * 3600 + d.minute * 60 + d.second;
}

Date fromLinearSeconds(long long s) {
  Date d = Date::fromDayNumber(detail::floorDiv(s, kSecondsPerDay));
  const long long inDay = detail::floorMod(s, kSecondsPerDay);
  d.hour = static_cast<int>(inDay / 3600);
  d.minute = static_cast<int>(inDay / 60 % 60);
  d.second = static_cast<int>(inDay % 60);
  return d;
}

// Whole months on from d; a day past the new month's end becomes its last day.
Date addMonths(const Date& d, long long n) {
  const long long total = d.year * 12LL + (d.month - 1) + n;
  Date out = d;
  out.year = static_cast<int>(detail::floorDiv(total, 12));
  out.month = static_cast<int>(detail::floorMod(total, 12)) + 1;
  if (out.year < 100 || out.year > 9999) detail::failInvalidArgument();
  out.day = std::min(d.day, detail::daysInMonth(out.year, out.month));
  return out;
}

Date addSeconds(const Date& d, long long n) {
  const Date out = fromLinearSeconds(linearSeconds(d) + n);
  if (out.year < 100 || out.year > 9999) detail::failInvalidArgument();
  return out;
}

// The week of a day counted from the Sunday that starts it (day 1 is a Sunday).
long long sundayWeek(long long dayNumber) { return detail::floorDiv(dayNumber - 1, 7); }

std::string timeText(const Date& d) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d:%02d:%02d", d.hour, d.minute, d.second);
  return buf;
}

// |x| as 15 significant decimal digits and the power of ten of the first digit:
// the digits VB works with when it formats a double.
struct Decimal15 {
  std::string digits;
  int exponent = 0;
};

Decimal15 decimal15(double x) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(x),
                               std::chars_format::scientific, 14);
  const std::string_view s(buf, static_cast<std::size_t>(r.ptr - buf));  // d.dddde+XX
  const std::size_t e = s.find('e');
  Decimal15 out;
  out.digits = std::string(1, s[0]) + std::string(s.substr(2, e - 2));
  std::size_t expStart = e + 1;
  const bool negative = s[expStart] == '-';
  if (s[expStart] == '+' || s[expStart] == '-') ++expStart;
  std::from_chars(s.data() + expStart, s.data() + s.size(), out.exponent);
  if (negative) out.exponent = -out.exponent;
  return out;
}

// Adds one to a string of decimal digits.
void incrementDigits(std::string& digits) {
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return;
    }
    *it = '0';
  }
  digits.insert(digits.begin(), '1');
}

// |x| × 10^decimals rounded half away from zero, as a string of digits.
std::string scaledDigits(double x, int decimals) {
  const Decimal15 d = decimal15(x);
  const long long keep = static_cast<long long>(d.exponent) + decimals + 1;
  if (keep < 0) return "0";
  if (keep == 0) return d.digits[0] >= '5' ? "1" : "0";
  if (keep >= static_cast<long long>(d.digits.size()))
    return d.digits + std::string(keep - d.digits.size(), '0');
  std::string out = d.digits.substr(0, keep);
  if (d.digits[keep] >= '5') incrementDigits(out);
  return out;
}

std::string groupThousands(std::string_view digits) {
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace

bool isNumeric(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Empty:
    case Value::Kind::Bool:
    case Value::Kind::Int:
    case Value::Kind::Double: return true;
    case Value::Kind::Text:
      return detail::readNumberText(v.text()).status == detail::NumberText::Status::Ok;
    default: return false;
  }
}

bool isDate(const Value& v) {
  if (v.kind() == Value::Kind::Date) return true;
  return v.isText() && Date::parse(v.text()).has_value();
}

// Written out rather than left to the floating-point rounding mode.
double roundHalfEven(double x) {
  const double lower = std::floor(x);
  const double fraction = x - lower;
  if (fraction > 0.5) return lower + 1;
  if (fraction < 0.5) return lower;
  return std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
}

double round(double x, int decimals) {
  if (decimals < 0) detail::failInvalidArgument();
  const double scale = std::pow(10.0, decimals);
  const double scaled = x * scale;
  if (!std::isfinite(scaled)) return x;
  return roundHalfEven(scaled) / scale;
}

std::string hex(long long n) {
  if (n < INT32_MIN) detail::failOverflow();
  // A negative number shows its 32-bit two's complement: -1 is "FFFFFFFF".
  const unsigned long long bits = n < 0 ? static_cast<std::uint32_t>(n)
                                        : static_cast<unsigned long long>(n);
  char buf[24];
  std::snprintf(buf, sizeof buf, "%llX", bits);
  return buf;
}

Date dateAdd(std::string_view interval, long long n, const Date& d) {
  // Far more than the 3.7 million days between the years 100 and 9999, and
  // small enough that no product below overflows.
  if (n > 1'000'000'000 || n < -1'000'000'000) detail::failInvalidArgument();
  const std::string unit = toLowerAscii(interval);
  if (unit == "yyyy") return addMonths(d, n * 12);
  if (unit == "q") return addMonths(d, n * 3);
  if (unit == "m") return addMonths(d, n);
  if (unit == "d" || unit == "y" || unit == "w") return addSeconds(d, n * kSecondsPerDay);
  if (unit == "ww") return addSeconds(d, n * 7 * kSecondsPerDay);
  if (unit == "h") return addSeconds(d, n * 3600);
  if (unit == "n") return addSeconds(d, n * 60);
  if (unit == "s") return addSeconds(d, n);
  detail::failInvalidArgument();
}

long long dateDiff(std::string_view interval, const Date& a, const Date& b) {
  const std::string unit = toLowerAscii(interval);
  if (unit == "yyyy") return b.year - a.year;
  if (unit == "q") return (b.year * 4LL + (b.month - 1) / 3) - (a.year * 4LL + (a.month - 1) / 3);
  if (unit == "m") return (b.year * 12LL + b.month) - (a.year * 12LL + a.month);
  if (unit == "d" || unit == "y") return b.dayNumber() - a.dayNumber();
  if (unit == "w") return (b.dayNumber() - a.dayNumber()) / 7;  // whole weeks, towards zero
  if (unit == "ww") return sundayWeek(b.dayNumber()) - sundayWeek(a.dayNumber());
  if (unit == "h")
    return detail::floorDiv(linearSeconds(b), 3600) - detail::floorDiv(linearSeconds(a), 3600);
  if (unit == "n")
    return detail::floorDiv(linearSeconds(b), 60) - detail::floorDiv(linearSeconds(a), 60);
  if (unit == "s") return linearSeconds(b) - linearSeconds(a);
  detail::failInvalidArgument();
}

// 1899-12-30, day 0, was a Saturday.
int weekday(const Date& d) { return static_cast<int>(detail::floorMod(d.dayNumber() + 6, 7)) + 1; }

std::string weekdayNameZh(int weekday) {
  static constexpr const char* kNames[] = {"星期日", "星期一", "星期二", "星期三",
                                           "星期四", "星期五", "星期六"};
  if (weekday < 1 || weekday > 7) detail::failInvalidArgument();
  return kNames[weekday - 1];
}

std::string formatDateYMD(const Date& d) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d-%d-%d", d.year, d.month, d.day);
  return buf;
}

// As VB shows a date: a value on the base date (a time alone) as its time.
std::string formatGeneral(const Date& d) {
  if (d.dayNumber() == 0) return timeText(d);
  if (d.isMidnight()) return formatDateYMD(d);
  return formatDateYMD(d) + " " + timeText(d);
}

std::string formatDateZh(const Date& d, bool pad) {
  char buf[48];
  std::snprintf(buf, sizeof buf, pad ? "%04d年%02d月%02d日" : "%d年%d月%d日", d.year, d.month,
                d.day);
  return buf;
}

std::string formatStampShort(const Date& d, Colon colon) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%d-%d-%d %d%s%02d", d.year, d.month, d.day, d.hour,
                colon == Colon::FullWidth ? "：" : ":", d.minute);
  return buf;
}

std::string formatStyle20(const Date& d) { return d.iso(); }

// FormatNumber rounds the shown digits half away from zero (2.5 shows "3"),
// unlike Round; a value that rounds to nothing shows no minus sign.
std::string formatNumber(double x, int decimals) {
  assert(std::isfinite(x) && "a finite number");
  if (decimals < 0) detail::failInvalidArgument();
  std::string digits = scaledDigits(x, decimals);
  if (digits.size() < static_cast<std::size_t>(decimals) + 1)
    digits.insert(0, decimals + 1 - digits.size(), '0');
  const std::size_t intLength = digits.size() - decimals;
  std::string_view whole(digits.data(), intLength);
  while (whole.size() > 1 && whole[0] == '0') whole.remove_prefix(1);
  const bool negative = x < 0 && digits.find_first_not_of('0') != std::string::npos;
  std::string out = negative ? "-" : "";
  out += groupThousands(whole);
  if (decimals > 0) out += "." + digits.substr(intLength);
  return out;
}

// The 15 significant digits are written plainly as long as the number is
// below 10^15 and they need no more than 15 places after the point; beyond
// that comes the exponent form: 1E+15, 1.5E-16, and 1/30 as
// "3.33333333333333E-02".
std::string doubleText(double x) {
  if (x == 0) return "0";  // negative zero too
  if (!std::isfinite(x)) return std::isnan(x) ? "NaN" : x < 0 ? "-Infinity" : "Infinity";
  Decimal15 d = decimal15(x);
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  const int places = static_cast<int>(d.digits.size()) - 1 - d.exponent;
  std::string out = x < 0 ? "-" : "";
  if (d.exponent >= 15 || places > 15) {
    out += d.digits[0];
    if (d.digits.size() > 1) out += "." + d.digits.substr(1);
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "E%c%02d", d.exponent < 0 ? '-' : '+',
                  std::abs(d.exponent));
    return out + exponent;
  }
  if (d.exponent < 0) return out + "0." + std::string(-d.exponent - 1, '0') + d.digits;
  const std::size_t whole = static_cast<std::size_t>(d.exponent) + 1;
  if (d.digits.size() <= whole) return out + d.digits + std::string(whole - d.digits.size(), '0');
  return out + d.digits.substr(0, whole) + "." + d.digits.substr(whole);
}

}  // namespace lumora::vb
