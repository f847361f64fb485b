// The record pages' view of an engine table: which data table and key a
// request names, and who may open or change one record of it, by the rule
// of the list that offers the record.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/db/db.h"
#include "runtime/frame/page.h"
#include "runtime/output/search_bar.h"

namespace lumora::usertables {

// The data table of a record page: C, S, CAR and MeetingRoom their fixed
// tables; any other type the OA_Lumora_ table of a Usr_Table row.
struct RecordTable {
  std::string type;       // the request's TableType
  std::string table;      // ZQ_Customer, Assets, OA_Car_Apply, OA_MeetingRoom_Apply, OA_Lumora_<n>
  std::string key;        // UserName, OAID or UsrID
  long long number = 0;   // the Usr_Table number of an engine table
  bool info = false;      // an information-centre table (its rows need CHKINF + number)
  bool application = false;  // A, CAR, MeetingRoom: rows with an applicant and an approval state
};

// The table of the type and table number; nullopt when an engine table
// number names no Usr_Table row (or is no whole number).
std::optional<RecordTable> recordTableOf(runtime::PageContext& ctx, std::string_view type,
                                         const Value& currentUsrID);

// The approval states in which the applicant may still change a row: not
// yet submitted (0) or refused (9999).
bool isChangeableState(const Value& workStag);

// Whether the signed-in user may change the application row: it is the
// user's own and has not entered approval, or was refused.
bool mayChangeApplication(runtime::PageContext& ctx, const db::Row& row);

// The condition on `keyColumn` (an asset key) that keeps the assets of the
// user's scope: owned by a user of the own department or one below it, or
// by one of those departments; nullopt for every asset (CHKASS01).
std::optional<runtime::search::Condition> assetScope(runtime::PageContext& ctx,
                                                    std::string_view keyColumn);

// Whether the asset lies in the user's scope: every asset with CHKASS01;
// otherwise an asset owned by a user of the own department or one below
// it, or by one of those departments.
bool assetInScope(runtime::PageContext& ctx, const Value& oaid);

}  // namespace lumora::usertables
