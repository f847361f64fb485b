// The meeting rules.
#include "meetings/meeting_access.h"

#include "runtime/access/accounts.h"
#include "runtime/access/rights.h"
#include "runtime/text/status_list.h"

namespace lumora::meetings {
namespace {

using runtime::FileAnswer;

FileAnswer answerFor(runtime::PageContext& ctx, const db::Recordset& owners) {
  if (owners.eof()) return FileAnswer::NotListed;
  for (const auto& owner : owners) {
    const db::Recordset meeting = ctx.db().query(
        "SELECT " + std::string(kAccessColumns) + " FROM OA_MeetingReg WHERE OAID = ?", {owner[0]});
    if (meeting.eof()) continue;
    if (mayOpenNotice(ctx, meeting.row()) || mayOpenWithMinutes(ctx, meeting.row())) return FileAnswer::Open;
  }
  return FileAnswer::Closed;
}

}  // namespace

bool isParticipant(runtime::PageContext& ctx, const db::Row& meeting) {
  const std::string user = ctx.session["UserName"].toText();
  return !user.empty() &&
         runtime::statusItem(meeting["CanYuRen"].toText(), user, runtime::EmptyItem::Skipped).has_value();
}

bool mayOpenNotice(runtime::PageContext& ctx, const db::Row& meeting) {
  return runtime::isSessionAccount(ctx, meeting["RegMan"].toText()) || isParticipant(ctx, meeting);
}

bool mayOpenWithMinutes(runtime::PageContext& ctx, const db::Row& meeting) {
  if (ctx.session["UserName"].isBlank() || !runtime::haspower(ctx, "CHKHYS06")) return false;
  return meeting["SearchScope"].toText() == "0" || runtime::isSessionAccount(ctx, meeting["ShuJiYuan"].toText()) ||
         isParticipant(ctx, meeting);
}

void addMeetingFileRules(runtime::PageRegistry& pages) {
  pages.addFileRule("meetings.attachments", [](runtime::PageContext& ctx, std::string_view name) {
    return answerFor(ctx, ctx.db().query("SELECT MeetingID FROM OA_MeetingRegAttachments WHERE FileName = ?",
                                         {std::string(name)}));
  });
  pages.addFileRule("meetings.pictures", [](runtime::PageContext& ctx, std::string_view name) {
    return answerFor(ctx, ctx.db().query("SELECT SourceID FROM OA_PictureFile WHERE PictureName = ? AND Source = ?",
                                         {std::string(name), "M"}));
  });
}

}  // namespace lumora::meetings
