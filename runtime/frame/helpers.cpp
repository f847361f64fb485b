// The shared text and number functions and the notice box writer.
#include "runtime/frame/helpers.h"

#include <cmath>
#include <string_view>

#include "platform/value/vb.h"
#include "platform/value/whole.h"

namespace lumora::runtime::frame {
namespace {

const char kDepartLineCell[] = "<td nowrap class=DepartLine height=20></td>";

std::string replaceAll(std::string s, std::string_view find, std::string_view with) {
  return vb::replace(s, find, with);
}

// Empty text is refused, so callers need no test of their own; signs, points and inner blanks fail
// too.
bool isDigitsOnly(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return !s.empty();
}

// The codes of the characters, each in decimal, one after the other.
std::string decimalCodes(std::string_view text) {
  std::string digits;
  // The codes are joined without padding or separator: "AB" has the codes 65 and 66 and gives
  // "6566".
  for (char32_t c : vb::decodeUtf8(text)) digits += std::to_string(vb::gb2312Code(c));
  return digits;
}

// Reads the joined codes as one decimal number and writes that in hexadecimal: "AB" gives "6566"
// and then "19A6". Empty text has no digits to read, so it is answered with "0" before the
// conversion.
std::string codesInHex(std::string_view text) {
  const std::string digits = decimalCodes(text);
  if (digits.empty()) return "0";
  // The codes are digits alone: only a number too wide fails.
  const std::optional<long long> n = whole::read(digits, whole::kKey);
  if (!n) throw VbError(vberr::kOverflow, "Overflow");
  return vb::hex(*n);
}

// Tests one side of the "@": not empty, only ASCII letters, digits, "_", "-" and ".", and no dot
// at either end. Dots that follow each other inside pass here and are caught by isEmailAddress.
bool emailPartOk(std::string_view part) {
  if (part.empty()) return false;
  for (char c : part) {
    const char l = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    const bool ok = (l >= 'a' && l <= 'z') || (l >= '0' && l <= '9') || l == '_' || l == '-' ||
                    l == '.';
    if (!ok) return false;
  }
  return part.front() != '.' && part.back() != '.';
}

}  // namespace

std::string checkstring(PageContext& ctx, const Value& v) {
  return guard(ctx, "checkstring", [&]() -> std::string {
    if (v.isNull()) return "";
    return replaceAll(v.toText(), "'", "''");
  });
}

Value iif(PageContext& ctx, const Value& condition, const Value& whenTrue,
          const Value& whenFalse) {
  return guard(ctx, "iif", [&]() -> Value {
    // Null is settled before toBool, so a Null condition chooses whenFalse without a failure
    // report.
    if (condition.isNull()) return whenFalse;
    return condition.toBool() ? whenTrue : whenFalse;
  });
}

Value to_number(PageContext& ctx, const Value& v) {
  return guard(ctx, "to_number", [&]() -> Value {
    if (v.isNull()) return 0;
    const std::string s = vb::trim(v.toText());
    // Signs and decimal points are not digits, so "-5" and "1.5" give 0, while " 42 " was trimmed
    // and gives 42.
    if (!isDigitsOnly(s)) return 0;
    const double d = std::strtod(s.c_str(), nullptr);
    // strtod answers infinity for a digit run beyond the range of a double. The throw turns that
    // into a reported failure, so the caller gets an empty Value here, not 0. Below that limit the
    // result is still a double, exact only up to 2^53.
    if (std::isinf(d)) throw VbError(vberr::kOverflow, "Overflow");
    return d;
  });
}

Value getlongtext(PageContext& ctx, const Value& v) {
  return guard(ctx, "getlongtext", [&]() -> Value {
    // Trimming serves this test only; the conversion below takes the untrimmed text, so leading
    // and trailing blanks show as "&nbsp;".
    if (v.isNull() || vb::trim(v.toText()).empty()) return Value();
    return longText(v.toText());
  });
}

std::string longText(std::string_view text) {
  return replaceAll(replaceAll(std::string(text), "\r", "<br>"), " ", "&nbsp;");
}

Value shrinklonginput(PageContext& ctx, const Value& text, const Value& max) {
  return guard(ctx, "shrinklonginput", [&]() -> Value {
    if (max.isEmpty() || max.isNull()) return Value();
    if (max.isText() && !vb::isNumeric(max)) throw VbError(vberr::kTypeMismatch, "Type mismatch");
    const double limit = max.toDouble();
    if (text.isNull()) throw VbError(vberr::kInvalidNull, "Invalid use of Null");
    std::string out;
    double width = 0;
    for (char32_t c : vb::decodeUtf8(text.toText())) {
      width += vb::charWidth(c);
      // Stops at the first character that would pass the limit, so the result is a true prefix:
      // "a中b" with max 3 reaches widths 1, 3 and 4 and gives "a中". If the first character is
      // already too wide, the result is an empty Value.
      if (width > limit) break;
      out += vb::encodeUtf8(c);
    }
    if (out.empty()) return Value();
    return out;
  });
}

Value displaytext(PageContext& ctx, const Value& v) {
  return guard(ctx, "displaytext", [&]() -> Value {
    if (v.isBlank()) return v;
    // Encoding must come first: the steps below insert real tags, which it would otherwise turn
    // into visible text, and they search for the encoded forms such as "&lt;%".
    std::string s = ctx.server.htmlEncode(v);
    s = replaceAll(s, "\r", "<br>");
    // Blanks are replaced before the colouring, because the inserted FONT tags contain a blank of
    // their own that must stay one.
    s = replaceAll(s, " ", "&nbsp;");
    s = replaceAll(s, "&lt;%", "<SPAN>&lt;%</SPAN><FONT COLOR=\"#000000\">");
    s = replaceAll(s, "%&gt;", "<SPAN>%</FONT>&gt;</SPAN>");
    s = replaceAll(s, "&lt;!--", "<I><FONT COLOR=\"#CC0033\">&lt;!--");
    s = replaceAll(s, "--&gt;", "--&gt;</I></FONT>");
    return s;
  });
}

Value formatdate(PageContext& ctx, const Value& date) {
  return guard(ctx, "formatdate", [&]() -> Value {
    if (date.isNull()) throw VbError(vberr::kInvalidNull, "Invalid use of Null");
    return vb::formatDateYMD(date.toDate());
  });
}

std::string getsj(PageContext& ctx) {
  return guard(ctx, "getsj", [&]() -> std::string {
    const Date d = ctx.now();
    // Pads to two digits, so 7 becomes "07" and the month, day and time parts keep a fixed width.
    auto two = [](int n) { return (n < 10 ? "0" : "") + std::to_string(n); };
    return std::to_string(d.year) + "年" + two(d.month) + "月" + two(d.day) + "日 " +
           vb::weekdayNameZh(vb::weekday(d)) + " " + two(d.hour) + ":" + two(d.minute) + ":" +
           two(d.second);
  });
}

std::string stringcount(PageContext& ctx, const Value& text, const Value& count) {
  return guard(ctx, "stringcount", [&]() -> std::string {
    const std::string t = text.toText();
    // Starts with one copy and the loop adds count more: "ab" with count 2 gives "ababab".
    std::string out = t;
    for (long long i = 0, n = count.toInt64(); i < n; ++i) out += t;
    return out;
  });
}

void writecountsign(PageContext& ctx, const Value& text, const Value& count) {
  guard(ctx, "writecountsign", [&] {
    const std::string t = text.toText();
    // Writes exactly count copies, unlike stringcount, and nothing for 0 or below. Both arguments
    // are converted before the first write.
    for (long long i = 0, n = count.toInt64(); i < n; ++i) ctx.response.write(t);
  });
}

void writecountsigns(PageContext& ctx, const Value& count) {
  guard(ctx, "writecountsigns", [&] {
    // The count is only a switch: 1 and 5 both write a single cell.
    if (count.toDouble() > 0) ctx.response.write(kDepartLineCell);
  });
}

bool isEmailAddress(std::string_view text) {
  const std::string s(text);
  const auto parts = vb::split(s, "@");
  // Exactly one "@" leaves two parts; "abc" gives one and "a@b@c" three, and both are refused.
  if (parts.size() != 2) return false;
  for (const auto& p : parts)
    if (!emailPartOk(p)) return false;
  const std::string& domain = parts[1];
  const auto dot = domain.rfind('.');
  if (dot == std::string::npos) return false;
  // Length of what follows the last dot of the domain: "b.com" has size 5 and its dot at 1, so 5 -
  // 1 - 1 = 3, which passes. Endings of two or three characters are accepted, longer ones are not.
  const std::size_t last = domain.size() - dot - 1;
  if (last < 2 || last > 3) return false;
  return s.find("..") == std::string::npos;
}

bool isvalidemail(PageContext& ctx, const Value& text) {
  return guard(ctx, "isvalidemail", [&]() -> bool {
    // Null is reported as a failure, and the guard then answers false.
    if (text.isNull()) throw VbError(vberr::kInvalidNull, "Invalid use of Null");
    return isEmailAddress(text.toText());
  });
}

std::string cfscode(PageContext& ctx, const Value& text) {
  return guard(ctx, "cfscode", [&]() -> std::string { return codesInHex(text.toText()); });
}

// Multiplies 30 factors made from character codes and positions, spells the product as text, turns
// overlapping pieces of it into hexadecimal and keeps every second digit of the middle. The
// padding, the order of multiplication and the product's exact spelling all shape the result, so
// changing one gives digests that no longer match earlier ones.
std::string cfsencode(PageContext& ctx, const Value& text) {
  return guard(ctx, "cfsencode", [&]() -> std::string {
    if (text.isNull()) throw VbError(vberr::kInvalidNull, "Invalid use of Null");
    std::u32string chars = vb::decodeUtf8(text.toText());
    while (chars.size() < 30) chars.push_back(U'\x15');
    double product = 1;
    // The weight i makes the order of the characters count: swapping two different ones changes
    // their factors.
    for (int i = 1; i <= 30; ++i) product *= 30.0 + i * static_cast<double>(vb::gb2312Code(chars[i - 1]));
    const std::string digits = vb::doubleText(product);
    const long long length = static_cast<long long>(digits.size());
    std::string working;
    // The pieces start at every position and overlap: "123" has the codes 49, 50 and 51, read as
    // 495051, and adds "78DCB". The last two pieces are shorter than three characters.
    for (long long i = 1; i <= length; ++i) working += codesInHex(vb::mid(digits, i, 3));
    std::string digest;
    // The cast keeps the subtraction signed; an unsigned size below 18 would wrap to a huge bound
    // and the loop would read past the end.
    const long long bound = static_cast<long long>(working.size()) - 18;
    // pos counts from 1. With 60 characters in working the bound is 42, so positions 20, 22 and on
    // to 42 give 12 digits; with fewer than 38 the digest is empty.
    for (long long pos = 20; pos <= bound; pos += 2) digest += working[pos - 1];
    return digest;
  });
}

void messagebox(PageContext& ctx, const Value& message) {
  guard(ctx, "messagebox", [&] {
    static constexpr std::string_view kHead =
        " <p align=\"center\">\r\n"
        " <TABLE cellSpacing=0 cellPadding=0 width=230>\r\n"
        " <TR>\r\n"
        " <TD align=middle>\r\n"
        " <TABLE cellSpacing=0 cellPadding=0 width=308 bgColor=#336699>\r\n"
        " <TBODY>\r\n"
        " <TR>\r\n"
        " <TD height=2 width=\"89\">\r\n"
        " <p align=\"center\">\u3000</TD>\r\n"
        " <TD height=20 width=\"215\">\r\n"
        " <DIV align=left><font color=#ffffff>系统提示</font></DIV></TD></TR></TBODY></TABLE>\r\n"
        " <div align=\"center\">\r\n"
        " <center>\r\n"
        " <TABLE cellSpacing=1 cellPadding=4 width=306 bgColor=#336699 height=\"100\">\r\n"
        " <TBODY>\r\n"
        " <TR vAlign=top bgColor=#F5F5F5>\r\n"
        " <TD class=main1 width=\"292\" height=\"53\">\r\n"
        " <p align=\"center\"><br>";
    // Closes the paragraphs, cells and tables that kHead leaves open around the message, so the
    // two must be changed together.
    static constexpr std::string_view kTail =
        "</p> </p> </TD></TR>\r\n"
        " </TBODY></TABLE>\r\n"
        " </center>\r\n"
        " </div>\r\n"
        " <TABLE cellSpacing=0 cellPadding=0 width=307 bgColor=#6d8e4d>\r\n"
        " <TBODY>\r\n"
        " <TR>\r\n"
        " <TD width=119 height=2></TD>\r\n"
        " <TD width=206 height=2>\r\n"
        " <DIV align=right></DIV></TD></TR></TBODY></TABLE></TD></TR></TABLE></p>";
    ctx.response.write(kHead);
    ctx.response.write(message.toText());
    ctx.response.write(kTail);
  });
}

}  // namespace lumora::runtime::frame
