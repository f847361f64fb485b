// The pending-work counts and the strip. Each count reads only the rows
// that can count, through their indexes; what must be decided per row (a
// stored date, an exact account in a list) is decided in memory.
#include "runtime/flows/pending_work.h"

#include <cassert>
#include <map>
#include <mutex>
#include <set>

#include "platform/value/vb.h"
#include "runtime/calendar/event_dates.h"
#include "runtime/flows/form_waiting.h"
#include "runtime/flows/record_flow.h"
#include "runtime/access/accounts.h"
#include "runtime/access/rights.h"
#include "runtime/text/status_list.h"
#include "runtime/frame/tree_walk.h"
#include "platform/value/whole.h"
#include "runtime/flows/application_kinds.h"
#include "runtime/flows/application_states.h"

namespace lumora::runtime::flows::pending {
namespace {

using db::placeholders;

Date midnight(const Date& d) { return Date{d.year, d.month, d.day, 0, 0, 0}; }

// The ids of a "12*3,14*1" Duty list.
std::vector<long long> positionsOf(const std::string& duty) {
  std::vector<long long> out;
  for (const std::string& item : vb::split(duty, ",")) {
    if (auto n = whole::read(item.substr(0, item.find('*')), whole::kSigned)) out.push_back(*n);
  }
  return out;
}

// Whether one of the positions of a "*12*14*" AuthorDuty list is held.
bool decides(const std::string& authorDuty, const std::vector<long long>& positions) {
  for (const std::string& p : vb::split(authorDuty, "*")) {
    const auto n = whole::read(p, whole::kSigned);
    if (!n) continue;
    for (long long held : positions)
      if (held == *n) return true;
  }
  return false;
}

// One queue of decisions: rows of `table` (keyed by `key`) waiting at one
// of `nodes` of `process`.
struct Queue {
  std::string table, key;
  long long process = 0;
  std::vector<long long> nodes;
};

std::vector<Value> nodeValues(const Queue& q) {
  std::vector<Value> at;
  for (long long n : q.nodes) at.emplace_back(n);
  return at;
}

std::string waitingSql(const Queue& q) {
  return "SELECT COUNT(*) FROM " + q.table + " WHERE WorkStag IN (" + placeholders(q.nodes.size()) + ")";
}

// The account's passed-on decisions at the queue's nodes, as rows of
// OA_CheckProcess; the parameters are the account and the queue's.
std::string decisionsSql(const Queue& q) {
  return " FROM OA_CheckProcess WHERE Checker = ? AND CurrentUsrID = ? AND CurrentStag IN (" +
         placeholders(q.nodes.size()) + ") AND ContinueNext = '1'";
}
std::vector<Value> decisionParams(const Queue& q, const std::string& account) {
  std::vector<Value> p = {Value(account), Value(q.process)};
  for (long long n : q.nodes) p.emplace_back(n);
  return p;
}

// Keys per IN list when rows are looked up by key.
constexpr std::size_t kKeysPerLookup = 500;

// The waiting rows less those with a passed-on decision of the account at
// the node they wait at, given both counts (taken on their indexes). The
// subtraction is worked from the smaller side, so that neither a long queue
// nor a long history of decisions is read row by row for a short other.
long long notPassedOn(db::Connection& db, const Queue& q, const std::string& account, long long waiting,
                      long long decided) {
  if (waiting == 0 || decided == 0) return waiting;
  if (decided >= waiting) {
    std::vector<Value> params = nodeValues(q);
    params.emplace_back(q.process);
    params.emplace_back(account);
    return db.scalar("SELECT COUNT(*) FROM " + q.table + " t"
                     " WHERE t.WorkStag IN (" + placeholders(q.nodes.size()) + ")"
                     " AND NOT EXISTS (SELECT 1 FROM OA_CheckProcess c"
                     " WHERE c.CurrentUsrID = ? AND c.UsrID = t." + q.key +
                     " AND c.CurrentStag = t.WorkStag AND c.Checker = ? AND c.ContinueNext = '1')",
                     params).toInt64();
  }
  // Fewer decisions than waiting rows: the decided rows are looked up by key
  // and count as passed on while they still wait at the node decided on.
  std::map<long long, std::set<long long>> decidedAt;
  for (const auto& row : db.query("SELECT UsrID, CurrentStag" + decisionsSql(q), decisionParams(q, account))) {
    const auto decidedRow = whole::read(row["UsrID"], whole::kSigned);
    const auto stage = whole::read(row["CurrentStag"], whole::kSigned);
    if (decidedRow && stage) decidedAt[*decidedRow].insert(*stage);
  }
  long long passed = 0;
  for (auto it = decidedAt.begin(); it != decidedAt.end();) {
    std::vector<Value> keys;
    for (; it != decidedAt.end() && keys.size() < kKeysPerLookup; ++it) keys.emplace_back(it->first);
    for (const auto& row : db.query("SELECT " + q.key + " AS k, WorkStag FROM " + q.table + " WHERE " + q.key +
                                        " IN (" + placeholders(keys.size()) + ")",
                                    keys)) {
      const auto k = whole::read(row["k"], whole::kSigned);
      const auto stage = whole::read(row["WorkStag"], whole::kSigned);
      if (!k || !stage) continue;
      const auto found = decidedAt.find(*k);
      if (found != decidedAt.end() && found->second.count(*stage)) ++passed;
    }
  }
  return waiting - passed;
}

// Rows of one queue that the account has not passed on.
long long waitingAt(db::Connection& db, const Queue& q, const std::string& account) {
  const long long waiting = db.scalar(waitingSql(q), nodeValues(q)).toInt64();
  if (waiting == 0) return 0;
  const long long decided =
      db.scalar("SELECT COUNT(*)" + decisionsSql(q), decisionParams(q, account)).toInt64();
  return notPassedOn(db, q, account, waiting, decided);
}

// Queues per statement when the counts of many queues are read together
// (the engines limit the parts of one compound SELECT).
constexpr std::size_t kQueuesPerStatement = 100;

// The counts of many queues, a few statements in all: `part` gives one
// queue's COUNT statement and its parameters.
template <typename Part>
std::vector<long long> countsOf(db::Connection& db, const std::vector<Queue>& queues, Part part) {
  std::vector<long long> out(queues.size(), 0);
  for (std::size_t from = 0; from < queues.size(); from += kQueuesPerStatement) {
    const std::size_t to = std::min(queues.size(), from + kQueuesPerStatement);
    std::string sql;
    std::vector<Value> params;
    for (std::size_t i = from; i < to; ++i) {
      auto [select, values] = part(queues[i]);
      // "SELECT COUNT(*) FROM ..." becomes "SELECT i AS q, COUNT(*) AS n FROM ...".
      sql += (sql.empty() ? "" : " UNION ALL ") + std::string("SELECT ") + std::to_string(i) + " AS q, COUNT(*) AS n" +
             select.substr(std::string_view("SELECT COUNT(*)").size());
      params.insert(params.end(), values.begin(), values.end());
    }
    for (const auto& row : db.query(sql, params)) {
      const auto i = whole::read(row["q"], whole::kSigned);
      if (i && *i >= 0 && static_cast<std::size_t>(*i) < out.size()) out[*i] = row["n"].toInt64();
    }
  }
  return out;
}

// The node number of a process node row when the person decides there; the
// waiting states (not submitted, approved, rejected) are no nodes.
std::optional<long long> decidingNode(const db::Row& row, const Person& who) {
  const auto node = whole::read(row["NodeNumber"], whole::kSigned);
  if (!node || !isNodeState(*node)) return std::nullopt;
  if (!decides(row["AuthorDuty"].toText(), who.positions)) return std::nullopt;
  return node;
}

// The node numbers of a process at which the person decides.
std::vector<long long> decidingNodes(db::Connection& db, long long process, const Person& who) {
  std::vector<long long> nodes;
  for (const auto& row : db.query("SELECT NodeNumber, AuthorDuty FROM OA_ProcessNode WHERE CheckProcessID = ?",
                                  {process}))
    if (const auto node = decidingNode(row, who)) nodes.push_back(*node);
  return nodes;
}

}  // namespace

void logOnce(PageContext& ctx, const std::string& what) {
  static std::mutex lock;
  static std::set<std::string> logged;
  {
    std::lock_guard<std::mutex> hold(lock);
    if (!logged.insert(what).second) return;
  }
  ctx.log().error("pending work: " + what);
}

std::optional<Person> person(db::Connection& db, std::string_view account) {
  const db::Recordset rs =
      db.query("SELECT DepartMentID, Duty FROM ZQ_UserInfor WHERE UserName = ?", {std::string(account)});
  if (rs.eof()) return std::nullopt;
  return Person{std::string(account), rs["DepartMentID"].toText(), positionsOf(rs["Duty"].toText())};
}

Unread unreadShortMessages(db::Connection& db, std::string_view account) {
  const db::Recordset rs = db.query(
      "SELECT COUNT(*) AS n, MIN(OAID) AS first FROM OA_ShortMsg WHERE Receiver = ? AND IsLooked = '0'",
      {std::string(account)});
  return {rs["n"].toInt64(), rs["first"].isNull() ? 0 : rs["first"].toInt64()};
}

Unread unreadMail(db::Connection& db, std::string_view account) {
  // The recipient rows hold each account's own item, so "li" never takes
  // "ali"'s or "li-x"'s unread flag; drafts are nobody's inbox.
  const db::Recordset rs = db.query(
      "SELECT COUNT(*) AS n, MIN(r.EmailID) AS first FROM ZQ_EmailRecipient r"
      " WHERE r.Account = ? AND r.Listed = '1' AND r.IsRead = '0'",
      {std::string(account)});
  return {rs["n"].toInt64(), rs["first"].isNull() ? 0 : rs["first"].toInt64()};
}

DueEvents dueEvents(PageContext& ctx, std::string_view account, const Date& now) {
  DueEvents out;
  const std::string user(account);
  const std::set<long long> acknowledged = events::acknowledgedBy(ctx.db(), user);
  // Two indexed reads (own events, shared events) rather than one OR that
  // no index serves; an event both owned and shared is read once.
  std::set<long long> seen;
  auto take = [&](const db::Row& row) {
    const long long key = row["ZQID"].toInt64();
    if (!seen.insert(key).second) return;
    const events::Times t = events::timesOf(row);
    const bool leadGiven = !row["AwareTime"].isBlank();
    if (!t.start || (t.endGiven && !t.end) || (leadGiven && (!t.lead || !t.unit)))
      logOnce(ctx, "schedule event " + std::to_string(key) + " has no valid start, end or reminder");
    if (!events::isDue(t, now)) return;
    ++out.due;
    if (events::rings(row, user, acknowledged)) ++out.ringing;
  };
  // Only events that end today or later can be due: the end-day indexes
  // keep the schedule's past out of every poll.
  const std::string columns =
      "SELECT c.ZQID, c.UserName, c.UserLists, c.Year, c.Month, c.Day, c.Hour, c.Minute, c.EYear, c.EMonth,"
      " c.EDay, c.EHour, c.EMinute, c.AwareTime, c.AwareUnit, c.AwareAgain FROM ";
  const std::string notEnded = " (c.EYear, c.EMonth, c.EDay) >= (?, ?, ?)";
  const Value y(static_cast<long long>(now.year)), m(static_cast<long long>(now.month)),
      d(static_cast<long long>(now.day));
  // Of the own events, only those that have started or carry a lead can be
  // due, so the future of a full schedule is not read either; that read has
  // an index of its own, and the end day is then tested here.
  const events::Narrowing due = events::narrowingFor(events::Narrowed::Due, now);
  std::vector<Value> own = {user};
  own.insert(own.end(), due.params.begin(), due.params.end());
  const long long today = now.year * 10000LL + now.month * 100 + now.day;
  for (const auto& row : ctx.db().query(columns + "ZQ_Calendar c WHERE c.UserName = ?" + due.where, own)) {
    const auto endDay = dayKey(row["EYear"], row["EMonth"], row["EDay"]);
    if (endDay && *endDay >= today) take(row);
  }
  // The share rows name the events shared with the account; the list
  // itself still decides.
  for (const auto& row : ctx.db().query(columns +
                                            "ZQ_CalendarShare s JOIN ZQ_Calendar c ON c.ZQID = s.ZQID"
                                            " WHERE s.UserName = ? AND" + notEnded,
                                        {user, y, m, d}))
    if (events::isSharedWith(row["UserLists"].toText(), user)) take(row);
  return out;
}

long long accountRequests(db::Connection& db, const std::optional<std::string>& department) {
  if (!department)
    return db.scalar("SELECT COUNT(*) FROM ZQ_UserInfor WHERE AccountState = '0'").toInt64();
  const auto dept = whole::read(*department, whole::kSigned);
  if (!dept) return 0;
  return db.scalar("SELECT COUNT(*) FROM ZQ_UserInfor WHERE DepartMentID = ? AND AccountState = '0'", {*dept})
      .toInt64();
}

long long passwordReminders(db::Connection& db, const std::optional<std::string>& department) {
  if (!department) return db.scalar("SELECT COUNT(*) FROM ZQ_LosePassword").toInt64();
  const auto dept = whole::read(*department, whole::kSigned);
  if (!dept) return 0;
  return db.scalar("SELECT COUNT(*) FROM ZQ_LosePassword p JOIN ZQ_UserInfor u ON u.UserName = p.UserName"
                   " WHERE u.DepartMentID = ?",
                   {*dept})
      .toInt64();
}

long long formApplications(PageContext& ctx, const Person& who) {
  db::Connection& db = ctx.db();
  // The process sets bound to a table, and at once the nodes of them all.
  std::vector<std::pair<long long, long long>> sets;  // set key, table number
  for (const auto& set : db.query("SELECT s.OAID, s.CurrentUsrID FROM OA_ApplyType t"
                                  " JOIN OA_CheckProSet s ON t.OAID = s.ApplyType ORDER BY s.OAID")) {
    const auto tableNo = whole::read(set["CurrentUsrID"], whole::kSigned);
    if (tableNo && *tableNo > 0) sets.emplace_back(set["OAID"].toInt64(), *tableNo);
  }
  if (sets.empty()) return 0;
  std::map<long long, std::vector<long long>> nodesOf;
  for (const auto& row : db.query("SELECT n.CheckProcessID, n.NodeNumber, n.AuthorDuty FROM OA_ApplyType t"
                                  " JOIN OA_CheckProSet s ON t.OAID = s.ApplyType"
                                  " JOIN OA_ProcessNode n ON n.CheckProcessID = s.OAID")) {
    if (const auto node = decidingNode(row, who)) nodesOf[row["CheckProcessID"].toInt64()].push_back(*node);
  }
  std::vector<Queue> queues;
  std::vector<long long> setOf;
  for (const auto& [set, tableNo] : sets) {
    const auto found = nodesOf.find(set);
    if (found == nodesOf.end()) continue;
    queues.push_back({db.driver().quoteIdent(db::userTableName(tableNo)), "UsrID", tableNo, found->second});
    setOf.push_back(set);
  }
  if (queues.empty()) return 0;

  // The waiting rows come from the kept counts, the account's decisions
  // from one statement over all queues. That statement also names each
  // queue's table, so a table that has gone fails it, and then each queue
  // is counted on its own so that only its form is lost. Inside a
  // transaction a failed statement would spoil it: no attempt.
  std::optional<std::vector<long long>> decided;
  if (!db.inTransaction()) {
    try {
      decided = countsOf(db, queues, [&](const Queue& q) {
        return std::make_pair("SELECT COUNT(*)" + decisionsSql(q) + " AND NOT EXISTS (SELECT 1 FROM " + q.table +
                                  " WHERE 1 = 0)",
                              decisionParams(q, who.account));
      });
    } catch (const db::DbError&) {
      decided.reset();
    }
  }
  long long count = 0;
  if (!decided) {
    for (std::size_t i = 0; i < queues.size(); ++i) {
      const std::string table = db::userTableName(queues[i].process);
      if (!db.tableExists(table)) {
        logOnce(ctx, "process set " + std::to_string(setOf[i]) + " names the missing table " + table);
        continue;
      }
      count += waitingAt(db, queues[i], who.account);
    }
    return count;
  }
  std::vector<long long> tables;
  for (const Queue& q : queues) tables.push_back(q.process);
  const auto stored = waiting::countsOf(db, tables);
  for (std::size_t i = 0; i < queues.size(); ++i) {
    long long waitingRows = 0;
    if (const auto found = stored.find(queues[i].process); found != stored.end())
      for (long long node : std::set<long long>(queues[i].nodes.begin(), queues[i].nodes.end()))
        if (const auto at = found->second.find(node); at != found->second.end()) waitingRows += at->second;
    count += notPassedOn(db, queues[i], who.account, waitingRows, (*decided)[i]);
  }
  return count;
}

long long fixedApplications(db::Connection& db, const Person& who, int process) {
  assert((process == kVehicleApplication || process == kMeetingRoomApplication) && "only the vehicle and meeting-room processes are fixed");
  const std::vector<long long> nodes = decidingNodes(db, process, who);
  if (nodes.empty()) return 0;
  return waitingAt(db, {process == kVehicleApplication ? "OA_Car_Apply" : "OA_MeetingRoom_Apply", "OAID", process, nodes}, who.account);
}

long long waitingForHandler(db::Connection& db, std::string_view account, Flow flow) {
  if (account.empty()) return 0;
  const auto q = record_flow::waitingFor(
      flow == Flow::Documents ? record_flow::kDocumentFlow : record_flow::kRequestFlow, account);
  return db.scalar("SELECT COUNT(*) FROM " + q.from + " WHERE " + q.where, q.params).toInt64();
}

long long approvedBorrows(db::Connection& db, std::string_view account) {
  // Only records whose material still exists, as the borrow lists show them.
  return db.scalar("SELECT COUNT(*) FROM Book_BorrowInfor b INNER JOIN Book_List l ON l.BOID = b.BookID"
                   " WHERE b.SUser = ? AND b.Stag = '3'",
                   {std::string(account)})
      .toInt64();
}

long long meetingsToAttend(PageContext& ctx, std::string_view account, const Date& now) {
  return countMeetingsToAttend(ctx.db(), account, now);
}

long long vehiclesToDispatch(db::Connection& db, const Date& now) {
  // The start's date key, the canonical text of the typed SDate: compared
  // as a date-time, never as the typed text. A row without a vehicle holds
  // 0 (NULL in rows written before CarID had its default).
  // The two kinds of row counted apart, each on the index alone.
  const Value from(midnight(now).iso());
  return db.scalar("SELECT (SELECT COUNT(*) FROM OA_Car_Apply WHERE WorkStag = " + std::to_string(kApproved) + " AND CarID = 0 AND SDateKey >= ?)"
                   " + (SELECT COUNT(*) FROM OA_Car_Apply WHERE WorkStag = " + std::to_string(kApproved) + " AND CarID IS NULL AND SDateKey >= ?)",
                   {from, from})
      .toInt64();
}

namespace {

constexpr std::string_view kLead = "&nbsp;&nbsp;<FONT color=#00ffff face='Wingdings 2'>8</FONT>&nbsp;";

enum class Click { None, Reload };
enum class CountStyle { Plain, Yellow };

std::string item(std::string_view link, Click click, std::string_view label, long long count, CountStyle style) {
  std::string s(kLead);
  s += "<a href='" + std::string(link) + "' target='detail'";
  if (click == Click::Reload) s += " onclick='window.location.reload();'";
  s += "><FONT color=00ffff  >" + std::string(label) + "</font>";
  if (style == CountStyle::Yellow)
    s += "<font color=yellow>" + std::to_string(count) + "</font></a>";
  else
    s += std::to_string(count) + "</a>";
  return s;
}

}  // namespace

std::string strip(PageContext& ctx, const Date& now) {
  db::Connection& db = ctx.db();
  const std::string account = ctx.session.get("UserName").toText();
  const std::string department = ctx.session.get("DepartMentID").toText();
  const std::string modules = ctx.sys.SystemModels.toText();
  auto module = [&](std::string_view code) { return modules.find(std::string(code) + "*") != std::string::npos; };
  auto right = [&](std::string_view code) { return haspower(ctx, std::string(code)); };
  std::string out;
  auto add = [&](long long count, std::string_view link, Click click, std::string_view label, CountStyle style) {
    if (count > 0) out += item(link, click, label, count, style);
  };
  // Positions are read from the account's row, not the session: a change of
  // position shows on the next poll.
  const Person who = person(db, account).value_or(Person{account, department, {}});

  const bool allDepts = right("CHKHRS03");
  const bool ownDept = !allDepts && right("CHKHRS04");
  if (allDepts || ownDept) {
    const std::optional<std::string> scope = allDepts ? std::nullopt : std::optional<std::string>(department);
    add(accountRequests(db, scope), "PeopleRegisterList.asp", Click::None, "账户申请：", CountStyle::Plain);
    add(passwordReminders(db, scope), "PeopLosePasswordlist.asp", Click::Reload, "密码提醒：", CountStyle::Plain);
  }
  if (module("CHKSSS08") && right("CHKAPP02"))
    add(formApplications(ctx, who), "OA_Checklist.asp?TableType=I", Click::Reload, "审批申请：", CountStyle::Yellow);
  if (module("CHKSSS11") && right("CHKCAR05"))
    add(fixedApplications(db, who, -1), "OA_ChecklistCar.asp?TableType=I", Click::Reload, "用车申请：",
        CountStyle::Yellow);
  if (module("CHKSSS12") && right("CHKHYS03"))
    add(fixedApplications(db, who, -2), "OA_ChecklistMeeting.asp?TableType=I", Click::Reload, "会议室申请：",
        CountStyle::Yellow);
  if (module("CHKSSS09") && right("CHKODC01"))
    add(waitingForHandler(db, account, Flow::Documents), "OD_AcceptList.asp", Click::None, "待办公文：",
        CountStyle::Yellow);
  if (module("CHKSSS07") && right("CHKQAA04"))
    add(waitingForHandler(db, account, Flow::Requests), "HelpDesk/QA_AcceptList.asp", Click::None,
        "客户服务请求：", CountStyle::Yellow);
  if (module("CHKSSS10") && right("CHKBOO02"))
    add(approvedBorrows(db, account), "book/Book_BorrowList.asp?Stag=3", Click::None, "批准的资料借阅申请：",
        CountStyle::Yellow);
  if (module("CHKSSS12"))
    add(meetingsToAttend(ctx, account, now), "meetingroom/OA_MeetingEnterList.asp", Click::None,
        "需要参加的会议：", CountStyle::Yellow);
  if (module("CHKSSS11") && right("CHKCAR03"))
    add(vehiclesToDispatch(db, now), "car/Car_DisPatch.asp?action=dosearch", Click::None, "需要调度的车辆：",
        CountStyle::Yellow);
  return out;
}

}  // namespace lumora::runtime::flows::pending
