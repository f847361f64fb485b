// The approval set-up store that the type, process-set and node pages
// share: the set-up rights, the one-set-per-type rule, node numbers handed
// out once per process, and the deletes of a process set and of an
// application type, each one transaction over the set's nodes, its form
// (field definitions, data table, Usr_Table row) and the decisions on it.
#pragma once

#include <optional>
#include <string_view>

#include "platform/db/db.h"
#include "runtime/frame/page.h"
#include "runtime/flows/application_kinds.h"

namespace lumora::approval {

// The set-up right of each kind of process.
inline constexpr std::string_view kOfficeSetup = "CHKAPP03";   // the processes of custom forms
inline constexpr std::string_view kVehicleSetup = "CHKCAR06";  // process -1
inline constexpr std::string_view kRoomSetup = "CHKHYS04";     // process -2

// The fixed processes, which have no OA_CheckProSet row.
inline constexpr long long kVehicleProcess = runtime::kVehicleApplication;
inline constexpr long long kRoomProcess = runtime::kMeetingRoomApplication;

// The right that sets up the process: CHKCAR06 for -1, CHKHYS04 for -2,
// CHKAPP03 for the process of a set.
std::string_view setupRightOf(long long process);
// Whether the user holds any of the three set-up rights (the dialogs that
// serve every kind of node).
bool hasAnySetupRight(runtime::PageContext& ctx);

// A stored process, node or table number (a process's -1 and -2 included);
// 0 for a value that is none.
long long storedNumberOr0(const Value& v);

// Whether the process exists: -1 and -2 always; the key of a process set
// whose application type still exists.
bool processExists(db::Connection& db, long long process);

// The next node number of the process, on the caller's transaction: one
// more than the last number the process ever gave (at least one more than
// its highest node), so a deleted node's number never comes back.
long long nextNodeNumber(db::Connection& db, long long process);

// Deletes the set with its nodes, its node counter, its form and the
// decisions on the form's applications, in one transaction (nested in the
// caller's when there is one). False when there is no such set.
bool deleteProcessSet(db::Connection& db, long long set);

// Deletes the application type with every process set of it, in one
// transaction. False when there is no such type.
bool deleteApplyType(db::Connection& db, long long type);

}  // namespace lumora::approval
