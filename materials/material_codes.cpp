// Class ids and material codes from the named counters; each counter is
// started from the highest number the stored rows already carry.
#include "materials/material_codes.h"

#include <algorithm>

#include "materials/decimal.h"
#include "materials/named_counter.h"
#include "platform/value/vb.h"
#include "platform/value/whole.h"

namespace lumora::materials {
namespace {

// Hands out the next class ids and material codes, and checks a material's fields before a save.
// The three functions that make a new id pass nextNumber a callback that scans the stored rows,
// which runs only while the counter has no row of its own. numbered then turns the number into
// text, or gives nullopt when the level is full. For a stock bound, checkMaterialFields has to run
// before storedBound.
bool allDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The number of the `width` digits after `prefix`, or 0 when the text is
// not prefix and exactly that many digits.
long long sequenceOf(std::string_view text, std::string_view prefix, std::size_t width) {
  // The length is compared first, so only a text of the exact size counts: after "01" with width
  // 2, "0107" gives 7 and "01070" gives 0. A 0 never raises a maximum that starts at 0, so a text
  // outside the scheme is simply passed over.
  if (text.size() != prefix.size() + width || text.substr(0, prefix.size()) != prefix) return 0;
  const std::string_view digits = text.substr(prefix.size());
  return whole::read(digits, whole::kKey).value_or(0);
}

long long highestOf(db::Connection& conn, std::string_view sql, const std::vector<Value>& params,
                    std::string_view prefix, std::size_t width) {
  long long highest = 0;
  for (const db::Row& row : conn.query(sql, params))
    highest = std::max(highest, sequenceOf(row[0].toText(), prefix, width));
  return highest;
}

// The highest material number of the second class: its materials, and the
// bill lines that still carry the codes of deleted ones.
long long highestMaterial(db::Connection& conn, const std::string& secondClassId) {
  // The bounds are texts, so for "0101" a longer text such as "0101005x" lies in the range as
  // well; sequenceOf drops it.
  const std::vector<Value> range{secondClassId + "000", secondClassId + "999"};
  long long highest = highestOf(conn, "SELECT CS_Number FROM CS_Material WHERE CS_Number >= ? AND CS_Number <= ?",
                                range, secondClassId, 3);
  const std::string top =
      conn.scalar("SELECT MAX(CS_Number) FROM CS_MaterialVar WHERE CS_Number >= ? AND CS_Number <= ?", range)
          .toText();
  const long long fromLines = sequenceOf(top, secondClassId, 3);
  // Among well-formed codes of one length the greatest text is also the greatest number, so MAX
  // alone is enough when it yields one. A top text that yields no number may hide a real code
  // beneath it, and only then are the distinct codes read and parsed one by one.
  if (fromLines == 0 && !top.empty())
    highest = std::max(highest, highestOf(conn,
                                          "SELECT DISTINCT CS_Number FROM CS_MaterialVar"
                                          " WHERE CS_Number >= ? AND CS_Number <= ?",
                                          range, secondClassId, 3));
  return std::max(highest, fromLines);
}

std::optional<std::string> numbered(std::string prefix, long long number, long long limit, int width) {
  if (number > limit) return std::nullopt;
  std::string digits = std::to_string(number);
  // Pads with zeros on the left: 7 at width 3 after "0101" gives "0101007". The inner min keeps
  // the unsigned subtraction from wrapping when the number has more digits than the width.
  digits.insert(0, static_cast<std::size_t>(width) - std::min<std::size_t>(digits.size(), width), '0');
  return prefix + digits;
}

}  // namespace

bool isFirstClassId(std::string_view id) { return id.size() == 2 && allDigits(id); }
bool isSecondClassId(std::string_view id) { return id.size() == 4 && allDigits(id); }

std::optional<SecondClass> findSecondClass(db::Connection& conn, const Value& id) {
  const db::Recordset rs = conn.query(
      "SELECT SecondClassID, FirstClassID FROM CS_MaterialSecondClass WHERE SecondClassID = ?", {id});
  if (rs.eof()) return std::nullopt;
  return SecondClass{rs["SecondClassID"].toText(), rs["FirstClassID"].toText()};
}

bool firstClassExists(db::Connection& conn, const Value& id) {
  return !conn.query("SELECT FirstClassID FROM CS_MaterialFirstClass WHERE FirstClassID = ?", {id}).eof();
}

std::optional<std::string> newFirstClassId(db::Connection& conn) {
  const long long n = nextNumber(conn, "firstclass", [](db::Connection& c) {
    // The second classes are searched too, since a first class id can still stand there after its
    // own row is gone.
    return std::max(highestOf(c, "SELECT FirstClassID FROM CS_MaterialFirstClass", {}, "", 2),
                    highestOf(c, "SELECT DISTINCT FirstClassID FROM CS_MaterialSecondClass", {}, "", 2));
  });
  return numbered("", n, kMaxFirstClasses, 2);
}

std::optional<std::string> newSecondClassId(db::Connection& conn, std::string_view firstClassId) {
  const std::string first(firstClassId);
  const long long n = nextNumber(conn, "secondclass:" + first, [&](db::Connection& c) {
    // This query has no filter; the prefix check picks out the ids of this first class, so under
    // "01" the id "0203" counts as 0.
    return std::max(highestOf(c, "SELECT SecondClassID FROM CS_MaterialSecondClass", {}, first, 2),
                    highestOf(c, "SELECT DISTINCT SecondClassID FROM CS_Material WHERE FirstClassID = ?",
                              {first}, first, 2));
  });
  return numbered(first, n, kMaxSecondClasses, 2);
}

std::optional<std::string> newMaterialCode(db::Connection& conn, std::string_view secondClassId) {
  const std::string second(secondClassId);
  const long long n = nextNumber(conn, "material:" + second,
                                 [&](db::Connection& c) { return highestMaterial(c, second); });
  return numbered(second, n, kMaxMaterials, 3);
}

void checkMaterialFields(const MaterialFields& f) {
  const std::pair<const Value*, long long> texts[] = {
      {&f.CSName, 25}, {&f.CSStandard, 30}, {&f.CSModel, 30}, {&f.Unit, 5}, {&f.MoneyUnit, 5}};
  for (const auto& [value, width] : texts)
    if (vb::len(value->toText()) > width)
      throw db::DbError(db::kProviderError, "String or binary data would be truncated.");
  // An empty bound passes here because storedBound turns it into Null.
  for (const Value* bound : {&f.MaxNumber, &f.MiniNumber})
    if (!bound->toText().empty() && !Decimal::parse(bound->toText()))
      throw VbError(vberr::kTypeMismatch, "Type mismatch");
}

Value storedBound(const Value& posted) {
  if (posted.toText().empty()) return Value::null();
  // The parse result is used without a test, so the value must have passed checkMaterialFields
  // first.
  return Decimal::parse(posted.toText())->stored();
}

}  // namespace lumora::materials
