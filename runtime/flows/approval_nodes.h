// The approval-node helpers of the pages that list or count the
// applications waiting for a user: whether the user decides at a node,
// whether the user has already passed an application on, and the name of a
// process's application type. A table key is a Usr_Table id, -1 (vehicles)
// or -2 (meeting rooms). The helpers act for an account: the session's
// UserName, or the one a host names (the notifier's counter page acts for
// the account it serves). Each runs under the standard error handler named
// after it and answers false or "" after a failure.
#pragma once

#include "runtime/flows/namespace.h"
#include "runtime/frame/page.h"

namespace lumora::runtime::flows {

// The process key of a table: -1 and -2 themselves, else the OAID of the
// OA_CheckProSet row bound to the table, 0 when there is none.
Value getoaid(PageContext& ctx, const Value& table);
// The account's positions as "*12*14*" ("*" alone for none), read afresh
// from its ZQ_UserInfor row; no row or a Null Duty is a failure ("").
Value dutylist(PageContext& ctx, const Value& account);

// May the account decide at node `node` of the table's process?
bool localhaspower(PageContext& ctx, const Value& table, const Value& node);
bool localhaspower(PageContext& ctx, const Value& table, const Value& node, const Value& account);
// Has the account decided the application `row` at the node and passed it on?
bool myhaschecked(PageContext& ctx, const Value& table, const Value& row, const Value& node);
bool myhaschecked(PageContext& ctx, const Value& table, const Value& row, const Value& node,
                  const Value& account);
// TypeName of the application type of the table's process set; "" when
// there is none (always for -1 and -2).
Value gettypename(PageContext& ctx, const Value& table);

}  // namespace lumora::runtime::flows
