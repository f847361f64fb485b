// The paged search list that list pages share: the search terms a result
// carries from one request to the next, the SQL condition rebuilt from them,
// paging in the database, and the search and paging bar at the list's foot.
//
// A list page does, in this order:
//
//   static constexpr search::Field kFields[] = {
//       {"UserName", "u.UserName", search::Match::Contains},
//       {"sex", "u.Sex", search::Match::Equals}};
//   const search::Criteria terms = search::requestCriteria(ctx.request, kFields);
//   const search::Condition cond = search::conditionOf(terms, kFields, "u.UserName <> ''");
//   search::ListQuery q;
//   q.columns = "u.UserName, d.DepartName";
//   q.from = "ZQ_UserInfor u";
//   q.joins = "LEFT JOIN ZQ_Department d ON d.DepartMentID = u.DepartMentID";
//   q.key = "u.UserName";
//   q.where = "u.AccountState = ?";
//   q.params = {"3"};
//   q.orderBy = "u.DepartMentID, u.UserName";
//   const search::Result r = search::run(ctx.db(), q, cond, ctx.request["start"],
//                                        search::rowsPerPage(ctx));
//   ... write r.rows (at most r.paging.rowsPerPage rows of the page on show) ...
//   search::writeBar(ctx, search::BarState::of(r.paging, terms), kBar);
//
// The search terms are data: each is a kind and a keyword. The hidden field
// `searchcondation` carries them in a text form of our own (percent-encoded
// pairs, or a list's own form through BarOptions::encode), never SQL. Only
// the kinds a list names in its Field table reach the SQL, and then only as
// that table's column; a keyword is always bound.
// A kind the table does not know is read as the no-kind term, which
// restricts by the list's own no-kind condition (or not at all).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/db.h"
#include "runtime/frame/page.h"
#include "runtime/output/namespace.h"

namespace lumora::runtime::output::search {

// How a term's keyword matches its column.
enum class Match {
  Contains,    // column LIKE '%' + keyword + '%', the keyword matching itself
  StartsWith,  // column LIKE keyword + '%'
  Equals,      // column = keyword
};

// Whether a list's condition dialog posts a field of its own, named as
// the kind, and how its value becomes the keyword.
enum class Dialog {
  None,     // the bar alone searches the column
  Trimmed,  // the dialog's value without outer blanks
  AsSent,   // the dialog's value as it came
};

// One searchable column of a list: the kind the bar offers and the SQL
// column (a constant of the page, never text from the request).
struct Field {
  std::string_view kind;
  std::string_view column;
  Match match = Match::Contains;
  Dialog dialog = Dialog::None;
  bool inBar = true;  // whether the bar's kind list offers it
};

// One search term; an empty kind is the no-kind term.
struct Criterion {
  std::string kind;
  std::string keyword;
  bool operator==(const Criterion&) const = default;
};
using Criteria = std::vector<Criterion>;

// The text form of terms inside `searchcondation`: "kind=keyword" pairs,
// each part percent-encoded, joined by "&". It survives an HTML attribute
// and a form post unchanged, whatever the keywords hold.
std::string encodeCriteria(const Criteria& terms);
// The terms of a `searchcondation` text; parts that do not read as a pair
// are dropped, so a mangled text gives fewer (or no) terms, never an error.
// At most kMaxCarriedTerms are read: a result is narrowed by a few terms,
// and a posted text must not make a statement of thousands.
inline constexpr std::size_t kMaxCarriedTerms = 50;
Criteria decodeCriteria(std::string_view text);

// Whether the request asks for the result: `action` "search" or no
// `action` at all. Any other action asks for the bar alone.
bool wantsResult(const Request& request);

// Which term the bar's `kind` and `keyword` add.
enum class NewTerm {
  Always,       // the people lists: a search without a column adds the no-kind term
  WhenKeyword,  // a list that adds a term only for a typed keyword
  // A list with a condition dialog: a term only for a kind its bar offers
  // (Field::inBar), an empty keyword too.
  OfferedKind,
  // A list searched by its dialog alone: the bar only pages, so it has no
  // `ReSearch` choice, and carried terms are read on every request.
  None,
};

// The terms of this request's result, in order:
// - the carried terms of `searchcondation`, when `ReSearch` is "result"
//   (with NewTerm::None, always);
// - the condition dialog's fields (Field::dialog), in the table's order,
//   each that was sent not empty;
// - the bar's term (`kind`, `keyword` without outer blanks) as `newTerm`
//   says; with Repeat::Dropped not when it repeats the term before it
//   (paging a result posts its last search again, and the same term twice
//   restricts nothing more), with Repeat::Kept also then.
// Kinds outside `fields` become the no-kind term; a list with OfferedKind
// or None has no no-kind term, and leaves carried terms of such kinds out.
enum class Repeat { Dropped, Kept };
Criteria requestCriteria(const Request& request, std::span<const Field> fields,
                         NewTerm newTerm = NewTerm::Always, Repeat repeat = Repeat::Dropped);

// A LIKE pattern that matches the keyword itself: '%', '_', '[' and the
// escape character '\' are escaped, for use with ESCAPE '\'.
std::string escapeLike(std::string_view keyword);

// A piece of WHERE text with its bound values, joined with AND.
struct Condition {
  std::string sql;  // "" when nothing restricts
  std::vector<Value> params;
  // Appends "(sql)" with AND, and its values.
  void add(std::string_view sql, std::vector<Value> values = {});
};

// The AND of every term's condition. A no-kind term (or a kind `fields`
// does not know) adds `noKindSql` when it is not empty.
Condition conditionOf(const Criteria& terms, std::span<const Field> fields,
                      std::string_view noKindSql = {});

// The page on show. Rows per page below 1 are read as 1; a requested page
// that is empty, not a number, below 1 or past the last page is brought to
// the nearest page (1 when there are no rows).
struct Paging {
  long long page = 1;      // 1-based
  long long pages = 0;     // 0 when total is 0
  long long total = 0;     // rows of the result
  long long rowsPerPage = 1;
  long long offset() const { return (page - 1) * rowsPerPage; }
  static Paging of(const Value& requestedPage, long long total, long long rowsPerPage);
};

// The rows per page of the signed-in user (the per-user settings start-up
// must have run): MaxRowPerPage, 9 when it is not a number, 1 when below 1,
// at most 10,000 (a stored huge value must not read the whole table).
long long rowsPerPage(const PageContext& ctx);

// The list's fixed query; every part is page SQL with '?' placeholders.
// With a `key`, the page's keys are picked from `from` alone (where, terms
// and orderBy name only its columns), and only the rows of those keys are
// joined: a late page then costs about what the first does, given an index
// that serves orderBy. Without one, `from` may hold the joins itself.
struct ListQuery {
  std::string columns;  // "u.UserName, d.DepartName"
  std::string from;     // "ZQ_UserInfor u"
  std::string joins;    // "LEFT JOIN ZQ_Department d ON ...", applied to the page's rows
  std::string key;      // "u.UserName": a unique column of `from`
  std::string where;    // the list's own restriction ("" for none)
  std::vector<Value> params;  // the values of `where`
  std::string orderBy;  // should end in a unique key, so pages never overlap
  // For a list ordered by its integer key alone (orderBy is the key, or
  // the key DESC) whose restriction no index serves in that order (an OR
  // of indexed tests): every key of the result is read once and the page
  // is cut from them here, so the count and the sort of all keys are paid
  // once and a late page costs what the first does.
  bool keysInMemory = false;
  // A restriction that is an OR of tests, each served by an index of its
  // own: a row is listed when it passes `where` and any of them. With
  // keysInMemory each test's keys are read by a part of one UNION ALL and
  // the keys made unique here (an engine that cannot split an OR that holds
  // a subquery scans the whole table); otherwise they are ORed into where.
  std::vector<Condition> anyOf;
};

struct Result {
  Paging paging;
  db::Recordset rows;  // the rows of the page on show, at most rowsPerPage
};

// Counts the result, works out the page and reads only its rows
// (LIMIT/OFFSET): two statements, whatever the size of the result. With a
// key, a page past the middle is read from the end in reverse order.
Result run(db::Connection& db, const ListQuery& q, const Condition& terms,
           const Value& requestedPage, long long rowsPerPage);

// What the bar shows. `page` is empty when the page built no result in
// this request (the bar then reads "没有记录").
struct BarState {
  std::optional<long long> page;
  long long pages = 0;
  Criteria terms;
  static BarState of(const Paging& p, Criteria terms) { return {p.page, p.pages, std::move(terms)}; }
  static BarState none() { return {}; }
};

// One option of the bar's `kind` list.
struct KindOption {
  std::string_view value;
  std::string_view label;
};

// Which radio of `ReSearch` comes first.
enum class RadioOrder { NewFirst, ResultFirst };

// Whether the bar offers the search, or only pages through a fixed list.
enum class BarControls { Search, PagingOnly };

// How the page indicator stands in the page text: "第 P / M 页" on one
// line, or each of its five parts on a line of its own (the browser then
// shows a blank between them).
enum class Indicator { OneLine, PartsOnLines };

// Whether the bar writes its paging line, for a list that shows every row.
enum class PagingLine { Shown, Left };

struct BarOptions {
  std::span<const KindOption> kinds{};
  RadioOrder radios = RadioOrder::NewFirst;
  std::string_view formName = "searchform";  // the form the client functions post
  std::string_view inText = "在";            // the text before the kind list
  std::string_view findText = "中查找";      // the text after it
  std::string_view pagingExtra{};              // the page's own markup ending the paging line
  std::string_view emptyText = "没有记录";   // the paging line of a result without rows
  // PagingOnly leaves out the radios, the kind list, the keyword box, the
  // hidden `action` and the search link.
  BarControls controls = BarControls::Search;
  std::string_view pagingLead{};  // the page's own markup opening the paging line
  std::string_view kindAttributes{};  // more attributes of the `kind` list (" onchange=...")
  std::string_view afterKeyword{};    // the page's own markup after the keyword box
  // The text form of the terms in `searchcondation`, for a list whose
  // carried state has a format of its own.
  std::string (*encode)(const Criteria&) = encodeCriteria;
  std::string_view assets{};  // leads the pictures' paths: "../" for a page one folder below the root
  std::string_view leadingFields{};   // the page's own hidden fields before `start`, ready markup
  std::string_view trailingFields{};  // and after `searchcondation`
  Indicator indicator = Indicator::OneLine;
  PagingLine pagingLine = PagingLine::Shown;
};

// Writes the bar: one table with the hidden paging fields (`start`,
// `currentPg`, `lastPg`, `prevPg`, `nextPg`, `totalRecord`, `sortColumn`,
// `sortDirection`, `foundRec`, `btnAction`, `searchcondation`), the
// `ReSearch` radios, the `kind` list, the `keyword` box, the hidden
// `action` "search", the search link and the paging paragraph with
// "第 P / M 页" or "没有记录". It reads `ReSearch`, `kind` and `keyword` from
// the request to show them again. The client functions (validateQuickSearch,
// gotoFirst, gotoPrev, gotoNext, gotoLast, validateGoto) are in PQQUELLIN.js.
void writeBar(PageContext& ctx, const BarState& state, const BarOptions& options);

// The paging links of the bar's last line: the navigation pictures over
// `options.formName`, "第 P / M 页" or the empty text, the page box and the
// jump; for a page whose bar carries fields of its own.
std::string pagingLinks(const BarState& state, const BarOptions& options);

// The bar's markup alone, for pages that assemble their output first.
std::string barHtml(const Request& request, const BarState& state, const BarOptions& options);

}  // namespace lumora::runtime::output::search
