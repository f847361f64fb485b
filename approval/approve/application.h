// What the approval pages share about one application: the data table a
// table number names, the node it waits at, and the approvers of a node.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/db.h"
#include "runtime/frame/page.h"

namespace lumora::approval::approve {

// The right codes that open the approval pages, one per kind of application.
inline constexpr std::string_view kFormApproval = "CHKAPP02";
inline constexpr std::string_view kVehicleApproval = "CHKCAR05";
inline constexpr std::string_view kRoomApproval = "CHKHYS03";

// Whether the user holds any of the three approval rights.
bool hasAnyApprovalRight(runtime::PageContext& ctx);

// The data table of a kind of application: -1 vehicles, -2 meeting rooms,
// else the form table of the process set bound to that number. The name is
// made from the stored set's number, never from request text.
struct ApplicationTable {
  long long kind = 0;      // the CurrentUsrID
  std::string table;       // OA_Car_Apply, OA_MeetingRoom_Apply or OA_Lumora_<n>
  std::string keyColumn;   // OAID or UsrID
  long long process = 0;   // CheckProcessID of the nodes
};
// nullopt for text that is no whole number and for a form number that no
// process set is bound to.
std::optional<ApplicationTable> applicationTable(db::Connection& db, const Value& kind);

// A node of a process as the routing reads it.
struct Node {
  long long number = 0;
  std::string name, authorDuty, processType, agreeFinished, disAgreeFinished;
};
std::optional<Node> nodeOf(db::Connection& db, long long process, long long number);

// Whether a Duty value ("12*3*,15*4*") holds one of the node's positions
// ("*12*14*").
bool holdsNodePosition(std::string_view duty, std::string_view authorDuty);
// Every account holding one of the node's positions, whatever its state
// (the flow rule leaves out those that are not active), in table order.
std::vector<std::string> approversOf(db::Connection& db, std::string_view authorDuty);

// The right of the approvers' list of the kind: CHKCAR05, CHKHYS03 or
// CHKAPP02.
std::string_view listRightOf(long long kind);

// Whether the signed-in user may look at the application: its applicant,
// or a holder of the kind's list right who decides at its current node or
// has decided on it before. A table or row that does not exist holds
// nothing to protect and is open (the framed pages say it is missing).
bool mayOpenApplication(runtime::PageContext& ctx, const Value& kind, const Value& key);

// Whether the signed-in user may open the decision form of the application
// row (read from app's table, with its applicant): the applicant, or a
// holder of the kind's list right whose positions decide at some node of
// the application's process or who has decided on it before. Holding some
// other approval right opens nothing.
bool mayOpenDecisionForm(runtime::PageContext& ctx, const ApplicationTable& app, long long row,
                         const Value& applicant);

// Ends the page with "该申请单记录已经不存在！" unless mayOpenApplication
// holds: the user learns nothing of an application that is not theirs.
void requireOpenApplication(runtime::PageContext& ctx, const Value& kind, const Value& key);

// The application number: SQ:7 (vehicle), SQ-H7 (meeting room), SQ:12-7.
std::string applicationNumber(std::string_view kind, std::string_view key);

}  // namespace lumora::approval::approve
