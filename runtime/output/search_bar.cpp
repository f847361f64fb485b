// The paged search list shared by the list pages: search terms as data, the
// condition rebuilt from them, paging in the database and the bar.
#include "runtime/output/search_bar.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/value/vb.h"
#include "runtime/text/html.h"

namespace lumora::runtime::output::search {
namespace {

// Scans in list order, so with a repeated kind the first field wins. An empty kind finds nothing,
// even if a field's own kind is empty. The pointer leads into the caller's span and lives no
// longer than its fields.
const Field* fieldOf(std::span<const Field> fields, std::string_view kind) {
  for (const Field& f : fields)
    if (!kind.empty() && f.kind == kind) return &f;
  return nullptr;
}

// Keeps the kind only when the list knows it.
std::string knownKind(std::span<const Field> fields, std::string_view kind) {
  // An unknown kind turns into "", which fieldOf() cannot find, so conditionOf() gives such a term
  // the list's no-kind clause and no column name from the request reaches the SQL.
  return fieldOf(fields, kind) ? std::string(kind) : std::string();
}

std::string number(long long n) { return std::to_string(n); }

// Whether an upper-cased order item ends in the word w (" DESC", " ASC").
bool endsIn(std::string_view upper, std::string_view w) {
  // The word is passed with its leading blank, so a column whose name merely ends in "desc" does
  // not count as a direction. The strict size test asks for something in front of the word.
  return upper.size() > w.size() && upper.compare(upper.size() - w.size(), w.size(), w) == 0;
}

// "a, b DESC" read backwards: "a DESC, b ASC". Both engines put Nulls at
// opposite ends for the two directions, so the reversed order is exactly
// the original one backwards.
std::string reversed(std::string_view orderBy) {
  std::string out;
  // Splits at every comma, so an order item must not hold one itself, as a call with two arguments
  // would.
  for (const std::string& part : vb::split(orderBy, ",")) {
    std::string item = vb::trim(part);
    const std::string upper = toUpperAscii(item);
    // An item without a direction is ascending in SQL, so it falls to the last branch and gains "
    // DESC". The cuts of 5 and 4 characters are the lengths of " DESC" and " ASC".
    if (endsIn(upper, " DESC"))
      item = item.substr(0, item.size() - 5) + " ASC";
    else if (endsIn(upper, " ASC"))
      item = item.substr(0, item.size() - 4) + " DESC";
    else
      item += " DESC";
    out += (out.empty() ? "" : ", ") + item;
  }
  return out;
}

}  // namespace

// Inverse of decodeCriteria(). Both halves are encoded, so that a "&" or "=" typed into a keyword
// is not taken for a separator when the text comes back.
std::string encodeCriteria(const Criteria& terms) {
  std::string out;
  for (const Criterion& t : terms) {
    if (!out.empty()) out += '&';
    out += urlEncode(t.kind);
    out += '=';
    out += urlEncode(t.keyword);
  }
  return out;
}

Criteria decodeCriteria(std::string_view text) {
  Criteria terms;
  std::size_t pos = 0;
  // The limit counts terms accepted, not pairs read: a pair without "=" is skipped and uses up
  // nothing. Text beyond the limit is ignored silently.
  while (pos < text.size() && terms.size() < kMaxCarriedTerms) {
    std::size_t end = text.find('&', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view pair = text.substr(pos, end - pos);
    const std::size_t eq = pair.find('=');
    if (eq != std::string_view::npos)
      terms.push_back({urlDecode(pair.substr(0, eq)), urlDecode(pair.substr(eq + 1))});
    // For the last pair this lies one past the end of the text, which ends the loop.
    pos = end + 1;
  }
  return terms;
}

bool wantsResult(const Request& request) {
  const Value action = request["action"];
  return action.isEmpty() || action.toText() == "search";
}

// Terms are gathered in a fixed order: those carried from the earlier search, then the dialog's
// own fields, then the bar's new term. The Repeat test below relies on it, since it looks at the
// last term only.
Criteria requestCriteria(const Request& request, std::span<const Field> fields, NewTerm newTerm, Repeat repeat) {
  const bool dialogList = newTerm == NewTerm::OfferedKind || newTerm == NewTerm::None;
  Criteria terms;
  // Without a new term the carried ones are the search itself, so they are read whatever the radio
  // says. Otherwise they count only for a search within the result; a new search starts from
  // nothing.
  if (newTerm == NewTerm::None || request["ReSearch"].toText() == "result") {
    for (Criterion& t : decodeCriteria(request["searchcondation"].toText())) {
      // Dialog lists drop a carried term of unknown kind. Other lists keep it with kind "", so
      // that it still takes part through the no-kind clause.
      if (dialogList && !fieldOf(fields, t.kind)) continue;
      t.kind = knownKind(fields, t.kind);
      terms.push_back(std::move(t));
    }
  }
  for (const Field& f : fields) {
    if (f.dialog == Dialog::None) continue;
    // Whether it was sent looks at the value as it came: blanks alone are
    // a term with an empty keyword.
    const std::string value = request[f.kind].toText();
    if (value.empty()) continue;
    terms.push_back({std::string(f.kind), f.dialog == Dialog::AsSent ? value : vb::trim(value)});
  }
  if (newTerm == NewTerm::None) return terms;
  const std::string kind = request["kind"].toText();
  if (newTerm == NewTerm::OfferedKind) {
    const Field* f = fieldOf(fields, kind);
    if (!f || !f->inBar) return terms;
  }
  const Criterion fresh{knownKind(fields, kind), vb::trim(request["keyword"].toText())};
  if (newTerm == NewTerm::WhenKeyword && fresh.keyword.empty()) return terms;
  // A form sent again within the result brings its last term twice, once carried and once in the
  // keyword box. With terms A, B a fresh B is left out, while a fresh A is added and gives A, B,
  // A.
  if (repeat == Repeat::Kept || terms.empty() || !(terms.back() == fresh)) terms.push_back(fresh);
  return terms;
}

std::string escapeLike(std::string_view keyword) { return like::literal(keyword); }

void Condition::add(std::string_view clause, std::vector<Value> values) {
  // Returns before the values are taken: a value without its "?" would shift all later ones to the
  // wrong placeholder.
  if (clause.empty()) return;
  if (!sql.empty()) sql += " AND ";
  // The parentheses keep an OR inside the clause from reaching its neighbours: "(a = ?) AND (b = ?
  // OR c = ?)".
  sql += '(';
  sql += clause;
  sql += ')';
  for (Value& v : values) params.push_back(std::move(v));
}

Condition conditionOf(const Criteria& terms, std::span<const Field> fields,
                      std::string_view noKindSql) {
  Condition c;
  for (const Criterion& t : terms) {
    const Field* f = fieldOf(fields, t.kind);
    if (!f) {
      // The clause comes without values, so it must hold no "?". If it is empty, the term narrows
      // nothing.
      c.add(noKindSql);
      continue;
    }
    const std::string column(f->column);
    switch (f->match) {
      case Match::Contains:
        // The keyword is escaped before the wildcards are put round it, so the outer "%" signs
        // work as wildcards while one typed by the user is matched as a character.
        c.add(column + " LIKE ? ESCAPE '\\'", {"%" + escapeLike(t.keyword) + "%"});
        break;
      case Match::StartsWith:
        c.add(column + " LIKE ? ESCAPE '\\'", {escapeLike(t.keyword) + "%"});
        break;
      case Match::Equals:
        c.add(column + " = ?", {t.keyword});
        break;
    }
  }
  return c;
}

Paging Paging::of(const Value& requestedPage, long long total, long long rowsPerPage) {
  Paging p;
  p.rowsPerPage = rowsPerPage < 1 ? 1 : rowsPerPage;
  p.total = total < 0 ? 0 : total;
  // Rounds up: 21 rows at 9 a page give (21 + 8) / 9 = 3 pages. No rows give 0 pages.
  p.pages = (p.total + p.rowsPerPage - 1) / p.rowsPerPage;
  double wanted = 1;
  if (!requestedPage.isBlank() && vb::isNumeric(requestedPage)) {
    wanted = vb::roundHalfEven(requestedPage.toDouble());
    if (!std::isfinite(wanted)) wanted = 1;
  }
  // The upper limit is applied while the number is still a double, because casting one too large
  // for long long is undefined. The lower limit comes second, so an empty result, with 0 pages,
  // still has page 1.
  if (wanted > static_cast<double>(p.pages)) wanted = static_cast<double>(p.pages);
  p.page = wanted < 1 ? 1 : static_cast<long long>(wanted);
  return p;
}

long long rowsPerPage(const PageContext& ctx) {
  const Value& v = ctx.myconfig.MaxRowPerPage;
  if (v.isBlank() || !vb::isNumeric(v)) return 9;
  const double n = v.toDouble();
  // Written as a negation so that a NaN, for which each comparison is false, also ends here and
  // not in the cast below.
  if (!(n >= 1)) return 1;
  return n > 10000 ? 10000 : static_cast<long long>(n);
}

namespace {

// Every key of the result, in one read: one part of a UNION ALL for each
// of the alternatives, which may name one key more than once.
std::vector<long long> keysOf(db::Connection& db, const ListQuery& q, const Condition& where) {
  std::string sql;
  std::vector<Value> params;
  // Without alternatives a single empty condition stands in. Adding it changes nothing, so the
  // loop writes one plain SELECT with the common condition.
  const std::vector<Condition> parts = q.anyOf.empty() ? std::vector<Condition>{Condition{}} : q.anyOf;
  for (const Condition& part : parts) {
    Condition c = where;
    c.add(part.sql, part.params);
    sql += (sql.empty() ? "" : " UNION ALL ") + ("SELECT " + q.key + " FROM " + q.from) +
           (c.sql.empty() ? "" : " WHERE " + c.sql);
    // Each part repeats the common condition with its placeholders, so its values are repeated
    // too, in the order of the parts.
    params.insert(params.end(), c.params.begin(), c.params.end());
  }
  std::vector<long long> keys;
  for (const db::Row& row : db.query(sql, params)) keys.push_back(row[0].toInt64());
  return keys;
}

// The page of a list ordered by its integer key: all keys in one read,
// sorted here, then the page's rows by their keys.
Result runOnKeys(db::Connection& db, const ListQuery& q, const Condition& where, const Value& requestedPage,
                 long long perPage) {
  // Only the direction is taken from the order, which must therefore be the key alone and not be
  // empty, as it is also written into the final query.
  const bool descending = endsIn(toUpperAscii(vb::trim(q.orderBy)), " DESC");
  std::vector<long long> keys = keysOf(db, q, where);
  if (descending)
    std::sort(keys.begin(), keys.end(), std::greater<>());
  else
    std::sort(keys.begin(), keys.end());
  // Removes keys found by several alternatives. unique() sees only neighbours, so this must follow
  // the sort, and it must precede the paging, which counts the keys.
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  Result r;
  r.paging = Paging::of(requestedPage, static_cast<long long>(keys.size()), perPage);
  // Leaves before an IN list with no placeholders would be built.
  if (keys.empty()) return r;
  const auto first = keys.begin() + r.paging.offset();
  // The last page may be short: with 21 keys at 9 a page, page 3 starts at 18 and takes min(9, 3)
  // = 3 keys.
  const auto last = first + std::min<long long>(r.paging.rowsPerPage, keys.end() - first);
  const std::vector<Value> params(first, last);
  // IN gives no order of its own, so the rows are ordered once more by the database.
  r.rows = db.query("SELECT " + q.columns + " FROM " + q.from + (q.joins.empty() ? "" : " " + q.joins) + " WHERE " +
                        q.key + " IN (" + db::placeholders(params.size()) + ") ORDER BY " + q.orderBy,
                    params);
  return r;
}

}  // namespace

Result run(db::Connection& db, const ListQuery& q, const Condition& terms,
           const Value& requestedPage, long long perPage) {
  // The list's own condition goes first and the search terms second; clauses and values are added
  // together, which keeps placeholders and values in step.
  Condition where;
  where.add(q.where, q.params);
  where.add(terms.sql, terms.params);
  if (q.keysInMemory) return runOnKeys(db, q, where, requestedPage, perPage);
  if (!q.anyOf.empty()) {
    Condition any;
    for (const Condition& part : q.anyOf) {
      // Builds "(a) OR (b)"; the add() after the loop puts parentheses round the whole before it
      // is joined by AND. Each alternative needs a clause here, or "()" would result.
      any.sql += (any.sql.empty() ? "(" : " OR (") + part.sql + ")";
      any.params.insert(any.params.end(), part.params.begin(), part.params.end());
    }
    where.add(any.sql, any.params);
  }
  // The joins are left out here, so the conditions and the order may name only what q.from offers.
  // The same text serves the count and the page, so both see the same rows.
  std::string from = " FROM " + q.from;
  if (!where.sql.empty()) from += " WHERE " + where.sql;

  Result r;
  const long long total = db.scalar("SELECT COUNT(*)" + from, where.params).toInt64();
  r.paging = Paging::of(requestedPage, total, perPage);
  if (total == 0) return r;
  const std::string order = q.orderBy.empty() ? "" : " ORDER BY " + q.orderBy;
  std::vector<Value> params = where.params;
  // Limit and offset must stay the last two values, in this order: the placeholders stand at the
  // end of the query, and the reversed read below replaces them by position.
  params.emplace_back(r.paging.rowsPerPage);
  params.emplace_back(r.paging.offset());
  if (q.key.empty()) {
    r.rows = db.query("SELECT " + q.columns + from + order + " LIMIT ? OFFSET ?", params);
    return r;
  }
  // A page past the middle is counted from the end, so that no page skips
  // more than half the result.
  const long long onPage = std::min(r.paging.rowsPerPage, total - r.paging.offset());
  std::string pageOrder = order;
  // With 95 rows at 10 a page, page 9 has offset 80, past 47, so the reversed read skips 95 - 80 -
  // 10 = 5 rows. Page 10 holds 5 rows and must limit to 5, or it would repeat rows of page 9. The
  // order should end in a unique column, since rows that compare equal have no fixed place in
  // either direction.
  if (!q.orderBy.empty() && r.paging.offset() > total / 2) {
    pageOrder = " ORDER BY " + reversed(q.orderBy);
    params[params.size() - 2] = Value(onPage);
    params.back() = Value(total - r.paging.offset() - onPage);
  }
  const std::string page = "SELECT " + q.key + from + pageOrder + " LIMIT ? OFFSET ?";
  // The inner query picks the keys, the outer one fetches columns and joins for that page alone
  // and restores the wanted order, also after a reversed read. All values belong to the inner
  // query, so columns and joins must hold no "?".
  r.rows = db.query("SELECT " + q.columns + " FROM " + q.from + (q.joins.empty() ? "" : " " + q.joins) +
                        " WHERE " + q.key + " IN (" + page + ")" + order,
                    params);
  return r;
}

std::string pagingLinks(const BarState& state, const BarOptions& options) {
  const std::string form(options.formName);
  const std::string page = state.page ? number(*state.page) : "";
  const std::string pages = number(state.pages);
  const std::string images = std::string(options.assets) + "images/";
  std::string o;
  // The form name goes into the script as an expression, without quotes, so it must be a name the
  // page's script can resolve.
  o += "<a href=\"#\" onclick=\"return gotoFirst(" + form +
       ")\"><img src=\"" + images + "first.gif\" border=\"0\" align=\"absBottom\" alt=\"到第一页\"></a>\n";
  o += "<a href=\"#\" onclick=\"return gotoPrev(" + form +
       ")\"><img src=\"" + images + "prev.gif\" border=\"0\" align=\"absBottom\" title=\"到上页\"></a>\n";
  o += "<font color=\"black\">";
  if (state.pages <= 0)
    o += options.emptyText;
  else if (options.indicator == Indicator::OneLine)
    o += "第 " + page + " / " + pages + " 页";
  else
    o += "\n第\n" + page + "\n/\n" + pages + "\n页\n";
  o += "</font>\n";
  o += "<a href=\"#\" onclick=\"return gotoNext(" + form +
       ")\"><img src=\"" + images + "next.gif\" border=\"0\" align=\"absBottom\" title=\"到下页\"></a>\n";
  o += "<a href=\"#\" onclick=\"return gotoLast(" + form +
       ")\"><img src=\"" + images + "last.gif\" border=\"0\" align=\"absBottom\" title=\"到最后页\"></a>\n";
  o += "<input type=\"text\" name=\"txtGoto\" size=\"3\" class=\"shorttextgoto\">\n";
  o += "<a href=\"#\" onclick=\"return validateGoto(" + form +
       ");\"><img src=\"" + images + "b_goto.gif\" width=\"55\" height=\"20\" align=\"baseline\" "
       "alt=\"输入要跳到的页码,然后点击“跳转”\"></a>";
  return o;
}

std::string barHtml(const Request& request, const BarState& state, const BarOptions& options) {
  const std::string form(options.formName);
  const std::string page = state.page ? number(*state.page) : "";
  // Without a current page the neighbours are those of page 0: -1 and 1.
  const std::string prev = state.page ? number(*state.page - 1) : "-1";
  const std::string next = state.page ? number(*state.page + 1) : "1";
  const std::string pages = number(state.pages);
  const bool inResult = request["ReSearch"].toText() == "result";
  const std::string kind = request["kind"].toText();
  const std::string images = std::string(options.assets) + "images/";
  std::string o;
  o += "<table border=\"0\" cellspacing=\"0\" height=\"20\" width=\"100%\"><tr>"
       "<td class=\"FLDHDR\" height=\"20\" nowrap align=\"center\">\n";
  auto hidden = [&](std::string_view name, const std::string& value) {
    o += "<input type=\"hidden\" name=\"" + std::string(name) + "\" value=\"" +
         html::attr(value) + "\">\n";
  };
  o += options.leadingFields;
  hidden("start", page);
  hidden("currentPg", page);
  hidden("lastPg", pages);
  hidden("prevPg", prev);
  hidden("nextPg", next);
  hidden("totalRecord", pages);  // the page count, as the client functions expect
  hidden("sortColumn", "");
  hidden("sortDirection", "");
  o += "<input type=\"hidden\" name=\"foundRec\">\n";
  o += "<input type=\"hidden\" name=\"btnAction\">\n";
  // Carries the whole search to the next request, where requestCriteria() reads it back, so
  // options.encode must write what decodeCriteria() understands.
  hidden("searchcondation", options.encode(state.terms));
  o += options.trailingFields;

  if (options.controls == BarControls::Search) {
    const std::string radioNew = std::string("<input type=\"radio\" name=\"ReSearch\" id=\"ReSearch\" value=\"new\"") +
                                 (inResult ? "" : " checked") + "><font color=\"red\">重新查询</font>\n";
    const std::string radioResult = std::string("<input type=\"radio\" name=\"ReSearch\" id=\"ReSearch\" value=\"result\"") +
                                    (inResult ? " checked" : "") + "><font color=\"red\">结果中查</font>\n";
    o += options.radios == RadioOrder::NewFirst ? radioNew + radioResult : radioResult + radioNew;

    o += std::string(options.inText) +
         "<select name=\"kind\" size=\"1\" style=\"font-family: 宋体; font-size: 9pt\"" +
         std::string(options.kindAttributes) + ">\n";
    for (const KindOption& k : options.kinds) {
      o += "<option value=\"" + html::attr(k.value) + "\"" + (k.value == kind ? " selected" : "") +
           ">" + std::string(k.label) + "</option>\n";
    }
    o += "</select>" + std::string(options.findText) + "&nbsp;<input type=\"text\" name=\"keyword\" size=\"15\" class=\"shorttextkey\" value=\"" +
         html::attr(vb::trim(request["keyword"].toText())) + "\">\n";
    o += options.afterKeyword;
    // Makes wantsResult() true for the request this form sends.
    o += "<input type=\"hidden\" name=\"action\" value=\"search\">\n";
    o += "<b><font face=\"Arial\" size=\"2\"><a href=\"#\" target=\"_blank\" onclick=\"return validateQuickSearch(" +
         form + ")\"><img src=\"" + images + "b_go.gif\" id=\"txtsearchfor\" width=\"39\" height=\"20\" border=\"0\" align=\"baseline\" alt=\"查询\"></a></font></b>\n";
  }

  // Here the bar ends without paging links; the lead and extra text around them are left out as
  // well.
  if (options.pagingLine == PagingLine::Left) return o + "</td></tr></table>\n";
  o += "<p align=\"center\">";
  o += options.pagingLead;
  o += pagingLinks(state, options);
  o += options.pagingExtra;
  o += "</p>\n";
  o += "</td></tr></table>\n";
  return o;
}

void writeBar(PageContext& ctx, const BarState& state, const BarOptions& options) {
  // The bar is built as one string before the write, so an exception while building it leaves no
  // half-written table in the response.
  guard(ctx, "searchform", [&] { ctx.response.write(barHtml(ctx.request, state, options)); });
}

}  // namespace lumora::runtime::output::search
