// The one rule by which the flows move a record on (application approval,
// official documents, help-desk requests). The caller names the record, the
// point a decision was made on, the handlers listed for that point and who
// has passed it on; this unit decides whether the point is passed and makes
// the move. It knows no flow's own tables.
#pragma once

#include <string>
#include <vector>

#include "platform/db/db.h"
#include "platform/value/value.h"
#include "runtime/flows/namespace.h"

namespace lumora::runtime::flows::flow {

// The record a flow moves: its table and key, and the column holding its
// current point. Names are the caller's fixed names or a name made by
// db::userTableName, never request text; the layer quotes them.
struct FlowRecord {
  std::string table;
  std::string keyColumn;
  Value key;
  std::string stageColumn;
};

// How many of a point's handlers must pass it on before it is passed.
enum class PassRule { AnyOne, Every };

// Whether the point is passed. AnyOne: at least one listed active handler
// has passed it on. Every: each distinct active handler listed has passed it
// on (accounts compared without letter case, as the database compares
// them); a point with no active handler left is passed, so departed
// accounts never hold a record up. Reads the account states in one query.
bool isPassed(db::Connection& db, PassRule rule, const std::vector<std::string>& handlers,
              const std::vector<std::string>& passedBy);

// One decision on a record, as one transaction. Constructing it opens the
// transaction and takes the record's row at the point the decision names,
// which also makes decisions on one record run one after another (a second
// one waits for the first to commit and then sees its rows). When the
// record has left that point (a stale form, a post sent twice) isCurrent()
// is false and the caller must refuse the decision and write nothing.
class FlowStep {
 public:
  FlowStep(db::Connection& db, FlowRecord record, long long at);
  FlowStep(const FlowStep&) = delete;
  FlowStep& operator=(const FlowStep&) = delete;

  // The record exists and still waits at the point.
  bool isCurrent() const { return current_; }
  // Moves the record from the point to `to` (a next point or an end state);
  // only on a current step.
  void moveTo(long long to);
  // Writes the decision and the move; without it everything is rolled back.
  void commit();

 private:
  db::Connection& db_;
  FlowRecord record_;
  long long at_;
  db::Transaction tx_;
  bool current_ = false;
};

}  // namespace lumora::runtime::flows::flow
