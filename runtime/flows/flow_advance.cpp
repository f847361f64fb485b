// The flow-advance rule: the passed test and the guarded move.
#include "runtime/flows/flow_advance.h"

#include <algorithm>
#include <cassert>
#include <set>

#include "runtime/access/accounts.h"

namespace lumora::runtime::flows::flow {
namespace {

// The listed accounts that may act, each once, by their comparison key.
std::set<std::string> activeHandlers(db::Connection& db, const std::vector<std::string>& handlers) {
  std::set<std::string> active;
  for (const std::string& a : accountsWith(db, Standing::Acts, handlers)) active.insert(accountKey(a));
  return active;
}

}  // namespace

bool isPassed(db::Connection& db, PassRule rule, const std::vector<std::string>& handlers,
              const std::vector<std::string>& passedBy) {
  const std::set<std::string> active = activeHandlers(db, handlers);
  std::set<std::string> passed;
  for (const std::string& p : passedBy) passed.insert(accountKey(p));
  const auto hasPassed = [&](const std::string& h) { return passed.count(h) > 0; };
  if (rule == PassRule::AnyOne) return std::any_of(active.begin(), active.end(), hasPassed);
  return std::all_of(active.begin(), active.end(), hasPassed);
}

FlowStep::FlowStep(db::Connection& db, FlowRecord record, long long at)
    : db_(db), record_(std::move(record)), at_(at), tx_(db.begin()) {
  const db::Driver& d = db_.driver();
  // Writing the row unchanged takes its lock (PostgreSQL) or the write lock
  // (SQLite) before anything is read, so the decisions read after it are
  // those of every step committed before this one.
  const std::string stage = d.quoteIdent(record_.stageColumn);
  current_ = db_.execute("UPDATE " + d.quoteIdent(record_.table) + " SET " + stage + " = " + stage +
                             " WHERE " + d.quoteIdent(record_.keyColumn) + " = ? AND " + stage + " = ?",
                         {record_.key, Value(at_)}) > 0;
}

void FlowStep::moveTo(long long to) {
  assert(current_ && "a step that lost its point moves nothing");
  const db::Driver& d = db_.driver();
  const std::string stage = d.quoteIdent(record_.stageColumn);
  db_.execute("UPDATE " + d.quoteIdent(record_.table) + " SET " + stage + " = ? WHERE " +
                  d.quoteIdent(record_.keyColumn) + " = ? AND " + stage + " = ?",
              {Value(to), record_.key, Value(at_)});
}

void FlowStep::commit() { tx_.commit(); }

}  // namespace lumora::runtime::flows::flow
