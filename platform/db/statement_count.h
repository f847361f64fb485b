// The statements this thread has run, on every connection it used: a
// page's count holds even when the page closes its own connection.
#pragma once

namespace lumora::db {

long long statementsOnThisThread();

}  // namespace lumora::db
