// The current work point of an official document and the flow's move from
// it, which the revision save and the drop share: the runtime's record flow
// on the document tables.
#pragma once

#include "runtime/flows/record_flow.h"

namespace lumora::documents::handling {

using runtime::record_flow::isHandler;
using runtime::record_flow::postedPoint;
using runtime::record_flow::WorkPoint;

inline std::optional<WorkPoint> currentPoint(db::Connection& conn, const Value& number) {
  return runtime::record_flow::currentPoint(conn, runtime::record_flow::kDocumentFlow, number);
}

inline runtime::flow::FlowStep stepAt(db::Connection& conn, const Value& number, long long point) {
  return runtime::record_flow::stepAt(conn, runtime::record_flow::kDocumentFlow, number, point);
}

inline bool advanceWhenPassed(db::Connection& conn, runtime::flow::FlowStep& step, const Value& number,
                              const WorkPoint& point) {
  return runtime::record_flow::advanceWhenPassed(conn, runtime::record_flow::kDocumentFlow, step, number, point);
}

}  // namespace lumora::documents::handling
