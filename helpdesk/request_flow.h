// The flow of a help-desk request on the runtime's record flow: the
// request tables, the template application and the flow start that the
// staff's flow page and the customers' own submission share, and the
// rights of the flow's pages.
#pragma once

#include <string_view>

#include "platform/db/db.h"
#include "platform/value/value.h"
#include "runtime/flows/record_flow.h"
#include "runtime/frame/page.h"

namespace lumora::helpdesk {

namespace record_flow = runtime::record_flow;

// The request tables, their handler rows and the rule that an ended flow
// takes no more changes.
inline constexpr const record_flow::FlowTables& kRequestFlow = record_flow::kRequestFlow;

// The right of the work-point pages; it also picks a department's handlers.
inline constexpr std::string_view kWorkPointRight = "CHKODC01";
// "解决客户请求": the staff the handler picker offers.
inline constexpr std::string_view kHandlerRight = "CHKQAA04";

// A flow reached its points past those that no active handler can take.
inline constexpr record_flow::IdlePoints kIdle = record_flow::IdlePoints::PassBy;

inline constexpr std::string_view kNoHandlerText = "该请求流程中没有可以办理的人员，不能启动流程。";

// Replaces the work points of the request of this number by the steps of
// the template `model` (points, handler rows), while its flow has not
// started. One transaction, or part of the caller's. False, with nothing
// changed, when the flow has started or no request has the number; a
// template without steps, or none of that key, leaves no points.
bool applyTemplate(db::Connection& db, const Value& number, long long model);

enum class FlowStart {
  Started,    // the request stands at its first point with an active handler
  Unchanged,  // it had started, has no points or does not exist: nothing changed
  NoHandler,  // no point has an active handler: refused with kNoHandlerText
};

// Starts the flow of the request: it moves from 0 to its first point that
// an active handler can take, and each distinct active handler of that
// point gets one receiving record (number, subject, handler). The move is
// tested and made by one statement, so of two starts at once one moves and
// adds records. One transaction, or part of the caller's.
FlowStart startFlow(db::Connection& db, const Value& number);

// Whether the signed-in staff member may apply a template and start the
// flow: the author, a holder of the maintenance right, or of the right that
// lists every request.
bool mayStartFlow(runtime::PageContext& ctx, const record_flow::FlowEdit& flow);

}  // namespace lumora::helpdesk
