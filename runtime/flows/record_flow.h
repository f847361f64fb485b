// The flow of one record from work point to work point (an official
// document, a help-desk request): its current point and the handler test,
// the move from a passed point by the one advance rule, who may change the
// flow and which of its points may still change, and the handler list a
// work-point form's selection stores. The module's tables are parameters.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/db.h"
#include "platform/value/value.h"
#include "runtime/flows/flow_advance.h"
#include "runtime/flows/namespace.h"

namespace lumora::runtime::flows::record_flow {

// A module's flow tables; fixed names, never request text.
struct FlowTables {
  std::string_view records;  // the records, with the number column and CurrentStag
  std::string_view number;   // the number that names a record and its points and handlers' records
  std::string_view points;   // the work points: WorkStag, UserList, IsInsert, ContinueType, OrderNumber
  std::string_view key;      // the key column of records, points and handlers' records
  std::string_view accepts;  // the handlers' records: Acceptor, CurrentStag, ContinueNext
  bool endCloses = false;    // an ended flow (CurrentStag -1) takes no more changes
  // The handler rows of the points (PointID, Account), kept beside UserList
  // by every writer of a point, so that the waiting records of an account
  // are found by an index; "" when the module keeps none.
  std::string_view handlers = "";
};
inline constexpr FlowTables kDocumentFlow{"OD_Manage", "ODNumber", "OD_Sequence", "ODID", "OD_Accept", false};
inline constexpr FlowTables kRequestFlow{"QA_Manage", "QANumber", "QA_Sequence", "QAID", "QA_Accept", true,
                                         "QA_PointHandler"};

struct WorkPoint {
  long long key = 0;    // the point's key, the record's CurrentStag
  long long order = 0;  // OrderNumber
  std::vector<std::string> handlers;  // the non-empty parts of UserList
  bool anyOne = false;  // ContinueType "1": one handler finishing passes it
};

// The work point the record of this number stands at; none before the
// flow starts, after it ends, or when the point has been removed.
std::optional<WorkPoint> currentPoint(db::Connection& conn, const FlowTables& t, const Value& number);

// Whether the account is one of the point's handlers (accounts compared as
// the database compares them).
bool isHandler(const WorkPoint& point, std::string_view account);

// The point's key as a form or link carries it; none when it is not a
// positive whole number.
std::optional<long long> postedPoint(const Value& v);

// The FlowStep that holds the record at the point for one decision.
flow::FlowStep stepAt(db::Connection& conn, const FlowTables& t, const Value& number, long long point);

// Whether idle points are passed by: a point whose handlers cannot act.
enum class IdlePoints { Wait, PassBy };

// The point the flow goes to after the point of this order number and key:
// the next by OrderNumber, ties by key; -1 after the last. With PassBy, a
// point without an active handler counts as passed and the next one is
// taken instead.
long long nextPoint(db::Connection& conn, const FlowTables& t, const Value& number, long long order, long long key,
                    IdlePoints idle = IdlePoints::Wait);

// Within the step: when every distinct active handler of the point has a
// passed-on record there (or one has, for a point passed by one), moves the
// record to the next point (nextPoint). Returns whether it moved.
bool advanceWhenPassed(db::Connection& conn, const FlowTables& t, flow::FlowStep& step, const Value& number,
                       const WorkPoint& point, IdlePoints idle = IdlePoints::Wait);

// ---- Waiting records -----------------------------------------------------

// The records waiting for an account: the record (alias m) stands at a
// point (alias s) that lists the account as a whole item (letter case
// aside), and the account has no passed-on record there. Select from
// `from` with `where` and bind `params`; further joins and conditions may
// be added after them.
struct WaitingQuery {
  std::string from;
  std::string where;
  std::vector<Value> params;
};
WaitingQuery waitingFor(const FlowTables& t, std::string_view account);

// Writes the handler rows of the point from its stored UserList: each
// non-empty item once. Call in the transaction that writes the list; a
// module without handler rows does nothing.
void writeHandlers(db::Connection& db, const FlowTables& t, long long point, std::string_view userList);
// Removes the handler rows of the point, with the point's delete.
void removeHandlers(db::Connection& db, const FlowTables& t, long long point);
// Removes the handler rows of every point of the records whose numbers
// are bound to `numbersSql` (a list of '?' in parentheses), before the
// points go.
void removeHandlersOfRecords(db::Connection& db, const FlowTables& t, const std::string& numbersSql,
                             const std::vector<Value>& numbers);

// ---- Changing the flow ---------------------------------------------------

struct FlowEdit {
  std::string number;          // the record's number as stored
  bool editor = false;         // holds the flow-edit right
  long long currentOrder = 0;  // OrderNumber of the current point; 0 before the start, after the end
                               // or when the current point has gone
  long long stage = 0;         // the record's CurrentStag
  bool closed = false;         // the flow has ended and its tables say that closes it

  // A stored point of this order number may be edited or deleted: it lies
  // after the current point.
  bool mayChange(long long order) const { return editor && !closed && order > currentOrder; }
  // A new point may go after this order number (0: at the head): after the
  // current point or a later one, anywhere before the start.
  bool mayInsertAfter(long long after) const {
    return editor && !closed && (currentOrder == 0 || after >= currentOrder);
  }
};

// The flow-edit right: the author, or a handler of the first work point in
// OrderNumber order when that point allows handlers to maintain the flow
// (IsInsert "1"); accounts compared as the database compares them.
bool holdsFlowEditRight(std::string_view author, const Value& firstIsInsert, std::string_view firstUserList,
                        std::string_view user);

// The record's flow as `user` may change it; nullopt when no record has
// this number. Inside a save's transaction, call lockFlow first.
std::optional<FlowEdit> flowEditOf(db::Connection& db, const FlowTables& t, const Value& number,
                                   std::string_view user);

// Takes the record row's lock, so that a change of its work points and a
// move of its flow run one after the other. False when the record has gone.
bool lockFlow(db::Connection& db, const FlowTables& t, const Value& number);

// The stored handler list of a work-point form's selection: items joined
// by ";", each an account, a stored "*"-joined list sent back unchanged, or
// a department id followed by "#", which stands for the department's own
// users who hold one of its positions with the handler right CHKODC01. Only
// active accounts are kept, each once (in the letter case of its user
// record), in the order of the selection. A department id that is no whole
// number fails with the standard error.
std::string handlerListOfSelection(db::Connection& db, std::string_view selection);

}  // namespace lumora::runtime::flows::record_flow
