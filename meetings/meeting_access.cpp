// The meeting rules.
#include "meetings/meeting_access.h"

#include "runtime/access/accounts.h"
#include "meetings/meeting_library.h"
#include "runtime/access/rights.h"
#include "runtime/files/own_pictures.h"
#include "runtime/text/status_list.h"

namespace lumora::meetings {
namespace {

using runtime::FileAnswer;

// Rows of (meeting key, registrant, list): a file opens when one of its
// meetings opens to the session by either display's rule.
FileAnswer decide(runtime::PageContext& ctx, const std::vector<runtime::FileRow>& rows) {
  for (const runtime::FileRow& row : rows) {
    if (row[0].isNull()) continue;
    const db::Recordset meeting = ctx.db().query(
        "SELECT " + std::string(kAccessColumns) + " FROM OA_MeetingReg WHERE OAID = ?", {row[0]});
    if (meeting.eof()) continue;
    if (mayOpenNotice(ctx, meeting.row()) || mayOpenWithMinutes(ctx, meeting.row())) return FileAnswer::Open;
  }
  return FileAnswer::Closed;
}

// A meeting's pictures open as its files do: to its registrant, recorder
// and participants, and with the search right where its minutes may be found.
runtime::PictureReaders pictureReaders(runtime::PageContext& ctx) {
  const Value user = ctx.session["UserName"];
  if (user.isBlank()) return {};
  std::vector<Value> params = {user, user, user};
  std::string where =
      "r.RegMan = ? OR r.ShuJiYuan = ? OR"
      " EXISTS (SELECT 1 FROM OA_MeetingParticipant p WHERE p.MeetingID = r.OAID AND p.Account = ?)";
  where += " OR (" + runtime::holdsRightSql(ctx, "?", {Value("CHKHYS06")}, params) +
           " AND (r.SearchScope = '0' OR r.ShuJiYuan = ?))";
  params.push_back(user);
  return {runtime::PictureReaders::Reach::Some, where, params};
}

}  // namespace

bool isParticipant(runtime::PageContext& ctx, const db::Row& meeting) {
  const std::string user = ctx.session["UserName"].toText();
  return !user.empty() &&
         runtime::statusItem(meeting["CanYuRen"].toText(), user, runtime::EmptyItem::Skipped).has_value();
}

bool mayOpenNotice(runtime::PageContext& ctx, const db::Row& meeting) {
  return runtime::isSessionAccount(ctx, meeting["RegMan"].toText()) ||
         runtime::isSessionAccount(ctx, meeting["ShuJiYuan"].toText()) || isParticipant(ctx, meeting);
}

bool mayOpenWithMinutes(runtime::PageContext& ctx, const db::Row& meeting) {
  if (ctx.session["UserName"].isBlank() || !runtime::haspower(ctx, "CHKHYS06")) return false;
  return meeting["SearchScope"].toText() == "0" || runtime::isSessionAccount(ctx, meeting["ShuJiYuan"].toText()) ||
         isParticipant(ctx, meeting);
}

void addMeetingFileRules(runtime::PageRegistry& pages) {
  pages.addFileListing("meetings.attachments", {"OA_MeetingRegAttachments a", "a.FileName", {"a.MeetingID"}, "", decide});
  pages.addFileListing("meetings.pictures", runtime::pictureListing(runtime::kMeetingPictures, pictureReaders));
}

}  // namespace lumora::meetings
