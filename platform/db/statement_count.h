// The statements this thread has run, on every connection it used: a
// page's count holds even when the page closes its own connection.
#pragma once

#include <functional>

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

// The exchanges with a database server this thread has waited for (each
// statement, transaction command, preparation and description sent to
// it); the embedded engine has none.
long long roundTripsOnThisThread();
void countRoundTrip();
// Runs `before` on this thread ahead of each exchange it counts, until
// called with none: tests that order two connections' exchanges.
void beforeEachRoundTrip(std::function<void()> before);

}  // namespace lumora::db
