// The statements that every connection ran on the calling thread, for the
// page benches: a page that closes its connection before it ends still
// shows what it ran.
#pragma once

namespace lumora::db {

long long statementsOnThisThread();

}  // namespace lumora::db
