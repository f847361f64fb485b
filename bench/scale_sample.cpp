// Grows a sample database (a server started with --sample) to the size of a
// real organisation for the page bench: departments and staff first, then
// the main tables of every module, each filled with copies of its sample
// rows (and their recipient, participant and step rows) until it holds the
// asked number. Bound, prepared inserts, one transaction per table, through
// the same database layer as the pages, on SQLite and PostgreSQL alike.
//
//   lumora-scale-sample --connect TEXT [--rows N] [--staff N] [--departments N]
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "platform/db/db.h"
#include "runtime/messages/short_message.h"

namespace {

using lumora::Value;
using lumora::db::Connection;
using lumora::db::Row;

// Rows of a child table that point at their parent by column `column`,
// which holds the parent's `parentColumn` (its key unless named).
struct Child {
  std::string table, column, parentColumn;
};

// A table grown from its own sample rows. `vary` columns are unique (or
// name the row) and get a number appended in each copy.
struct Grown {
  std::string table;
  std::vector<std::string> vary;
  std::vector<Child> children;
  std::string sourceWhere = {};  // which rows are copied (a literal condition), all when empty
};

// The main tables of the built modules. The copies keep the sample's
// references (folders, rooms, types, accounts), so every row stays one the
// pages can show.
const std::vector<Grown>& grownTables() {
  static const std::vector<Grown> tables = {
      {"ZQ_Email", {}, {{"ZQ_EmailRecipient", "EmailID", ""}}},
      {"ZQ_Calendar", {}, {}},
      {"OA_Document", {}, {}},
      {"OA_Work_Plan", {}, {{"OA_Work_PlanUser", "PlanID", ""}}},
      {"OA_WorkLog", {}, {}},
      {"OA_WorkPlan_Report", {}, {}},
      {"OA_Car_Apply", {}, {}},
      {"OA_MeetingRoom_Apply", {}, {}},
      {"OA_MeetingReg", {},
       {{"OA_MeetingParticipant", "MeetingID", ""}, {"OA_MeetingFeedback", "MeetingID", ""}}},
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

// Copies the table's rows round-robin until it holds `target` rows; `edit`
// sets further columns of copy n.
template <typename Edit>
long long grow(Connection& db, const Grown& g, long long target, Edit edit) {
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
  auto tx = db.begin();
  for (long long n = 1; have < target; ++n, ++have) {
    const Row& source = rows[(n - 1) % rows.size()];
    std::map<int, Value> changes;
    for (const int i : varied) changes[i] = Value(source[i].toText() + suffix(n));
    edit(n, names, changes);
    const Value newKey = parent.copy(db, source, changes);
    for (const ChildRows& cr : children) {
      const auto found = cr.byParent.find(source[cr.parentColumn].toText());
      if (found == cr.byParent.end()) continue;
      const auto own = changes.find(cr.parentColumn);
      const Value link = own != changes.end() ? own->second : newKey;
      for (const Row& r : found->second) cr.copier.copy(db, r, {{cr.column, link}});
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
void growUserTables(Connection& db, const Options& o) {
  for (const auto& t : db.query("SELECT UsrID, TableType FROM Usr_Table ORDER BY UsrID")) {
    const long long number = t["UsrID"].toInt64();
    const std::string table = lumora::db::userTableName(number);
    if (grow(db, {table, {}, {}}, o.rows, kNoEdit) <= 0) continue;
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
    auto db = lumora::db::defaultFactory()->open(o.connect);
    growStaff(*db, o);
    for (const Grown& g : grownTables()) {
      const long long n = grow(*db, g, o.rows, kNoEdit);
      if (n == 0) std::cout << g.table << ": no sample rows to copy\n";
    }
    growUserTables(*db, o);
    fillShortMessages(*db, o);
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
