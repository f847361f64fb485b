// The variant value and its conversions; the case-blind name helpers.
#include "platform/value/value.h"

#include <cassert>
#include <cmath>
#include <limits>

#include "platform/value/detail.h"
#include "platform/value/vb.h"

namespace lumora {
namespace {

// VB's date range, years 100 to 9999, as serials.
constexpr double kMinDateSerial = -657434.0;
constexpr double kMaxDateSerial = 2958466.0;  // exclusive: 10000-01-01

// A double already rounded to a whole number, checked against [lo, hi].
long long checkedWhole(double d, long long lo, long long hi) {
  // hi + 1 is exact in double for every bound used, 2^63 included.
  if (!(d >= static_cast<double>(lo) && d < static_cast<double>(hi) + 1.0))
    detail::failOverflow();
  // The cast is undefined for a double outside the range of long long, so the check must come
  // first. It is written as a negation so that NaN, which fails every comparison, overflows too.
  return static_cast<long long>(d);
}

// Whole numbers have their own overload so that they are never passed through a double, which is
// inexact beyond 2^53.
long long checkedWhole(long long n, long long lo, long long hi) {
  if (n < lo || n > hi) detail::failOverflow();
  return n;
}

// Turns the reader's status into a run-time failure, for conversions that must have a number. An
// empty text holds no digits and so is a type mismatch, unlike the Empty value, which converts to
// 0. Comparisons call readNumberText directly because they must not fail.
detail::NumberText numericText(const std::string& s) {
  const detail::NumberText n = detail::readNumberText(s);
  if (n.status == detail::NumberText::Status::NotNumber) detail::failTypeMismatch();
  if (n.status == detail::NumberText::Status::Overflow) detail::failOverflow();
  return n;
}

}  // namespace

// ---- Array ----

Array Array::oneD(std::size_t size) {
  Array a;
  a.dims = {size};
  a.cells.resize(size);
  return a;
}

Array Array::twoD(std::size_t rows, std::size_t cols) {
  Array a;
  a.dims = {rows, cols};
  // The cells lie row by row in one vector, the layout that cellIndex computes.
  a.cells.resize(rows * cols);
  return a;
}

namespace {
std::size_t cellIndex(const Array& a, std::size_t i) {
  assert(a.dims.size() == 1 && "a one-dimensional array");
  // The index is unsigned, so a negative number converted to it arrives as a huge one and is
  // refused here as well.
  if (i >= a.dims[0]) throw VbError(vberr::kSubscript, "Subscript out of range");
  return i;
}
std::size_t cellIndex(const Array& a, std::size_t i, std::size_t j) {
  assert(a.dims.size() == 2 && "a two-dimensional array");
  // Each index is checked against its own dimension. In a 2 by 3 array, (0, 3) would otherwise
  // reach cell 3, which belongs to (1, 0); the last cell, (1, 2), is 1 * 3 + 2 = 5.
  if (i >= a.dims[0] || j >= a.dims[1])
    throw VbError(vberr::kSubscript, "Subscript out of range");
  return i * a.dims[1] + j;
}
}  // namespace

Value& Array::at(std::size_t i) { return cells[cellIndex(*this, i)]; }
Value& Array::at(std::size_t i, std::size_t j) { return cells[cellIndex(*this, i, j)]; }
const Value& Array::at(std::size_t i) const { return cells[cellIndex(*this, i)]; }
const Value& Array::at(std::size_t i, std::size_t j) const {
  return cells[cellIndex(*this, i, j)];
}

// ---- Value: construction and kind ----

Value Value::null() {
  Value v;
  v.v_ = NullTag{};
  return v;
}

Value Value::bytes(Bytes b) {
  Value v;
  // The box makes bytes an alternative of their own beside the text, so kind() can tell the two
  // apart.
  v.v_ = BytesBox{std::move(b)};
  return v;
}

Value::Value(bool b) : v_(b) {}
// The integer constructors widen to long long, so every integer that fits is one kind, Int,
// whatever its C++ type.
Value::Value(int i) : v_(static_cast<long long>(i)) {}
Value::Value(long i) : v_(static_cast<long long>(i)) {}
Value::Value(long long i) : v_(i) {}
Value::Value(unsigned i) : v_(static_cast<long long>(i)) {}
Value::Value(unsigned long i) : Value(static_cast<unsigned long long>(i)) {}
Value::Value(unsigned long long i) {
  // Above 2^63 - 1 the number becomes a Double, keeping its size but not every digit, where a cast
  // to long long would not keep its value.
  if (i <= static_cast<unsigned long long>(std::numeric_limits<long long>::max()))
    v_ = static_cast<long long>(i);
  else
    v_ = static_cast<double>(i);
}
Value::Value(double d) : v_(d) {}
Value::Value(Date d) : v_(d) {}
Value::Value(std::string s) : v_(std::move(s)) {}
Value::Value(std::string_view s) : v_(std::string(s)) {}
// Without this overload a literal would become a Bool, since C++ prefers the built-in conversion
// from pointer to bool over one to a string class. The comma runs the assertion before the string
// reads the pointer.
Value::Value(const char* s) : v_(std::string((assert(s && "a text, not a null pointer"), s))) {}
Value::Value(Array a) : v_(std::make_shared<Array>(std::move(a))) {}

void Value::assignText(std::string_view s) {
  // A value that already holds a text assigns into that string, which can reuse its buffer when
  // values are refilled in a loop.
  if (auto* held = std::get_if<std::string>(&v_))
    held->assign(s);
  else
    v_.emplace<std::string>(s);
}

// The order of the kinds follows the order of the alternatives in Storage.
Value::Kind Value::kind() const { return static_cast<Kind>(v_.index()); }

bool Value::isNumber() const {
  const Kind k = kind();
  return k == Kind::Int || k == Kind::Double || k == Kind::Bool;
}

bool Value::isBlank() const {
  // Only a text of length zero is blank; one made of spaces is not.
  return isEmpty() || isNull() || (isText() && std::get<std::string>(v_).empty());
}

// ---- Value: conversions ----

std::string Value::toText() const {
  switch (kind()) {
    case Kind::Empty:
    // Null becomes an empty text without a failure; cstr is the conversion that refuses it.
    case Kind::Null: return "";
    case Kind::Bool: return std::get<bool>(v_) ? "True" : "False";
    case Kind::Int: return std::to_string(std::get<long long>(v_));
    case Kind::Double: return vb::doubleText(std::get<double>(v_));
    case Kind::Date: return vb::formatGeneral(std::get<Date>(v_));
    case Kind::Text: return std::get<std::string>(v_);
    case Kind::Bytes: return std::get<BytesBox>(v_).data;
    // An array has no text form, so it leaves the switch for the type mismatch below.
    case Kind::Array: break;
  }
  detail::failTypeMismatch();
}

std::string Value::cstr() const {
  if (isNull()) detail::failInvalidNull();
  return toText();
}

namespace {

// CInt, CLng and the 64-bit key conversion differ only in their range.
// `exact` points at the value's whole number when it holds one, which a
// double could not carry exactly beyond 2^53.
long long toWhole(const Value& v, const long long* exact, long long lo, long long hi) {
  switch (v.kind()) {
    case Value::Kind::Empty: return 0;
    // The failure functions do not return, so this case cannot run on into the next.
    case Value::Kind::Null: detail::failInvalidNull();
    // True is -1, as in VB, and both results fit every range the callers pass, so no check is
    // needed.
    case Value::Kind::Bool: return v.toDouble() != 0 ? -1 : 0;
    // `exact` is null for every other kind, so it may be followed only in this case.
    case Value::Kind::Int: return checkedWhole(*exact, lo, hi);
    case Value::Kind::Double:
    // The range is checked after rounding, so a fraction that rounds past `hi` overflows.
    case Value::Kind::Date: return checkedWhole(vb::roundHalfEven(v.toDouble()), lo, hi);
    case Value::Kind::Text: {
      const detail::NumberText n = numericText(v.text());
      // Digits that fit a long long stay whole: 9007199254740993 would lose its last unit in a
      // double. A longer run such as twenty nines is not integral, goes on through `real` and
      // overflows there.
      if (n.integral) return checkedWhole(n.whole, lo, hi);
      return checkedWhole(vb::roundHalfEven(n.real), lo, hi);
    }
    case Value::Kind::Bytes:
    case Value::Kind::Array: break;
  }
  detail::failTypeMismatch();
}

}  // namespace

int Value::toInt16() const {
  return static_cast<int>(toWhole(*this, std::get_if<long long>(&v_), -32768, 32767));
}

std::int32_t Value::toInt32() const {
  return static_cast<std::int32_t>(toWhole(*this, std::get_if<long long>(&v_),
                                           std::numeric_limits<std::int32_t>::min(),
                                           std::numeric_limits<std::int32_t>::max()));
}

long long Value::toInt64() const {
  return toWhole(*this, std::get_if<long long>(&v_), std::numeric_limits<long long>::min(),
                 std::numeric_limits<long long>::max());
}

double Value::toDouble() const {
  switch (kind()) {
    case Kind::Empty: return 0;
    case Kind::Null: detail::failInvalidNull();
    case Kind::Bool: return std::get<bool>(v_) ? -1 : 0;
    // Beyond 2^53 this may round, which is why toWhole and looseEquals keep to whole numbers where
    // they can.
    case Kind::Int: return static_cast<double>(std::get<long long>(v_));
    case Kind::Double: return std::get<double>(v_);
    case Kind::Date: return std::get<Date>(v_).serial();
    case Kind::Text: return numericText(std::get<std::string>(v_)).real;
    case Kind::Bytes:
    case Kind::Array: break;
  }
  detail::failTypeMismatch();
}

bool Value::toBool() const {
  switch (kind()) {
    case Kind::Empty: return false;
    case Kind::Null: detail::failInvalidNull();
    case Kind::Bool: return std::get<bool>(v_);
    case Kind::Int:
    case Kind::Double:
    // A date is false only when its serial is 0, that is, at midnight on 1899-12-30.
    case Kind::Date: return toDouble() != 0;
    case Kind::Text: {
      const std::string word = vb::trim(std::get<std::string>(v_));
      // The words are tried before the number, in any letter case. A text that is neither, an
      // empty one or a number too large for a double included, is a type mismatch.
      if (iequals(word, "true")) return true;
      if (iequals(word, "false")) return false;
      const detail::NumberText n = detail::readNumberText(word);
      if (n.status == detail::NumberText::Status::Ok) return n.real != 0;
      break;
    }
    case Kind::Bytes:
    case Kind::Array: break;
  }
  detail::failTypeMismatch();
}

Date Value::toDate() const {
  switch (kind()) {
    case Kind::Null: detail::failInvalidNull();
    case Kind::Date: return std::get<Date>(v_);
    case Kind::Empty:
    case Kind::Bool:
    case Kind::Int:
    case Kind::Double: {
      // A number is taken as a serial: Empty gives 1899-12-30 at midnight, and True, being -1, the
      // day before.
      const double serial = toDouble();
      // The negated test refuses NaN and infinities too, which keeps the finite serial that
      // Date::fromSerial asserts.
      if (!(serial >= kMinDateSerial && serial < kMaxDateSerial)) detail::failOverflow();
      return Date::fromSerial(serial);
    }
    case Kind::Text:
      // A text is read only as a date or time, never as a serial: "2.5" is a type mismatch while
      // the number 2.5 converts.
      if (auto d = Date::parse(std::get<std::string>(v_))) return *d;
      break;
    case Kind::Bytes:
    case Kind::Array: break;
  }
  detail::failTypeMismatch();
}

// ---- Value: direct access ----

const std::string& Value::text() const {
  assert(isText() && "a text value");
  // Where assertions are compiled out, std::get still throws on another kind.
  return std::get<std::string>(v_);
}

const Bytes& Value::rawBytes() const {
  assert(kind() == Kind::Bytes && "a bytes value");
  return std::get<BytesBox>(v_).data;
}

const Array& Value::array() const {
  assert(kind() == Kind::Array && "an array value");
  return *std::get<std::shared_ptr<Array>>(v_);
}

// Arrays are values, as in VB: a copy shares the cells until one side changes
// them, and the side that changes them takes its own copy first.
Array& Value::array() {
  assert(kind() == Kind::Array && "an array value");
  auto& shared = std::get<std::shared_ptr<Array>>(v_);
  // Calling this on a shared array copies the cells even if the caller only reads, so readers
  // should go through a const Value. A reference obtained here should not be kept across a copy of
  // the Value: the copy shares the same cells, and a write through the old reference would show in
  // both.
  if (shared.use_count() > 1) shared = std::make_shared<Array>(*shared);
  return *shared;
}

// ---- Value: comparison ----

namespace {

bool isTextual(Value::Kind k) { return k == Value::Kind::Text || k == Value::Kind::Bytes; }

const std::string& textualOf(const Value& v) {
  // The caller must have checked isTextual; any other kind ends in the assertion of rawBytes.
  return v.isText() ? v.text() : v.rawBytes();
}

// A text against a number, a boolean or a date.
bool textEqualsScalar(const std::string& text, const Value& scalar) {
  if (scalar.kind() == Value::Kind::Date) {
    const auto d = Date::parse(text);
    // A text that is no date is simply unequal. The dates are compared, not their spelling, so
    // "2024-3-1" equals 2024-03-01.
    return d && *d == scalar.toDate();
  }
  const detail::NumberText n = detail::readNumberText(text);
  // Text that is not a number is unequal rather than a failure. This holds for booleans too:
  // "True" does not equal True, but "-1" does.
  if (n.status != detail::NumberText::Status::Ok) return false;
  // Two whole numbers are compared exactly; as doubles, neighbours beyond 2^53 could come out
  // equal.
  if (n.integral && scalar.kind() == Value::Kind::Int) return n.whole == scalar.toInt64();
  return n.real == scalar.toDouble();
}

bool isWholeKind(Value::Kind k) {
  // These are the kinds that toInt64 converts exactly and without failing.
  return k == Value::Kind::Empty || k == Value::Kind::Bool || k == Value::Kind::Int;
}

}  // namespace

bool Value::looseEquals(const Value& other) const {
  const Kind a = kind(), b = other.kind();
  // Null equals nothing, not even another Null, and neither does an array. Leaving here also keeps
  // both kinds from the conversions below, which would throw.
  if (a == Kind::Null || b == Kind::Null || a == Kind::Array || b == Kind::Array) return false;
  // Text and bytes are compared byte by byte, so letter case counts and "1.0" differs from "1".
  if (isTextual(a) && isTextual(b)) return textualOf(*this) == textualOf(other);
  if (isTextual(a) || isTextual(b)) {
    const Value& textSide = isTextual(a) ? *this : other;
    const Value& otherSide = isTextual(a) ? other : *this;
    // Empty equals the empty text but not "0", although it does equal the number 0 further down.
    if (otherSide.isEmpty()) return textualOf(textSide).empty();
    return textEqualsScalar(textualOf(textSide), otherSide);
  }
  if (isWholeKind(a) && isWholeKind(b)) return toInt64() == other.toInt64();
  // At least one side is a Double or a Date here, so a date equals the number that is its serial.
  return toDouble() == other.toDouble();
}

// ---- Names ----

namespace {
// Only ASCII letters change, whatever the locale; the bytes of a UTF-8 character pass through
// untouched.
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
}  // namespace

bool ILess::operator()(std::string_view a, std::string_view b) const {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Compared as unsigned, bytes above 127 sort after ASCII whether or not the platform's char is
    // signed.
    const auto ca = static_cast<unsigned char>(lowerAscii(a[i]));
    const auto cb = static_cast<unsigned char>(lowerAscii(b[i]));
    if (ca != cb) return ca < cb;
  }
  // When one name begins the other, the shorter sorts first. Names are equivalent in this order
  // exactly when iequals holds, so the two can be used on the same keys.
  return a.size() < b.size();
}

bool iequals(std::string_view a, std::string_view b) {
  // Folding never changes a length, so names of different sizes cannot match, and the loop may
  // index both by one bound.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  return true;
}

std::string toLowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = lowerAscii(c);
  return out;
}

std::string toUpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = upperAscii(c);
  return out;
}

}  // namespace lumora
