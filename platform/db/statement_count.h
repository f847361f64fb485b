// The statements this thread has run, on every connection it used: a
// page's count holds even when the page closes its own connection.
#pragma once

#include <functional>
#include <stdexcept>
#include <string_view>

#include "platform/sys/eventlog.h"

namespace lumora::db {

long long statementsOnThisThread();

// The statements and schema changes this thread has run that may change
// data: every statement but a SELECT, recordset updates included.
long long writesOnThisThread();

// The transactions this thread has begun (on the embedded engine each
// takes the write lock at once) and its statements that may write run
// outside one: the write transactions, which on the embedded engine wait
// for each other.
long long writeTransactionsOnThisThread();

// The writes this thread has run that a commit kept: those outside a
// transaction, and those of each outermost transaction that committed.
long long committedWritesOnThisThread();
// The transactions this thread holds open now (the outermost of each
// connection's).
int openTransactionsOnThisThread();

// A wait outside the database (a password hash's turn, a mail server) made
// while this thread holds a transaction open keeps every other writer of
// the database waiting as long. Each such wait calls waitOutsideTheDatabase
// first: refused, it throws WaitInTransactionRefused (the tests); reported, the
// wait goes ahead, so that no page fails on it, and the first of each kind
// is logged (the servers).
enum class WaitInTransaction { Reported, Refused };
void setWaitInTransaction(WaitInTransaction how, sys::EventLog* log = nullptr);
class WaitInTransactionRefused : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};
// `what` names the wait ("a password hash"), for the refusal and the log.
void waitOutsideTheDatabase(std::string_view what);
// An upgrade step holds the whole database on purpose while the host
// starts: its waits are no request's.
class WaitsHeldOnPurpose {
 public:
  WaitsHeldOnPurpose();
  ~WaitsHeldOnPurpose();
  WaitsHeldOnPurpose(const WaitsHeldOnPurpose&) = delete;
  WaitsHeldOnPurpose& operator=(const WaitsHeldOnPurpose&) = delete;
};

// The exchanges with a database server this thread has waited for (each
// statement, transaction command, preparation and description sent to
// it); the embedded engine has none.
long long roundTripsOnThisThread();
void countRoundTrip();
// Runs `before` on this thread ahead of each exchange it counts, until
// called with none: tests that order two connections' exchanges.
void beforeEachRoundTrip(std::function<void()> before);

}  // namespace lumora::db
