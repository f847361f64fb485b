// Saves the minutes of one of the user's own meetings: the minutes columns,
// the pictures and the minutes' files in one transaction, the files
// following its outcome. Another's meeting, or a key of none, stores and
// files nothing and says so.
#include "meetings/minutes/pages.h"

#include "meetings/meeting_library.h"
#include "platform/value/vb.h"
#include "runtime/files/attachment_store.h"
#include "runtime/files/upload.h"
#include "runtime/frame/boxes.h"
#include "runtime/frame/startup.h"
#include "runtime/frame/tree_walk.h"
#include "runtime/text/html.h"

namespace lumora::meetings::minutes {

void PQMeemeetingheade2::I_init(runtime::PageContext& ctx) {
  runtime::UpLoadClass up = runtime::readSavePost(ctx, "../file/");
  constexpr std::string_view kGone = "对不起，您要修改的会议已经不存在。";
  const std::optional<long long> posted = requestKey(up.Form("OAID"));
  if (!posted) runtime::msgSessionURL(ctx, 1, kGone);
  const long long key = *posted;
  const std::string scope = up.Form("SearchScope").toText();
  if (scope != "0" && scope != "1") throw VbError(vberr::kInvalidCall, "SearchScope must be 0 or 1");
  const std::string title = up.Form("Title").toText();
  if (vb::len(title) > 255) throw db::DbError(db::kProviderError, "String or binary data would be truncated.");
  saveMeetingWithPictures(ctx, MeetingBody::Minutes, up, key, [&](runtime::FileChanges& files,
                                                                  const MeetingPictures& pictures) {
    if (ctx.db().execute("UPDATE OA_MeetingReg SET HeaderTitle = ?, HeaderContent = ?, SearchScope = ?"
                         " WHERE OAID = ? AND RegMan = ?",
                         {title, up.Form("MeetingDis").toText(), scope, key, ctx.session["UserName"]}) == 0)
      runtime::msgSessionURL(ctx, 1, kGone);
    pictures.list(ctx, key);
    runtime::removeAttachments(ctx, minutesFiles(), key, "SerialNumber", runtime::tickedValues(up, "SerialNumber"),
                               files);
    runtime::storePostedFiles(ctx, up, minutesFiles(), key, files);
  });
  runtime::msgSessionURL(ctx, 1, "会议纪要保存成功！");
}

}  // namespace lumora::meetings::minutes
