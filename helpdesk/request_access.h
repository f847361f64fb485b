// Who may open a help-desk request, the one rule of every page that shows,
// streams or advances one request named by its number (the views, the
// display and processing frames, the history, the flow page, the request's
// files): a staff member who entered it, holds the right that lists every
// request, is listed at one of its work points or holds a processing
// record of it; a customer of the portal for the requests he entered.
#pragma once

#include <string_view>

#include "platform/db/db.h"
#include "platform/value/value.h"
#include "runtime/frame/page.h"
#include "runtime/frame/page_registry.h"

namespace lumora::helpdesk {

// "查看所有请求": its holders see and keep every request.
inline constexpr std::string_view kAllRequestsRight = "CHKQAA05";

// Whether the staff account may open the request of this number by the
// rule above; `allRequests` says the account holds kAllRequestsRight.
// Accounts are compared as the database compares them.
bool staffMayOpenRequest(db::Connection& db, const Value& number, std::string_view account, bool allRequests);

// Whether the session may open the request of this number: a signed-in
// staff session by staffMayOpenRequest, else a portal customer (the session
// key CurrentCustomer) for the requests whose Author he is. Nobody else, and
// no request that does not exist.
bool mayOpenRequest(runtime::PageContext& ctx, const Value& number);

// Whether the session is a portal customer's (no staff sign-in) and he
// entered the request of this number: the customer pages' rule.
bool customerOwnsRequest(runtime::PageContext& ctx, const Value& number);

// Whether the signed-in staff member may change a request entered by
// `author`: its author or a holder of kAllRequestsRight, the lists that
// offer the edit link. The flow's state is the caller's to test.
bool mayChangeRequest(runtime::PageContext& ctx, std::string_view author);

// The listings of the /file/ guard for the requests' own files ("S") and,
// with `records`, the files of their processing records ("A"): a help-desk
// row that names the file opens it to a session that may open its request.
// Rows of the official documents with the same owner keys are not these.
void registerRequestFiles(runtime::PageRegistry& pages, bool records);

// Whether the session is a signed-in staff session.
bool isStaffSession(runtime::PageContext& ctx);

}  // namespace lumora::helpdesk
