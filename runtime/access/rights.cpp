// The rights test over positions and their code lists.
#include "runtime/access/rights.h"

#include <string>

#include "platform/value/vb.h"
#include "runtime/access/funlist.h"

namespace lumora::runtime::inline access {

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
    const std::string positionId = text.substr(0, text.find('*'));
    if (positionId.empty()) return false;
    const long long id = Value(positionId).toInt32();  // not a number: type mismatch
    const db::Recordset rs =
        ctx.db().query("SELECT FunList FROM ZQ_DutyPower WHERE ZQID = ?", {id});
    if (rs.eof() || rs["FunList"].isNull()) return false;
    return funlist::contains(rs["FunList"].toText(), code.toText());
  });
}

}  // namespace lumora::runtime::inline access
