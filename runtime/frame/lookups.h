// The name look-ups of the shared function library: the names that list and
// form pages show for the accounts and ids the database stores. Each reads
// its rows afresh through the page connection and runs under the standard
// error handler named after it: a failure is reported and the look-up
// answers "" (false for hasqianming). Results are as stored; the caller
// encodes them for where it writes them.
#pragma once

#include "runtime/frame/namespace.h"
#include "runtime/frame/page.h"

namespace lumora::runtime::frame {

// TureName of the account; "" when there is none, Null when it is Null.
Value showusername(PageContext& ctx, const Value& account);
// TureName of the customer account.
Value showcustomername(PageContext& ctx, const Value& account);
// DepartName of the department id.
Value showdepartmentname(PageContext& ctx, const Value& id);
// CatName of the document folder id.
Value showcatlogname(PageContext& ctx, const Value& id);
// Name of the work-plan id.
Value showprojectname(PageContext& ctx, const Value& id);
// ReqTypeName of the request-type id.
Value showreqtypename(PageContext& ctx, const Value& id);
// DepartName of the account's department; "" when the account has no row,
// no department (Null) or one that has gone.
Value showuserdepartmentname(PageContext& ctx, const Value& account);
// The DutyNames of a position list ("12*3,14*3") joined by "、"; positions
// without a row add nothing. A failure keeps the names gathered before it.
Value showduty(PageContext& ctx, const Value& list);
// The account's face picture file: faceImg + ".gif", "1.gif" by default.
Value showuserimg(PageContext& ctx, const Value& account);
// Whether the account has a stored signature.
bool hasqianming(PageContext& ctx, const Value& account);
// Part `field` of the account's item in the mail's recipient list
// ("clerk1-0-0-0": 0 the account, 1 to 3 the status fields).
Value getemailstatus(PageContext& ctx, const Value& mailId, const Value& account, const Value& field);

}  // namespace lumora::runtime::frame
