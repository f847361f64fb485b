// The approvers' lists. Built from set-based reads: the user's passed-on
// decisions, the nodes of the processes, the keys of the rows waiting at the
// user's nodes, and the applicants and dates of the page shown.
#include "approval/approve/approval_list.h"

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "approval/approve/application.h"
#include "platform/value/vb.h"
#include "runtime/text/html.h"
#include "runtime/output/list_footer.h"
#include "runtime/access/rights.h"
#include "runtime/output/search_bar.h"
#include "runtime/frame/startup.h"
#include "runtime/flows/application_states.h"
#include "platform/value/whole.h"

namespace lumora::approval::approve {
namespace {

// Collects the applications the signed-in user may decide and prints one page of them.
// writeApprovalList drives the steps: sourcesOf names the tables, pendingForUser gathers keys,
// takeOver applies a posted order, detailsOf and applicantsOf read the rest for the shown rows,
// and writeRow prints them. An Entry points at its Source by index, so the sources vector must
// keep its order while entries exist. pendingForUser must run before detailsOf, because it fills
// the app member that detailsOf dereferences. The whole list leaves in the hidden ValueList field
// and is read back from the next post.
struct Entry {
  long long table = 0, key = 0;
  std::size_t source = 0;  // into the list's sources: the type name and the table
};
using EntryKey = std::pair<long long, long long>;

// One table to search, paired with the process whose nodes decide who approves its rows. A fixed
// list uses the same number for both; a form takes its table from CurrentUsrID and its process
// from OAID.
struct Source {
  long long table, process;
  std::string typeName;
  std::optional<ApplicationTable> app;  // set once the list has read the table
};

// The tables the list visits: its fixed table, or the form of every
// process set whose application type exists.
std::vector<Source> sourcesOf(db::Connection& db, const ListKind& kind) {
  // The type name stays empty here because writeRow has its own words for tables -1 and -2.
  if (kind.table != 0) return {{kind.table, kind.table, "", std::nullopt}};
  std::vector<Source> out;
  // The order by OAID is also the order of the final list, since pendingForUser walks the sources
  // one after another.
  for (const db::Row& r : db.query("SELECT s.OAID, s.CurrentUsrID, t.TypeName FROM OA_CheckProSet s"
                                   " JOIN OA_ApplyType t ON t.OAID = s.ApplyType"
                                   " WHERE s.CurrentUsrID <> 0 ORDER BY s.OAID"))
    out.push_back({r["CurrentUsrID"].toInt64(), r["OAID"].toInt64(), r["TypeName"].toText(), std::nullopt});
  return out;
}

// Every application the user may decide now, in list order. Only the rows
// at the user's own nodes are read, and only their keys: the list carries
// them all, but shows one page.
std::vector<Entry> pendingForUser(runtime::PageContext& ctx, std::vector<Source>& sources) {
  auto& db = ctx.db();
  const std::string user = ctx.session["UserName"].toText();
  std::vector<Entry> out;
  // Without this return the node query below would be built with an empty IN list.
  if (sources.empty()) return out;
  const Value duty = db.scalar("SELECT Duty FROM ZQ_UserInfor WHERE UserName = ?", {user});
  // The node number is part of the key, so a decision hides an application only while it stands at
  // that node. With {12, 40, 3} stored, row 40 of table 12 is skipped at WorkStag 3 but listed
  // again at WorkStag 4, if the user decides there too.
  std::set<std::tuple<long long, long long, long long>> passed;
  for (const db::Row& r : db.query("SELECT CurrentUsrID, UsrID, CurrentStag FROM OA_CheckProcess"
                                   " WHERE Checker = ? AND ContinueNext = ?",
                                   {user, "1"}))
    passed.insert({r["CurrentUsrID"].toInt64(), r["UsrID"].toInt64(), r["CurrentStag"].toInt64()});
  std::vector<Value> processes;
  for (const Source& s : sources) processes.emplace_back(s.process);
  std::map<long long, std::set<long long>> mine;  // process -> the nodes where the user decides
  for (const db::Row& r : db.query("SELECT CheckProcessID, NodeNumber, AuthorDuty FROM OA_ProcessNode"
                                   " WHERE CheckProcessID IN (" + db::placeholders(processes.size()) + ")",
                                   processes))
    if (holdsNodePosition(duty.toText(), r["AuthorDuty"].toText()))
      mine[r["CheckProcessID"].toInt64()].insert(r["NodeNumber"].toInt64());
  for (std::size_t i = 0; i < sources.size(); ++i) {
    Source& s = sources[i];
    // Before approval and after its end an application waits for no one.
    std::vector<Value> nodes;
    // For a process without a node of this user, operator[] yields an empty set, and the source is
    // skipped just below.
    for (long long n : mine[s.process])
      if (runtime::isNodeState(n)) nodes.emplace_back(n);
    if (nodes.empty()) continue;
    // Sources skipped above keep app unset. That does no harm, because an Entry is added only
    // after app is set, and detailsOf visits only sources that entries name.
    s.app = applicationTable(db, Value(s.table));
    if (!s.app || !db.tableExists(s.app->table)) continue;
    const std::string key = s.app->keyColumn;
    // The key column is read under the alias k, since its name differs by table. Within one source
    // the highest keys come first.
    for (const db::Row& r : db.query("SELECT " + key + " AS k, WorkStag FROM " + db.driver().quoteIdent(s.app->table) +
                                         " WHERE WorkStag IN (" + db::placeholders(nodes.size()) + ") ORDER BY " + key +
                                         " DESC",
                                     nodes)) {
      const long long k = r["k"].toInt64();
      if (passed.count({s.table, k, r["WorkStag"].toInt64()})) continue;
      out.push_back({s.table, k, i});
    }
  }
  return out;
}

// A posted list, its entries kept in their order while they still wait
// for the user; the others are dropped.
std::vector<Entry> takeOver(const std::string& posted, const std::vector<Entry>& pending) {
  // The pointers lead into pending, which must stay unchanged during this call; the result holds
  // copies.
  std::map<EntryKey, const Entry*> byKey;
  for (const Entry& e : pending) byKey[{e.table, e.key}] = &e;
  std::vector<Entry> out;
  std::set<EntryKey> taken;
  // Reads the format listText writes: "12*38#12*40" gives the pairs (12, 38) and (12, 40). An item
  // without exactly two parts, or with a part that is no number, is skipped without an error.
  for (const std::string& item : vb::split(posted, "#")) {
    const std::vector<std::string> parts = vb::split(item, "*");
    if (parts.size() != 2) continue;
    const std::optional<long long> t = whole::read(Value(parts[0]), whole::kKindKey), k = whole::read(Value(parts[1]), whole::kKindKey);
    if (!t || !k) continue;
    const auto found = byKey.find({*t, *k});
    // The posted text can only choose and order entries of pending. If pending holds (12, 40) and
    // (12, 38), a posted "12*38#12*99#12*40#12*38" yields 38, then 40: 99 is not pending, and the
    // second 38 is already taken.
    if (found == byKey.end() || !taken.insert(found->first).second) continue;
    out.push_back(*found->second);
  }
  return out;
}

struct Person {
  std::string name, department;
};

// The applicant and the date of each shown row, one statement a table.
std::map<EntryKey, std::pair<std::string, Value>> detailsOf(db::Connection& db, const std::vector<Source>& sources,
                                                             const std::vector<const Entry*>& rows) {
  // Grouped by source index rather than table number, because the key column and table name are
  // held by the source. A group exists only once it has a key, so the IN list is not empty.
  std::map<std::size_t, std::vector<Value>> keys;
  for (const Entry* e : rows) keys[e->source].emplace_back(e->key);
  std::map<EntryKey, std::pair<std::string, Value>> out;
  for (const auto& [i, ks] : keys) {
    const Source& s = sources[i];
    for (const db::Row& r : db.query("SELECT " + s.app->keyColumn + " AS k, UserName, ApplyDate FROM " +
                                         db.driver().quoteIdent(s.app->table) + " WHERE " + s.app->keyColumn +
                                         " IN (" + db::placeholders(ks.size()) + ")",
                                     ks))
      out[{s.table, r["k"].toInt64()}] = {r["UserName"].toText(), r["ApplyDate"]};
  }
  return out;
}

// Looks up names and departments in one query. An account may appear several times in the input;
// the map keeps one Person for it. The left join keeps users whose department row is missing, and
// accounts not found are simply absent from the result.
std::map<std::string, Person> applicantsOf(db::Connection& db, const std::vector<std::string>& applicants) {
  std::map<std::string, Person> out;
  if (applicants.empty()) return out;
  std::vector<Value> accounts(applicants.begin(), applicants.end());
  for (const db::Row& r : db.query("SELECT u.UserName, u.TureName, d.DepartName FROM ZQ_UserInfor u"
                                   " LEFT JOIN ZQ_Department d ON d.DepartMentID = u.DepartMentID"
                                   " WHERE u.UserName IN (" + db::placeholders(accounts.size()) + ")",
                                   accounts))
    out[r["UserName"].toText()] = {r["TureName"].toText(), r["DepartName"].toText()};
  return out;
}

// Gives the TableType parameter of both links in a row; every form table shares "A".
std::string kindText(long long t) { return t == -1 ? "CAR" : t == -2 ? "MeetingRoom" : "A"; }

// Prints one row of six cells, matching the header row and the column count passed to
// writeBlankRows. The view link opens a new window, while the check link replaces the current
// page.
void writeRow(runtime::PageContext& ctx, const Entry& e, std::string_view typeName, const std::string& applicant,
              const Value& applyDate, const Person& p) {
  const std::string t = std::to_string(e.table), k = std::to_string(e.key);
  const std::string type = e.table == -1 ? "用车申请" : e.table == -2 ? "会议室申请" : html::text(typeName);
  const std::string features = e.table < 0
                                   ? "resizable=yes,top=110,left=180, width=350, height=380, scrollbars=yes, toolbar=no"
                                   : "resizable=yes,top=0,left=0, width=500, height=545, scrollbars=yes, toolbar=no";
  // Both addresses consist of fixed words and whole numbers, so they can stand inside the quoted
  // script of onclick without escaping. Table 12, key 40 gives "id=40&CurrentUsrID=12&TableType=A"
  // here, and the check link names the same key UsrID.
  const std::string view = "Usr_InfoDetail.asp?id=" + k + "&CurrentUsrID=" + t + "&TableType=" + kindText(e.table);
  const std::string check = "OA_CheckMain.asp?CurrentUsrID=" + t + "&UsrID=" + k + "&TableType=" + kindText(e.table);
  ctx.response.write(
      "<tr height=\"23\" bgcolor=\"#ffffff\" onmouseover=\"this.bgColor='#F8F8F8'\" onmouseout=\"this.bgColor='#ffffff'\">"
      "<td>" + type + "</td>"
      "<td><a href=\"PeopleInforDis.asp?UserName=" + url::param(applicant) + "\">" + html::text(p.name) + "</a></td>"
      "<td>" + html::text(p.department) + "</td>"
      "<td align=\"center\">" + html::text(applyDate) + "</td>"
      "<td align=\"center\"><a style=\"color:blue; text-decoration:none; cursor:pointer\" onclick=\"window.open('" +
      view + "', '', '" + features + "')\"><img src=\"images/Apply_Info.gif\" border=\"0\"></a></td>"
      "<td align=\"center\"><a href=\"javascript:void(0)\" onclick=\"location.href='" + check +
      "'\"><img src=\"images/ApplyEdit.gif\" border=\"0\"></a></td></tr>\n");
}

// Writes the text takeOver reads, so the two separators must change in both places together. An
// empty list gives an empty string.
std::string listText(const std::vector<Entry>& entries) {
  std::string out;
  for (const Entry& e : entries)
    out += (out.empty() ? "" : "#") + std::to_string(e.table) + "*" + std::to_string(e.key);
  return out;
}

}  // namespace

void writeApprovalList(runtime::PageContext& ctx, const ListKind& kind) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  runtime::PQmyconfigI_init(ctx, "PQmyconfig2I_init");
  auto& out = ctx.response;
  out.write("<script language=\"JavaScript\" src=\"PQQUELLIN.js\"></script>\n");
  // The right is checked before the list is read; without it the page ends here, with only the
  // script tag written.
  if (!runtime::haspower(ctx, std::string(kind.right))) runtime::endPage();
  out.write("<html>\n<head>\n<title></title>\n"
            "<link rel=\"stylesheet\" href=\"style.css\" type=\"text/css\">\n"
            "<link rel=\"stylesheet\" href=\"table.css\" type=\"text/css\">\n"
            "<script language=\"JavaScript\" src=\"type.js\"></script>\n"
            "<script language=\"JavaScript\" src=\"PQQUELLIN.js\"></script>\n"
            "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n</head>\n"
            "<body bgcolor=\"#FFFFFF\" leftmargin=\"0\" topmargin=\"0\" marginwidth=\"0\" marginheight=\"0\">\n"
            "<form name=\"info\" method=\"POST\">\n");
  out.setExpires(-1);

  // Not const, because pendingForUser fills in the app of each source it reads.
  std::vector<Source> sources = sourcesOf(ctx.db(), kind);
  const std::vector<Entry> pending = pendingForUser(ctx, sources);
  const std::string posted = ctx.request.form()["ValueList"].toText();
  // A posted list is only narrowed: applications that began to wait after it was built do not
  // appear in it. If every entry has dropped out, the field goes out empty, and the next post
  // starts again from the full pending list.
  const std::vector<Entry> list = posted.empty() ? pending : takeOver(posted, pending);
  const long long perPage = runtime::search::rowsPerPage(ctx);
  // Paging counts the entries left after takeOver, so the total shrinks as decisions are made.
  const runtime::search::Paging page =
      runtime::search::Paging::of(ctx.request["start"], static_cast<long long>(list.size()), perPage);

  out.write("<table width=\"100%\" border=\"1\" cellspacing=\"0\" class=\"ISSUETBL\" align=\"center\""
            " style=\"font-family:宋体; font-size:9pt; color:#000099\">\n"
            "<tr><td bgcolor=\"#336699\" height=\"23\"><font color=\"#FFFFFF\"><img src=\"images/arrow1.gif\">" +
            std::string(kind.title) + "</font></td></tr>\n</table>\n");
  out.write("<table width=\"100%\" border=\"1\" bgcolor=\"#FFFFFF\" bordercolorlight=\"#C0C0C0\""
            " bordercolordark=\"#ffffff\" cellspacing=\"0\">\n");
  out.write("<tr " + std::string(kind.headerRow) +
            "><td align=\"left\"><b><font color=\"#ff6000\">申请类别</font></b></td>"
            "<td align=\"left\" width=\"100\"><b><font color=\"#ff6000\">申请人</font></b></td>"
            "<td align=\"left\" width=\"100\"><b><font color=\"#ff6000\">所在部门</font></b></td>"
            "<td align=\"center\" width=\"150\"><b><font color=\"#ff6000\">申请日期</font></b></td>"
            "<td align=\"center\" width=\"50\"><b><font color=\"#ff6000\">查看</font></b></td>"
            "<td align=\"center\" width=\"50\"><b><font color=\"#ff6000\">审核</font></b></td></tr>\n");
  std::vector<const Entry*> shown;
  // The second bound cuts the last page short: with 23 entries, 10 per page and offset 20, i runs
  // from 20 to 22. The pointers lead into list, which does not change afterwards.
  for (long long i = page.offset(); i < page.offset() + page.rowsPerPage && i < static_cast<long long>(list.size()); ++i)
    shown.push_back(&list[static_cast<std::size_t>(i)]);
  const auto details = detailsOf(ctx.db(), sources, shown);
  std::vector<std::string> applicants;
  for (const auto& [key, d] : details) applicants.push_back(d.first);
  const std::map<std::string, Person> people = applicantsOf(ctx.db(), applicants);
  for (const Entry* e : shown) {
    // A row deleted since its key was read has no details. It is still printed, with its type and
    // links but a blank applicant, department and date.
    const auto d = details.find({e->table, e->key});
    const std::string applicant = d == details.end() ? "" : d->second.first;
    const Value applyDate = d == details.end() ? Value() : d->second.second;
    const auto p = people.find(applicant);
    writeRow(ctx, *e, sources[e->source].typeName, applicant, applyDate, p == people.end() ? Person{} : p->second);
  }
  runtime::writeBlankRows(ctx, static_cast<long long>(shown.size()), page.rowsPerPage, 6);
  out.write("</table>\n");
  // Carries every entry, not just the shown ones, so that another page keeps the same order. It
  // has to be written before the form is closed to be posted with it.
  runtime::writeListFooter(ctx, page,
                           "<input type=\"hidden\" name=\"ValueList\" value=\"" + html::attr(listText(list)) + "\">");
  out.write("</form>\n</body>\n</html>\n");
}

}  // namespace lumora::approval::approve
