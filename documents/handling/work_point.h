// The current work point of an official document and the flow's move from
// it, which the revision save and the drop share. Handlers are compared
// without letter case, as accounts are unique that way.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/db.h"
#include "platform/value/value.h"
#include "runtime/flows/flow_advance.h"

namespace lumora::documents {

struct WorkPoint {
  long long key = 0;    // OD_Sequence.ODID, the document's CurrentStag
  long long order = 0;  // OrderNumber
  std::vector<std::string> handlers;  // the non-empty parts of UserList
  bool anyOne = false;  // ContinueType "1": one handler finishing passes it
};

// The work point the document of this number stands at; none before the
// flow starts, after it ends, or when the point has been removed.
std::optional<WorkPoint> currentPoint(db::Connection& conn, const Value& number);

// Whether the account is one of the point's handlers.
bool isHandler(const WorkPoint& point, std::string_view account);

// The point's key as a form or link carries it; none when it is not a
// positive whole number.
std::optional<long long> postedPoint(const Value& v);

// The FlowStep that holds the document at the point for one decision.
runtime::flow::FlowStep stepAt(db::Connection& conn, const Value& number, long long point);

// Within the step: when every distinct active handler of the point has a
// finished record there (or one has, for a point passed by one), moves the
// document to the next point in OrderNumber, or to -1 after the last.
// Returns whether it moved.
bool advanceWhenPassed(db::Connection& conn, runtime::flow::FlowStep& step, const Value& number,
                       const WorkPoint& point);

}  // namespace lumora::documents
