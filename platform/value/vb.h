// The run-time functions of the page language that pages depend on: numeric
// tests, rounding, date arithmetic and the date and number texts the pages
// show. One set of formatting functions for the whole system.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/value/value.h"

namespace lumora::vb {

// IsNumeric: a decimal number, optionally signed, with an optional fraction
// and exponent, or a hex number "&H1F", blanks around it allowed; numbers
// and booleans are numeric, Empty is numeric, Null and dates are not.
bool isNumeric(const Value& v);
// IsDate: a date value, or a text the server reads as a date.
bool isDate(const Value& v);

// Round half to even (VB Round and the CInt/CLng rounding).
double roundHalfEven(double x);
// Round half to even to a number of decimals.
double round(double x, int decimals);
// Hex: upper-case digits, no leading zeros; negative numbers as 32-bit two's complement.
std::string hex(long long n);

// DateAdd with intervals "yyyy", "m", "d", "h", "n", "s", "ww".
// "m" clamps to the month's end (2024-1-31 + 1 month = 2024-2-29).
Date dateAdd(std::string_view interval, long long n, const Date& d);
// DateDiff counting boundaries crossed from a to b: "yyyy", "m"
// (year*12+month), "d", "h", "n", "s", "ww".
long long dateDiff(std::string_view interval, const Date& a, const Date& b);
// Weekday: 1 = Sunday ... 7 = Saturday.
int weekday(const Date& d);
// "星期日" ... "星期六" for 1 ... 7.
std::string weekdayNameZh(int weekday);

// "2004-3-7": year-month-day without leading zeros.
std::string formatDateYMD(const Date& d);
// The server's default text for a date and time: "2004-3-7 9:05:00"; the
// time left out at midnight.
std::string formatGeneral(const Date& d);
// "2026年1月5日" (pad = false) or "2005年03月08日" (pad = true).
std::string formatDateZh(const Date& d, bool pad);
// "2004-8-1 9：08" (full-width colon) or "2026-3-5 9:07" (ASCII colon).
enum class Colon { FullWidth, Ascii };
std::string formatStampShort(const Date& d, Colon colon);
// "yyyy-MM-dd HH:mm:ss" zero-padded (SQL Server style 20).
std::string formatStyle20(const Date& d);
// FormatNumber with the regional defaults: "1,234.50", "0.00", "-0.50".
std::string formatNumber(double x, int decimals = 2);
// The double's standard text (CStr of a double): up to 15 significant digits,
// plain decimals ("0.00001", "0.333333333333333"), the exponent form from
// 10^15 on or when more than 15 places after the point would be needed
// ("3.64504598406193E+75", "1E-16", "3.33333333333333E-02").
std::string doubleText(double x);

// The GB2312 code of one character as a signed 16-bit number (double-byte
// characters are negative); 63 ("?") for a character GB2312 lacks.
int gb2312Code(char32_t c);
// Display width: 1 for a character whose code is above 0, else 2.
int charWidth(char32_t c);

// UTF-8 helpers: decode to code points (invalid bytes become U+FFFD),
// encode one code point, check validity.
std::u32string decodeUtf8(std::string_view s);
std::string encodeUtf8(char32_t c);
std::string encodeUtf8(std::u32string_view s);
bool isValidUtf8(std::string_view s);

// Text helpers with VB's binary semantics.
std::string trim(std::string_view s);  // blanks (spaces) only, as VB Trim
std::string ltrim(std::string_view s);
std::string rtrim(std::string_view s);
std::vector<std::string> split(std::string_view s, std::string_view sep);
std::string join(const std::vector<std::string>& parts, std::string_view sep);
std::string replace(std::string_view s, std::string_view find, std::string_view with);
// Len, Mid, Left, Right, InStr count characters (code points), not bytes.
long long len(std::string_view s);
std::string mid(std::string_view s, long long start1, long long length = -1);
std::string left(std::string_view s, long long n);
std::string right(std::string_view s, long long n);
// 1-based position of find in s from start1, 0 when absent.
long long instr(std::string_view s, std::string_view find, long long start1 = 1);

}  // namespace lumora::vb
