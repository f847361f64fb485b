// The participant-status look-up of the meeting pages.
#include "runtime/calendar/meeting_status.h"

#include "runtime/text/status_list.h"

namespace lumora::runtime::calendar {

std::string getmeetingstatus(PageContext& ctx, const Value& meetingId, const Value& user,
                             const Value& index) {
  return guard(ctx, "getmeetingstatus", [&]() -> std::string {
    const long long id = meetingId.toInt64();  // text that is no number fails here
    const db::Recordset rs =
        ctx.db().query("SELECT CanYuRen FROM OA_MeetingReg WHERE OAID = ?", {id});
    if (rs.eof()) return {};
    const std::string list = rs["CanYuRen"].cstr();
    const std::string name = user.toText();
    // "**" leaves an empty item, which is nobody's.
    const auto item = statusItem(list, name, EmptyItem::Skipped);
    if (!item) return {};
    return statusPart(*item, index.toInt32());
  });
}

}  // namespace lumora::runtime::calendar
