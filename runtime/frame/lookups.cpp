// The name look-ups: one query per call, bound parameters throughout.
#include "runtime/frame/lookups.h"

#include <string>
#include <vector>

#include "platform/value/vb.h"
#include "runtime/text/status_list.h"
#include "runtime/frame/tree_walk.h"

namespace lumora::runtime::frame {
namespace {

// The first row's column, as stored; "" when no row matches.
Value firstColumn(PageContext& ctx, std::string_view sql, const Value& param, std::string_view column) {
  const db::Recordset rs = ctx.db().query(sql, {param});
  // No row gives "" as text, while a Null stored in a matching row is passed on as Null, so
  // callers can tell the two apart.
  if (rs.eof()) return std::string();
  return rs[column];
}

// Binds the account as text whatever type the caller's Value holds, for the comparison with the
// UserName columns.
Value accountText(const Value& account) { return account.toText(); }

}  // namespace

Value showusername(PageContext& ctx, const Value& account) {
  return guard(ctx, "showusername", [&] {
    return firstColumn(ctx, "SELECT TureName FROM ZQ_UserInfor WHERE UserName = ?",
                       accountText(account), "TureName");
  });
}

Value showcustomername(PageContext& ctx, const Value& account) {
  return guard(ctx, "showcustomername", [&] {
    return firstColumn(ctx, "SELECT TureName FROM ZQ_Customer WHERE UserName = ?",
                       accountText(account), "TureName");
  });
}

Value showdepartmentname(PageContext& ctx, const Value& id) {
  // wholeNumber runs inside the guard, as in the other look-ups by id, so an id it rejects is
  // reported under this function's name instead of ending the caller.
  return guard(ctx, "showdepartmentname", [&] {
    return firstColumn(ctx, "SELECT DepartName FROM ZQ_Department WHERE DepartMentID = ?",
                       wholeNumber(id), "DepartName");
  });
}

Value showcatlogname(PageContext& ctx, const Value& id) {
  return guard(ctx, "showcatlogname", [&] {
    return firstColumn(ctx, "SELECT CatName FROM ZQ_Catalog WHERE ZQID = ?", wholeNumber(id), "CatName");
  });
}

Value showprojectname(PageContext& ctx, const Value& id) {
  return guard(ctx, "showprojectname", [&] {
    return firstColumn(ctx, "SELECT Name FROM OA_Work_Plan WHERE ZQID = ?", wholeNumber(id), "Name");
  });
}

Value showreqtypename(PageContext& ctx, const Value& id) {
  return guard(ctx, "showreqtypename", [&] {
    return firstColumn(ctx, "SELECT ReqTypeName FROM ZQ_ReqType WHERE ReqTypeID = ?",
                       wholeNumber(id), "ReqTypeName");
  });
}

// Takes two queries: the account's department id first, then that department's name.
Value showuserdepartmentname(PageContext& ctx, const Value& account) {
  return guard(ctx, "showuserdepartmentname", [&]() -> Value {
    const db::Recordset user = ctx.db().query(
        "SELECT DepartMentID FROM ZQ_UserInfor WHERE UserName = ?", {accountText(account)});
    // An account outside every department (sa, in every installation) has
    // none to show, which is no failure.
    if (user.eof() || user["DepartMentID"].isNull()) return std::string();
    // Reached only with an id that is not Null. If the department's row has gone, firstColumn
    // answers "".
    return firstColumn(ctx, "SELECT DepartName FROM ZQ_Department WHERE DepartMentID = ?",
                       wholeNumber(user["DepartMentID"]), "DepartName");
  });
}

Value showduty(PageContext& ctx, const Value& list) {
  // Kept outside the guarded function because the guard returns nothing of what a failing call had
  // built; this way the names read so far survive.
  std::string names;
  guard(ctx, "showduty", [&] {
    for (const std::string& item : vb::split(list.cstr(), ",")) {
      // Keeps what stands before the "*": "12*3" gives "12". Without a "*", find answers npos and
      // substr takes the whole item.
      const Value positionId = item.substr(0, item.find('*'));
      // One query for each item keeps the names in the list's order, and a position listed twice
      // is named twice.
      const db::Recordset rs = ctx.db().query(
          "SELECT DutyName FROM ZQ_DutyPower WHERE ZQID = ?", {wholeNumber(positionId)});
      if (rs.eof()) continue;
      // Tests the gathered text, not the item's place in the list, so a first position without a
      // row leaves no leading separator.
      if (!names.empty()) names += "、";
      names += rs["DutyName"].toText();
    }
  });
  return names;
}

Value showuserimg(PageContext& ctx, const Value& account) {
  return guard(ctx, "showuserimg", [&]() -> Value {
    const Value face = firstColumn(ctx, "SELECT faceImg FROM ZQ_UserInfor WHERE UserName = ?",
                                   accountText(account), "faceImg");
    // An account without a row arrives here as "" and takes the default picture just as one with a
    // blank faceImg does; a stored 7 gives "7.gif". After a failure the guard's empty Value is
    // returned instead, without a file name.
    return (face.isBlank() ? std::string("1") : face.toText()) + ".gif";
  });
}

// Only the existence of a row counts, its content is not read. A failed query also answers false,
// and only the report on the page and in the log tells it apart.
bool hasqianming(PageContext& ctx, const Value& account) {
  return guard(ctx, "hasqianming", [&] {
    return !ctx.db()
                .query("SELECT UserName FROM HR_QianMing WHERE UserName = ?", {accountText(account)})
                .eof();
  });
}

// Goes from the mail to its recipient list, from there to the account's item and then to one part
// of it: field 0 of "clerk1-0-0-0" is "clerk1". A missing mail and an account without an item both
// give "".
Value getemailstatus(PageContext& ctx, const Value& mailId, const Value& account, const Value& field) {
  return guard(ctx, "getemailstatus", [&]() -> Value {
    const db::Recordset rs =
        ctx.db().query("SELECT EmailTo FROM ZQ_Email WHERE ZQID = ?", {wholeNumber(mailId)});
    if (rs.eof()) return std::string();
    const std::string to = rs["EmailTo"].cstr();
    const std::string who = account.toText();
    const auto item = statusItem(to, who, EmptyItem::Fails);
    if (!item) return std::string();
    // The field number is converted only here, so an unusable one is reported just when the mail
    // and the account's item were both found.
    return statusPart(*item, wholeNumber(field));
  });
}

}  // namespace lumora::runtime::frame
