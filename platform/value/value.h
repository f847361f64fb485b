// The variant value that request values, session and application values,
// recordset fields and page variables share, with the conversions the pages
// rely on (CStr, CInt, CLng, CDbl and their failures).
#pragma once

#include <compare>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace lumora {

// A run-time error with the number the page's error report and event-log
// line show (6 overflow, 13 type mismatch, 94 invalid use of null, database
// errors with the driver's number).
class VbError : public std::runtime_error {
 public:
  VbError(long number, std::string description)
      : std::runtime_error(std::move(description)), number_(number) {}
  long number() const { return number_; }

 private:
  long number_;
};

namespace vberr {
inline constexpr long kInvalidCall = 5;  // invalid procedure call or argument
inline constexpr long kOverflow = 6;
inline constexpr long kTypeMismatch = 13;
inline constexpr long kInvalidNull = 94;
inline constexpr long kSubscript = 9;
}  // namespace vberr

// A local date and time to the second; the server's local clock throughout.
struct Date {
  int year = 1899, month = 12, day = 30;
  int hour = 0, minute = 0, second = 0;

  // Days since 1899-12-30 plus the fraction of the day, as VB dates count.
  double serial() const;
  static Date fromSerial(double serial);
  // Whole days since 1899-12-30 (the date part only).
  long long dayNumber() const;
  static Date fromDayNumber(long long days);
  bool isMidnight() const { return hour == 0 && minute == 0 && second == 0; }
  // "yyyy-MM-dd HH:mm:ss", the form dates are stored in.
  std::string iso() const;
  // Reads "yyyy-M-d[ H:mm[:ss]]", "yyyy/M/d ...", ISO with 'T', or a time alone.
  static std::optional<Date> parse(std::string_view text);
  auto operator<=>(const Date&) const = default;
};

using Bytes = std::string;  // raw bytes (pictures); kept apart from text by Kind

class Value;

// A 1-D or 2-D array (application values of the chat rooms).
struct Array {
  std::vector<std::size_t> dims;  // one or two upper bounds + 1 (sizes)
  std::vector<Value> cells;
  static Array oneD(std::size_t size);
  static Array twoD(std::size_t rows, std::size_t cols);
  Value& at(std::size_t i);
  Value& at(std::size_t i, std::size_t j);
  const Value& at(std::size_t i) const;
  const Value& at(std::size_t i, std::size_t j) const;
};

class Value {
 public:
  enum class Kind { Empty, Null, Bool, Int, Double, Date, Text, Bytes, Array };

  Value() = default;  // Empty
  static Value null();
  static Value bytes(Bytes b);
  Value(bool b);
  Value(int i);
  Value(long i);
  Value(long long i);
  Value(unsigned i);
  // Sizes and counts; a number past the whole-number range becomes a double.
  Value(unsigned long i);
  Value(unsigned long long i);
  Value(double d);
  Value(Date d);
  Value(std::string s);
  Value(std::string_view s);
  Value(const char* s);
  Value(Array a);

  Kind kind() const;
  bool isEmpty() const { return kind() == Kind::Empty; }
  bool isNull() const { return kind() == Kind::Null; }
  bool isText() const { return kind() == Kind::Text; }
  bool isNumber() const;  // Int, Double or Bool
  // Empty, Null or the empty text: what pages test with = "".
  bool isBlank() const;

  // CStr without the Null failure: what Response.Write of the value gives.
  // Empty and Null give "", numbers their plain decimal text, dates
  // "yyyy-M-d H:mm:ss" (the date alone at midnight), booleans "True"/"False".
  std::string toText() const;
  // CStr: as toText(), but Null fails with error 94.
  std::string cstr() const;
  // CInt: 16-bit, half to even; text must be numeric (else 13); out of range 6.
  int toInt16() const;
  // CLng: 32-bit, as CInt otherwise.
  std::int32_t toInt32() const;
  // A whole number of any size (database keys); rounding as CLng.
  long long toInt64() const;
  // CDbl: Empty 0; text must be numeric; Null fails with 94.
  double toDouble() const;
  // CBool: numbers non-zero, "true"/"false" texts; else 13.
  bool toBool() const;
  // CDate: dates, numeric serials and texts the server reads; else 13.
  Date toDate() const;

  // Makes the value the text s, in the room of the text it holds if any
  // (a reader that fills one row's values again and again).
  void assignText(std::string_view s);

  // Direct access; each asserts the kind.
  const std::string& text() const;
  const Bytes& rawBytes() const;
  const Array& array() const;
  Array& array();

  // VB '=' for the loose cases pages use: Empty equals "" and 0, numbers
  // compare numerically, number against numeric text numerically, texts
  // exactly (binary compare). Null is never equal to anything.
  bool looseEquals(const Value& other) const;

 private:
  struct NullTag {
    bool operator==(const NullTag&) const = default;
  };
  struct BytesBox {
    Bytes data;
  };
  using Storage = std::variant<std::monostate, NullTag, bool, long long, double, Date,
                               std::string, BytesBox, std::shared_ptr<Array>>;
  Storage v_;
};

// An ASCII case-insensitive ordering for names (request fields, session keys,
// columns, addresses); everything in the system looks names up this way.
struct ILess {
  bool operator()(std::string_view a, std::string_view b) const;
  using is_transparent = void;
};
bool iequals(std::string_view a, std::string_view b);
std::string toLowerAscii(std::string_view s);
std::string toUpperAscii(std::string_view s);

}  // namespace lumora
