// Who may change the flow of a document, and which of its work points may
// still change in the flow's state. The flow page decides its links by
// these rules, and the work-point form, save and delete apply them again,
// so a link that is not offered cannot be followed by hand.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/db/db.h"
#include "platform/value/value.h"

namespace lumora::documents {

struct FlowEdit {
  std::string number;         // the document's ODNumber as stored
  bool editor = false;        // holds the flow-edit right
  long long currentOrder = 0; // OrderNumber of the current point; 0 before the start, after the end
                              // or when the current point has gone

  // A stored point of this order number may be edited or deleted: it lies
  // after the current point.
  bool mayChange(long long order) const { return editor && order > currentOrder; }
  // A new point may go after this order number (0: at the head): after the
  // current point or a later one.
  bool mayInsertAfter(long long after) const {
    return editor && (currentOrder == 0 || after >= currentOrder);
  }
};

// The flow-edit right: the author (exact account), or a handler of the
// first work point in OrderNumber order when that point allows handlers to
// maintain the flow (IsInsert "1").
bool holdsFlowEditRight(std::string_view author, const Value& firstIsInsert, std::string_view firstUserList,
                        std::string_view user);

// The document's flow as `user` may change it; nullopt when no document has
// this number. Inside a save's transaction, call lockFlow first.
std::optional<FlowEdit> flowEditOf(db::Connection& db, const Value& number, std::string_view user);

// Takes the document row's lock, so that a change of its work points and a
// move of its flow run one after the other. False when the document has gone.
bool lockFlow(db::Connection& db, const Value& number);

}  // namespace lumora::documents
