// Who may change the flow of a document, and which of its work points may
// still change in the flow's state: the runtime's record flow on the
// document tables. The flow page decides its links by these rules, and the
// work-point form, save and delete apply them again, so a link that is not
// offered cannot be followed by hand.
#pragma once

#include "runtime/flows/record_flow.h"

namespace lumora::documents::routing {

using runtime::record_flow::FlowEdit;
using runtime::record_flow::holdsFlowEditRight;

inline std::optional<FlowEdit> flowEditOf(db::Connection& db, const Value& number, std::string_view user) {
  return runtime::record_flow::flowEditOf(db, runtime::record_flow::kDocumentFlow, number, user);
}

inline bool lockFlow(db::Connection& db, const Value& number) {
  return runtime::record_flow::lockFlow(db, runtime::record_flow::kDocumentFlow, number);
}

}  // namespace lumora::documents::routing
