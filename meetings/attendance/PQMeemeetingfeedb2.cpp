// Saves a participant's answer: one row per meeting and account, and the
// answered flag of the participant's item, in one transaction. Only a
// participant of an existing meeting answers, with "0" or "1".
#include "meetings/attendance/pages.h"

#include "meetings/meeting_access.h"
#include "meetings/meeting_library.h"
#include "platform/value/vb.h"
#include "runtime/access/accounts.h"
#include "runtime/frame/boxes.h"
#include "runtime/frame/startup.h"
#include "runtime/frame/tree_walk.h"
#include "runtime/text/html.h"

namespace lumora::meetings::attendance {

// Checks the posted answer first, then opens a transaction in which it confirms that the user
// takes part, stores the answer and marks the item as replied. The closing message follows once
// the transaction's block has ended.
void PQMeemeetingfeedb2::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  const std::optional<long long> posted = requestKey(ctx.request["OAID"]);
  const std::string agree = ctx.request["ISAgree"].toText();
  // Key 12 with answer "2", or with none, throws before any statement runs. Without a key the test
  // is skipped, and the request ends in the message below instead.
  if (posted && agree != "0" && agree != "1") throw VbError(vberr::kInvalidCall, "IsAgree must be 0 or 1");
  const long long key = posted.value_or(0);
  const Value user = ctx.session["UserName"];
  const std::string remark = vb::left(ctx.request["FeedDis"].toText(), 50);
  {
    auto tx = ctx.db().begin();
    const db::Recordset meeting =
        ctx.db().query("SELECT " + std::string(kAccessColumns) + " FROM OA_MeetingReg WHERE OAID = ?", {key});
    // The order matters: row() is read only after eof() has ruled out an empty result. The writes
    // below rely on the message box ending the request.
    if (!posted || meeting.eof() || !isParticipant(ctx, meeting.row()))
      runtime::messageBoxClose(ctx, 1, "对不起，您不是该会议的参与人。");
    // Zero updated rows means that there is no answer yet, so one is inserted; answering again
    // overwrites the earlier row.
    if (ctx.db().execute("UPDATE OA_MeetingFeedback SET IsAgree = ?, FeedDis = ? WHERE MeetingID = ? AND " +
                             runtime::accountIsSql("Username"),
                         {agree, remark, key, user}) == 0)
      ctx.db().execute("INSERT INTO OA_MeetingFeedback (MeetingID, Username, IsAgree, FeedDis) VALUES (?, ?, ?, ?)",
                       {key, user, agree, remark});
    // Belongs before the commit, so that the answer and its flag are stored together or not at
    // all.
    setMeetingFlag(ctx.db(), key, user.toText(), runtime::StatusField::Replied);
    tx.commit();
  }
  runtime::messageBoxClose(ctx, 1, "会议通知回复成功");
}

}  // namespace lumora::meetings::attendance
