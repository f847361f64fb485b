// Grows a sample database (a server started with --sample) to the size of a
// real organisation for the page bench: departments and staff first, then
// the main tables of every module, each filled with copies of its sample
// rows (and their step and feedback rows) until it holds the asked number.
// A real organisation's records spread over its staff and its years: each
// copy names copies of the sample's accounts in turn, and lies a number of
// days further back, over five years; the rows that follow from stored
// lists and times (recipients, shares, participants, plan responsibles,
// time keys) are then made again from the copies. Bound, prepared inserts,
// one transaction per table, through the same database layer as the pages,
// on SQLite and PostgreSQL alike.
//
//   lumora-scale-sample --connect TEXT [--rows N] [--staff N] [--departments N]
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/db.h"
#include "platform/value/vb.h"
#include "runtime/access/plan_users.h"
#include "runtime/calendar/apply_times.h"
#include "runtime/calendar/event_dates.h"
#include "runtime/calendar/participants.h"
#include "runtime/messages/mail_store.h"
#include "runtime/messages/short_message.h"

namespace {

using lumora::Date;
using lumora::Value;
using lumora::db::Connection;
using lumora::db::Row;

// Rows of a child table that point at their parent by column `column`,
// which holds the parent's `parentColumn` (its key unless named).
struct Child {
  std::string table, column, parentColumn;
};

// A date kept as year, month and day columns.
struct DayColumns {
  std::string year, month, day;
};

// A table grown from its own sample rows. `vary` columns are unique (or
// name the row) and get a number appended in each copy. Dates move back
// with each copy: every date value and every text that reads as one
// ("2005-03-07", "2005-3-7 9:05", ...), and the columns named here.
struct Grown {
  std::string table;
  std::vector<std::string> vary;
  std::vector<Child> children;
  std::string sourceWhere = {};  // which rows are copied (a literal condition), all when empty
  std::vector<DayColumns> days = {};
  std::vector<std::string> digitDays = {};  // "20050307"
};

// The main tables of the built modules. The copies keep the sample's
// references (folders, rooms, types, accounts), so every row stays one the
// pages can show.
const std::vector<Grown>& grownTables() {
  static const std::vector<Grown> tables = {
      {"ZQ_Email", {}, {}},
      {"ZQ_Calendar", {}, {}, {}, {{"Year", "Month", "Day"}, {"EYear", "EMonth", "EDay"}}},
      {"OA_Document", {}, {}},
      {"OA_Work_Plan", {}, {}},
      {"OA_WorkLog", {}, {}, {}, {}, {"LogDate"}},
      {"OA_WorkPlan_Report", {}, {}},
      {"OA_Car_Apply", {}, {}},
      {"OA_MeetingRoom_Apply", {}, {}},
      {"OA_MeetingReg", {}, {{"OA_MeetingFeedback", "MeetingID", ""}}, {},
       {{"SYear", "SMonth", "SDay"}, {"EYear", "EMonth", "EDay"}}},
      {"QA_Manage", {"QANumber"},
       {{"QA_Sequence", "QANumber", "QANumber"}, {"QA_Accept", "QANumber", "QANumber"}}},
      {"QA_Knowledge", {"QANumber"}, {}},  // entry numbers are unique
      {"ZQ_Customer", {"UserName"}, {}},
      {"Book_List", {}, {}},
      {"Book_BorrowInfor", {}, {}},
      {"OA_ForumDetail", {}, {}},
      {"OA_Car", {}, {}},
  };
  return tables;
}

struct Options {
  std::string connect;
  long long rows = 1000;
  long long staff = 2000;
  long long departments = 60;
};

constexpr long long kSpanDays = 5 * 365;

bool sameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

int columnIndex(const std::vector<std::string>& names, const std::string& name) {
  for (std::size_t i = 0; i < names.size(); ++i)
    if (sameName(names[i], name)) return static_cast<int>(i);
  return -1;
}

// A prepared copy of one table's rows: the columns it writes (all but the
// identity key) and the INSERT with one '?' per column.
struct Copier {
  std::string table, key, insert;
  std::vector<std::string> names;  // of the SELECT *
  std::vector<int> written;        // indexes of names that the INSERT binds

  Copier(Connection& db, const std::string& t, const std::vector<std::string>& selected) : table(t) {
    key = db.driver().keyColumnOf(t);
    names = selected;
    std::string cols, marks;
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (!key.empty() && sameName(names[i], key)) continue;
      written.push_back(static_cast<int>(i));
      cols += (cols.empty() ? "" : ", ") + db.driver().quoteIdent(names[i]);
      marks += marks.empty() ? "?" : ", ?";
    }
    insert = "INSERT INTO " + db.driver().quoteIdent(t) + " (" + cols + ") VALUES (" + marks + ")";
  }

  // Inserts row with `changes` (by column index) applied; the new key, or
  // Empty when the table has none.
  Value copy(Connection& db, const Row& row, const std::map<int, Value>& changes) const {
    std::vector<Value> params;
    params.reserve(written.size());
    for (const int i : written) {
      const auto c = changes.find(i);
      params.push_back(c != changes.end() ? c->second : row[i]);
    }
    db.execute(insert, params);
    return key.empty() ? Value() : db.lastInsertId(table);
  }
};

std::vector<Row> allRows(Connection& db, const std::string& table, std::vector<std::string>* names,
                         const std::string& where = {}) {
  const auto rs = db.query("SELECT * FROM " + db.driver().quoteIdent(table) +
                           (where.empty() ? "" : " WHERE " + where));
  names->clear();
  for (int i = 0; i < rs.fieldCount(); ++i) names->push_back(rs.fieldName(i));
  return {rs.begin(), rs.end()};
}

// The suffix of copy n: short, and only letters, digits and '_', so that an
// account name stays one the login accepts.
std::string suffix(long long n) { return "_" + std::to_string(n); }

long long countOf(Connection& db, const std::string& table) {
  return db.scalar("SELECT COUNT(*) FROM " + db.driver().quoteIdent(table)).toInt64();
}

// The sample's accounts and the staff copied from each ("sunhao",
// "sunhao_7", ...): copy n of a record names the (n mod k)-th of each
// account's k names.
class People {
 public:
  void read(Connection& db) {
    names_.clear();
    std::vector<std::string> all;
    for (const auto& r : db.query("SELECT UserName FROM ZQ_UserInfor WHERE UserName <> 'sa' ORDER BY UserName"))
      all.push_back(r[0].toText());
    for (const std::string& a : all)
      if (a.find('_') == std::string::npos) names_[a] = {a};
    for (const std::string& a : all) {
      const std::size_t cut = a.rfind('_');
      if (cut == std::string::npos || cut + 1 == a.size() ||
          a.find_first_not_of("0123456789", cut + 1) != std::string::npos)
        continue;
      const auto base = names_.find(a.substr(0, cut));
      if (base != names_.end()) base->second.push_back(a);
    }
  }

  // The text with every account of the sample, as a whole word, replaced
  // by its name in copy n.
  std::string spread(const std::string& text, long long n) const {
    if (names_.empty()) return text;
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
      if (!isWord(text[i])) {
        out += text[i++];
        continue;
      }
      std::size_t j = i;
      while (j < text.size() && isWord(text[j])) ++j;
      const std::string word = text.substr(i, j - i);
      const auto found = names_.find(word);
      out += found == names_.end() ? word : found->second[n % found->second.size()];
      i = j;
    }
    return out;
  }

 private:
  static bool isWord(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
  }
  std::map<std::string, std::vector<std::string>> names_;
};

bool allDigits(std::string_view s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// "yyyy-M-d" at the start of a text, and what follows it (a time), when
// the text reads as a date that way.
std::optional<std::pair<Date, std::string>> leadingDate(const std::string& text) {
  const std::size_t d1 = text.find('-');
  const std::size_t d2 = d1 == std::string::npos ? d1 : text.find('-', d1 + 1);
  if (d1 != 4 || d2 == std::string::npos || d2 - d1 < 2 || d2 - d1 > 3) return std::nullopt;
  std::size_t end = d2 + 1;
  while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
  if (end - d2 < 2 || end - d2 > 3 || (end < text.size() && text[end] != ' ')) return std::nullopt;
  if (!allDigits(text.substr(0, 4)) || !allDigits(text.substr(d1 + 1, d2 - d1 - 1))) return std::nullopt;
  const auto date = Date::parse(text);
  if (!date) return std::nullopt;
  return std::pair{Date{date->year, date->month, date->day, 0, 0, 0}, text.substr(end)};
}

// "yyyy-MM-dd" of a date.
std::string isoDay(const Date& d) { return d.iso().substr(0, 10); }

// Copy n's changes of a row: accounts spread over the staff (when
// `people`) and every date `back` days earlier.
class Spread {
 public:
  Spread(const People* people, long long back) : people_(people), back_(back) {}

  void apply(const std::vector<std::string>& names, const Row& row, long long n, const Grown* g,
             std::map<int, Value>& changes) const {
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (changes.count(static_cast<int>(i))) continue;
      const Value& v = row[i];
      if (v.kind() == Value::Kind::Date) {
        changes[static_cast<int>(i)] = Value(lumora::vb::dateAdd("d", -back_, v.toDate()));
        continue;
      }
      if (v.kind() != Value::Kind::Text) continue;
      const std::string text = v.toText();
      if (g && isDigitDay(*g, names[i]) && text.size() == 8 && allDigits(text)) {
        if (const auto d = Date::parse(text.substr(0, 4) + "-" + text.substr(4, 2) + "-" + text.substr(6, 2))) {
          std::string day = isoDay(lumora::vb::dateAdd("d", -back_, *d));
          day.erase(std::remove(day.begin(), day.end(), '-'), day.end());
          changes[static_cast<int>(i)] = Value(std::move(day));
        }
        continue;
      }
      if (const auto d = leadingDate(text)) {
        changes[static_cast<int>(i)] = Value(isoDay(lumora::vb::dateAdd("d", -back_, d->first)) + d->second);
        continue;
      }
      if (people_) {
        std::string spread = people_->spread(text, n);
        if (spread != text) changes[static_cast<int>(i)] = Value(std::move(spread));
      }
    }
    if (!g) return;
    for (const DayColumns& dc : g->days) {
      const int y = columnIndex(names, dc.year), m = columnIndex(names, dc.month), d = columnIndex(names, dc.day);
      if (y < 0 || m < 0 || d < 0 || row[y].isNull() || row[m].isNull() || row[d].isNull()) continue;
      const Date e = lumora::vb::dateAdd(
          "d", -back_, Date{static_cast<int>(row[y].toInt64()), static_cast<int>(row[m].toInt64()),
                            static_cast<int>(row[d].toInt64()), 0, 0, 0});
      changes[y] = Value(static_cast<long long>(e.year));
      changes[m] = Value(static_cast<long long>(e.month));
      changes[d] = Value(static_cast<long long>(e.day));
    }
  }

 private:
  static bool isDigitDay(const Grown& g, const std::string& column) {
    for (const std::string& c : g.digitDays)
      if (sameName(c, column)) return true;
    return false;
  }
  const People* people_;
  long long back_;
};

// Copies the table's rows round-robin until it holds `target` rows; `edit`
// sets further columns of copy n. With `people`, each copy and its child
// rows name copies of the sample's accounts; every copy's dates lie
// further back, spread over kSpanDays.
template <typename Edit>
long long grow(Connection& db, const Grown& g, long long target, Edit edit, const People* people = nullptr) {
  if (!db.tableExists(g.table)) return -1;
  std::vector<std::string> names;
  const std::vector<Row> rows = allRows(db, g.table, &names, g.sourceWhere);
  if (rows.empty()) return 0;
  const Copier parent(db, g.table, names);

  struct ChildRows {
    Copier copier;
    int column, parentColumn;
    std::map<std::string, std::vector<Row>> byParent;  // by the parent value, as text
  };
  std::vector<ChildRows> children;
  for (const Child& c : g.children) {
    if (!db.tableExists(c.table)) continue;
    std::vector<std::string> childNames;
    std::vector<Row> childRows = allRows(db, c.table, &childNames);
    const std::string pc = c.parentColumn.empty() ? parent.key : c.parentColumn;
    ChildRows cr{Copier(db, c.table, childNames), columnIndex(childNames, c.column), columnIndex(names, pc), {}};
    if (cr.column < 0 || cr.parentColumn < 0) continue;
    for (Row& r : childRows) cr.byParent[r[cr.column].toText()].push_back(std::move(r));
    children.push_back(std::move(cr));
  }

  std::vector<int> varied;
  for (const std::string& v : g.vary)
    if (const int i = columnIndex(names, v); i >= 0) varied.push_back(i);

  long long have = countOf(db, g.table);
  const long long copies = std::max(1LL, target - have);
  auto tx = db.begin();
  for (long long n = 1; have < target; ++n, ++have) {
    const Row& source = rows[(n - 1) % rows.size()];
    const Spread spread(people, 1 + (n - 1) * kSpanDays / copies);
    std::map<int, Value> changes;
    for (const int i : varied) changes[i] = Value(source[i].toText() + suffix(n));
    edit(n, names, changes);
    spread.apply(names, source, n, &g, changes);
    const Value newKey = parent.copy(db, source, changes);
    for (const ChildRows& cr : children) {
      const auto found = cr.byParent.find(source[cr.parentColumn].toText());
      if (found == cr.byParent.end()) continue;
      const auto own = changes.find(cr.parentColumn);
      const Value link = own != changes.end() ? own->second : newKey;
      for (const Row& r : found->second) {
        std::map<int, Value> childChanges{{cr.column, link}};
        spread.apply(cr.copier.names, r, n, nullptr, childChanges);
        cr.copier.copy(db, r, childChanges);
      }
    }
  }
  tx.commit();
  return have;
}

const auto kNoEdit = [](long long, const std::vector<std::string>&, std::map<int, Value>&) {};

// Staff in `departments` departments: departments copied from the sample's
// (under the same parents), then accounts copied from the sample's staff
// and spread over every department.
void growStaff(Connection& db, const Options& o) {
  grow(db, {"ZQ_Department", {"DepartName"}, {}}, o.departments, kNoEdit);
  std::vector<Value> departments;
  for (const auto& r : db.query("SELECT DepartMentID FROM ZQ_Department ORDER BY DepartMentID"))
    departments.push_back(r[0]);
  const auto spread = [&](long long n, const std::vector<std::string>& names, std::map<int, Value>& changes) {
    if (const int i = columnIndex(names, "DepartMentID"); i >= 0 && !departments.empty())
      changes[i] = departments[n % departments.size()];
  };
  // sa is the administrator, not a member of staff to copy.
  grow(db, {"ZQ_UserInfor", {"UserName"}, {}, "UserName <> 'sa'"}, o.staff, spread);
}

// Application and user-defined tables are made at run time: each one the
// sample made grows like the fixed tables, and the waiting counts of the
// applications are counted again from their rows.
void growUserTables(Connection& db, const Options& o, const People& people) {
  for (const auto& t : db.query("SELECT UsrID, TableType FROM Usr_Table ORDER BY UsrID")) {
    const long long number = t["UsrID"].toInt64();
    const std::string table = lumora::db::userTableName(number);
    if (grow(db, {table, {}, {}}, o.rows, kNoEdit, &people) <= 0) continue;
    if (t["TableType"].toText() != "A") continue;
    auto tx = db.begin();
    db.execute("DELETE FROM OA_FormWaiting WHERE CurrentUsrID = ?", {Value(number)});
    for (const auto& s : db.query("SELECT WorkStag, COUNT(*) AS n FROM " + db.driver().quoteIdent(table) +
                                  " GROUP BY WorkStag"))
      db.execute("INSERT INTO OA_FormWaiting (CurrentUsrID, WorkStag, Waiting) VALUES (?, ?, ?)",
                 {Value(number), s["WorkStag"], s["n"]});
    tx.commit();
  }
}

// The sample has no short messages: they are written the way the send page
// stores them, between the sample's staff in turn.
void fillShortMessages(Connection& db, const Options& o) {
  std::vector<std::string> staff;
  for (const auto& r : db.query("SELECT UserName FROM ZQ_UserInfor WHERE UserName <> 'sa' ORDER BY UserName"))
    if (r[0].toText().find('_') == std::string::npos) staff.push_back(r[0].toText());
  if (staff.size() < 2) return;
  namespace shortmsg = lumora::runtime::shortmsg;
  auto tx = db.begin();
  for (long long n = countOf(db, "OA_ShortMsg"); n < o.rows; ++n) {
    const std::string& from = staff[n % staff.size()];
    const std::string& to = staff[(n / staff.size() + 1 + n) % staff.size()];
    const std::string sent = "2025-1-" + std::to_string(1 + n % 28) + " 9:05:00";
    shortmsg::store(db, {from, to == from ? staff[(n + 1) % staff.size()] : to,
                         shortmsg::content(from + " " + sent, "消息 " + std::to_string(n)), sent});
  }
  tx.commit();
}

bool parse(int argc, char** argv, Options* o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    char* end = nullptr;
    const long long n = std::strtoll(argv[i + 1], &end, 10);
    const bool number = end && *end == '\0' && n > 0;
    if (a == "--connect") o->connect = argv[i + 1];
    else if (a == "--rows" && number) o->rows = n;
    else if (a == "--staff" && number) o->staff = n;
    else if (a == "--departments" && number) o->departments = n;
    else return false;
  }
  return argc % 2 == 1 && !o->connect.empty();
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, &o)) {
    std::cerr << "usage: lumora-scale-sample --connect TEXT [--rows N] [--staff N] [--departments N]\n";
    return 2;
  }
  try {
    // It grows a sample that a server made: opening a missing embedded
    // database would make an empty one.
    const auto text = lumora::db::ConnectionText::parse(o.connect);
    if (text.driver == "sqlite") {
      const std::string file = lumora::db::sqlitePathFor(text);
      if (!std::filesystem::is_regular_file(file)) {
        std::cerr << "lumora-scale-sample: the database " << file
                  << " does not exist: start lumora-server --sample on that data folder first\n";
        return 1;
      }
    }
    auto db = lumora::db::defaultFactory()->open(o.connect);
    growStaff(*db, o);
    People people;
    people.read(*db);
    for (const Grown& g : grownTables()) {
      const long long n = grow(*db, g, o.rows, kNoEdit, &people);
      if (n == 0) std::cout << g.table << ": no sample rows to copy\n";
    }
    growUserTables(*db, o, people);
    fillShortMessages(*db, o);
    {
      namespace rt = lumora::runtime;
      auto tx = db->begin();
      rt::rebuildRecipients(*db);
      rt::events::rebuildShares(*db);
      rt::rebuildApplyTimeKeys(*db);
      rt::rebuildParticipants(*db);
      rt::rebuildPlanUsers(*db);
      tx.commit();
    }
    for (const char* t : {"ZQ_Department", "ZQ_UserInfor", "OA_ShortMsg"})
      std::cout << t << ": " << countOf(*db, t) << "\n";
    for (const Grown& g : grownTables())
      if (db->tableExists(g.table)) std::cout << g.table << ": " << countOf(*db, g.table) << "\n";
  } catch (const std::exception& e) {
    std::cerr << "lumora-scale-sample: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
