// The approval-node helpers; every value is bound, keys as numbers.
#include "runtime/flows/approval_nodes.h"

#include <string>

#include "platform/value/vb.h"
#include "runtime/frame/tree_walk.h"
#include "runtime/flows/application_kinds.h"

namespace lumora::runtime::flows {
namespace {

Value sessionUser(PageContext& ctx) { return ctx.session.get("UserName"); }

}  // namespace

Value getoaid(PageContext& ctx, const Value& table) {
  return guard(ctx, "getoaid", [&]() -> Value {
    // The two kinds without a process set are recognised by their text and handed back as they
    // came, before any query.
    const std::string key = table.toText();
    if (key == std::to_string(kVehicleApplication) || key == std::to_string(kMeetingRoomApplication)) return table;
    const db::Recordset rs = ctx.db().query(
        "SELECT OAID FROM OA_CheckProSet WHERE CurrentUsrID = ?", {wholeNumber(table)});
    if (rs.eof()) return 0;
    return rs["OAID"];
  });
}

// Keeps the part of each item before its first star: a Duty of "12*3,14*5" gives "*12*14*". The
// departments are lost, so callers compare by position key alone.
Value dutylist(PageContext& ctx, const Value& account) {
  return guard(ctx, "dutylist", [&]() -> Value {
    const db::Recordset rs =
        ctx.db().query("SELECT Duty FROM ZQ_UserInfor WHERE UserName = ?", {account.toText()});
    // Thrown inside the guard, so a missing account ends as this helper's failure and not as an
    // empty list of positions.
    if (rs.eof()) throw VbError(db::kNoCurrentRecord, "Either BOF or EOF is True, or the current record has been deleted.");
    std::string list = "*";
    for (const std::string& item : vb::split(rs["Duty"].cstr(), ","))
      list += item.substr(0, item.find('*')) + "*";
    return list;
  });
}

bool localhaspower(PageContext& ctx, const Value& table, const Value& node) {
  return localhaspower(ctx, table, node, sessionUser(ctx));
}

bool localhaspower(PageContext& ctx, const Value& table, const Value& node, const Value& account) {
  return guard(ctx, "localhaspower", [&] {
    // The nodes are stored under the process key, not under the table's, so the table is
    // translated first.
    const Value processKey = getoaid(ctx, table);
    const db::Recordset rs = ctx.db().query(
        "SELECT AuthorDuty FROM OA_ProcessNode WHERE CheckProcessID = ? AND NodeNumber = ?",
        {wholeNumber(processKey), wholeNumber(node)});
    if (rs.eof()) return false;
    std::string deciders = rs["AuthorDuty"].cstr();
    // One star is taken off each end so that the split yields no empty position there: "*12*14*"
    // becomes "12*14", then "12" and "14".
    if (!deciders.empty() && deciders.front() == '*') deciders.erase(0, 1);
    if (!deciders.empty() && deciders.back() == '*') deciders.pop_back();
    // The account row is read again for every position tested, as the
    // account may change positions while a list is written.
    for (const std::string& position : vb::split(deciders, "*")) {
      // The stars around the position make the match whole: "*2*" is not found in "*12*14*". After
      // a failure dutylist answers "", in which nothing matches.
      if (dutylist(ctx, account).toText().find("*" + position + "*") != std::string::npos) return true;
    }
    return false;
  });
}

bool myhaschecked(PageContext& ctx, const Value& table, const Value& row, const Value& node) {
  return myhaschecked(ctx, table, row, node, sessionUser(ctx));
}

// Unlike localhaspower this looks the table up by its own key, without getoaid. Only the first
// matching row is read.
bool myhaschecked(PageContext& ctx, const Value& table, const Value& row, const Value& node,
                  const Value& account) {
  return guard(ctx, "myhaschecked", [&] {
    const db::Recordset rs = ctx.db().query(
        "SELECT ContinueNext FROM OA_CheckProcess"
        " WHERE CurrentUsrID = ? AND UsrID = ? AND CurrentStag = ? AND Checker = ?",
        {wholeNumber(table), wholeNumber(row), wholeNumber(node), account.toText()});
    // A decision not yet recorded and one whose ContinueNext is Null both count as not passed on.
    if (rs.eof() || rs["ContinueNext"].isNull()) return false;
    return rs["ContinueNext"].toDouble() == 1;  // the stored text "1" counts
  });
}

// Goes from the table's process set to its type and from there to the name; a missing row at
// either step gives the empty text.
Value gettypename(PageContext& ctx, const Value& table) {
  return guard(ctx, "gettypename", [&]() -> Value {
    const db::Recordset set = ctx.db().query(
        "SELECT ApplyType FROM OA_CheckProSet WHERE CurrentUsrID = ?", {wholeNumber(table)});
    if (set.eof()) return std::string();
    const db::Recordset type = ctx.db().query(
        "SELECT TypeName FROM OA_ApplyType WHERE OAID = ?", {wholeNumber(set["ApplyType"])});
    if (type.eof()) return std::string();
    return type["TypeName"];
  });
}

}  // namespace lumora::runtime::flows
