// The rights test over positions and their code lists.
#include "runtime/access/rights.h"

#include <string>

#include "platform/value/vb.h"
#include "platform/value/whole.h"
#include "runtime/access/funlist.h"

namespace lumora::runtime::access {

// "sa" is answered before OADuty is looked at, so a Null position list does not stop that account.
// The items are tried from left to right up to the first that grants the code. A failing item
// answers false in haspowerdetail, so the items after it are still tried.
bool haspower(PageContext& ctx, const Value& code) {
  return guard(ctx, "haspower", [&] {
    const Value user = ctx.session.get("UserName");
    if (user.isText() && user.text() == "sa") return true;
    const Value duty = ctx.session.get("OADuty");
    // A Null position list is the failure of splitting Null, not "no rights".
    if (duty.isNull()) throw VbError(vberr::kInvalidNull, "Invalid use of Null");
    const std::string list = duty.toText();
    if (list.empty()) return false;
    for (const std::string& item : vb::split(list, ","))
      if (haspowerdetail(ctx, code, item)) return true;
    return false;
  });
}

bool haspowerdetail(PageContext& ctx, const Value& code, const Value& item) {
  return guard(ctx, "haspowerdetail", [&] {
    const std::string text = item.toText();
    // Without a "*" find gives npos, and the whole item is taken as the position id.
    const std::string positionId = text.substr(0, text.find('*'));
    if (positionId.empty()) return false;
    const long long id = Value(positionId).toInt32();  // not a number: type mismatch
    const std::optional<std::string> list = positionFunList(ctx, id);
    return list && funlist::contains(*list, code.toText());
  });
}

std::optional<std::string> positionFunList(PageContext& ctx, long long id) {
  // A stored nullopt counts as known too, so a missing position is not queried again. This lookup
  // also answers inside a transaction, so a list read earlier stays in use there until
  // forgetPositionRights clears it.
  if (const auto known = ctx.positionRights.find(id); known != ctx.positionRights.end())
    return known->second;
  const db::Recordset rs = ctx.db().query("SELECT FunList FROM ZQ_DutyPower WHERE ZQID = ?", {id});
  std::optional<std::string> list;
  if (!rs.eof() && !rs["FunList"].isNull()) list = rs["FunList"].toText();
  if (!ctx.db().inTransaction()) ctx.positionRights.emplace(id, list);
  return list;
}

std::string holdsRightSql(PageContext& ctx, std::string_view codeSql, const std::vector<Value>& codeParams,
                          std::vector<Value>& params) {
  const Value user = ctx.session.get("UserName");
  if (user.isText() && user.text() == "sa") return "1 = 1";
  std::vector<Value> positions;
  for (const std::string& item : vb::split(ctx.session.get("OADuty").toText(), ","))
    if (const auto id = whole::read(Value(item.substr(0, item.find('*'))), whole::kSigned32))
      positions.emplace_back(*id);
  // Returns before params is touched; the condition has no marks, and an IN list needs at least
  // one value.
  if (positions.empty()) return "1 = 0";
  // The ids go first because their marks stand before codeSql in the text. Two positions and the
  // code "?" give IN (?, ?) and then the code's mark.
  params.insert(params.end(), positions.begin(), positions.end());
  params.insert(params.end(), codeParams.begin(), codeParams.end());
  // A code stands in its list followed by "*", at the start or after a "*".
  std::string marks = "?";
  for (std::size_t i = 1; i < positions.size(); ++i) marks += ", ?";
  // The added stars let one search find whole codes: the list "A*B*" becomes "*A*B*" and is
  // searched for "*B*", so a code that is merely the tail of a longer one does not match.
  return "EXISTS (SELECT 1 FROM ZQ_DutyPower d WHERE d.ZQID IN (" + marks + ") AND " +
         ctx.db().holdsTextSql("'*' || d.FunList", "'*' || " + std::string(codeSql) + " || '*'") + ")";
}

void forgetPositionRights(PageContext& ctx) { ctx.positionRights.clear(); }

}  // namespace lumora::runtime::access
