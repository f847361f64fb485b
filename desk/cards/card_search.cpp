// The card search; see card_search.h.
#include "desk/cards/card_search.h"

#include <array>
#include <set>

#include "platform/value/vb.h"
#include "platform/value/whole.h"

namespace lumora::desk::cards {

namespace search = runtime::search;

namespace {

// Turns the search terms of a request into kind and keyword pairs, into a text that a page can
// carry, and into an SQL condition with bound values. A carried text made by encodeCardTerms comes
// back through decodeCardTerms when cardCriteria reads the next request. classNames and
// classNameOf also work as a pair: one reads the names for a set of cards, the other looks up a
// single card. CardClass is missing from these text fields because it is compared as a number.
constexpr std::array<search::Field, 4> kTextFields{{
    {"Name", "Name", search::Match::Contains},
    {"Sex", "Sex", search::Match::Equals},
    {"Telphone", "Telphone", search::Match::Equals},
    {"Mobile", "Mobile", search::Match::Equals},
}};

bool isKind(std::string_view kind) {
  if (kind == "CardClass") return true;
  for (const auto& f : kTextFields)
    if (f.kind == kind) return true;
  return false;
}

bool hasClass(const Value& cardClass) { return !cardClass.isNull() && !cardClass.toText().empty(); }

}  // namespace

// A Name term "a;b" followed by a Mobile term "13" becomes "Name:a%3Bb;Mobile:13".
std::string encodeCardTerms(const search::Criteria& terms) {
  std::string out;
  for (const search::Criterion& t : terms) {
    if (!out.empty()) out += ';';
    out += t.kind + ':' + urlEncode(t.keyword);
  }
  return out;
}

search::Criteria decodeCardTerms(std::string_view text) {
  search::Criteria terms;
  for (const std::string& piece : vb::split(text, ";")) {
    const std::size_t colon = piece.find(':');
    if (colon == std::string::npos) continue;
    std::string kind = piece.substr(0, colon);
    if (isKind(kind)) terms.push_back({std::move(kind), urlDecode(std::string_view(piece).substr(colon + 1))});
  }
  return terms;
}

search::Criteria cardCriteria(const Request& request) {
  search::Criteria terms;
  // Any other value of ReSearch starts a new search and ignores the carried terms.
  if (request["ReSearch"].toText() == "result") terms = decodeCardTerms(request["searchcondation"].toText());
  const std::string kind = request["kind"].toText();
  if (isKind(kind))
    terms.push_back({kind, vb::trim(request[kind == "CardClass" ? "CardClass" : "keyword"].toText())});
  return terms;
}

search::Condition cardCondition(const search::Criteria& terms) {
  search::Criteria text;
  search::Condition cond;
  for (const search::Criterion& c : terms) {
    if (c.kind != "CardClass") {
      text.push_back(c);
      continue;
    }
    // An unreadable class adds a condition that is false for every row. Leaving the term out would
    // widen the result instead.
    if (const auto cls = whole::read(c.keyword, whole::kKey))
      cond.add("CardClass = ?", {*cls});
    else
      cond.add("1 = 0");
  }
  const search::Condition rest = search::conditionOf(text, kTextFields);
  if (!rest.sql.empty()) cond.add(rest.sql, rest.params);
  return cond;
}

std::map<long long, std::string> classNames(db::Connection& db, const db::Recordset& cards) {
  std::map<long long, std::string> names;
  // Each class once: a user has few classes and an export may hold
  // thousands of cards.
  std::set<long long> distinct;
  for (const auto& r : cards)
    if (hasClass(r["CardClass"])) distinct.insert(r["CardClass"].toInt64());
  // Without this return the query below would end in "IN ()", which is not valid SQL.
  if (distinct.empty()) return names;
  std::string marks;
  std::vector<Value> keys;
  for (const long long k : distinct) {
    // Three classes give "?, ?, ?", with one key added for each mark.
    marks += marks.empty() ? "?" : ", ?";
    keys.emplace_back(k);
  }
  for (const auto& r : db.query("SELECT OAID, ClassName FROM OA_CardClass WHERE OAID IN (" + marks + ")", keys))
    names[r["OAID"].toInt64()] = r["ClassName"].toText();
  return names;
}

std::string classNameOf(const std::map<long long, std::string>& names, const Value& cardClass) {
  if (!hasClass(cardClass)) return "未知分类";
  // Uses find because a class that has been deleted has no entry in the map.
  const auto it = names.find(cardClass.toInt64());
  return it == names.end() ? "未知分类" : it->second;
}

}  // namespace lumora::desk::cards
