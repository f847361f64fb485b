// The card search; see card_search.h.
#include "desk/cards/card_search.h"

#include <array>

#include "platform/value/vb.h"

namespace lumora::desk::cards {

namespace search = runtime::search;

namespace {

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

}  // namespace

search::Criteria cardCriteria(const Request& request) {
  search::Criteria terms;
  if (request["ReSearch"].toText() == "result")
    for (const search::Criterion& c : search::decodeCriteria(request["searchcondation"].toText()))
      if (isKind(c.kind)) terms.push_back(c);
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
    const bool whole = !c.keyword.empty() && c.keyword.size() < 16 &&
                       c.keyword.find_first_not_of("0123456789") == std::string::npos;
    if (whole)
      cond.add("CardClass = ?", {std::stoll(c.keyword)});
    else
      cond.add("1 = 0");
  }
  const search::Condition rest = search::conditionOf(text, kTextFields);
  if (!rest.sql.empty()) cond.add(rest.sql, rest.params);
  return cond;
}

}  // namespace lumora::desk::cards
