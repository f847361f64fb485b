// Deletes the ticked meetings of the organiser's list and of the minutes
// list: for each of the user's own meetings the notice row with its
// minutes, its participant rows, its files of both kinds and the answers,
// in one transaction; the files go after the commit. Keys of other users'
// meetings are skipped. The picture row stays, as it always did.
#include "meetings/notices/pages.h"

#include <vector>

#include "meetings/meeting_library.h"
#include "platform/value/vb.h"
#include "runtime/access/rights.h"
#include "runtime/calendar/participants.h"
#include "runtime/files/attachment_store.h"
#include "runtime/files/own_pictures.h"
#include "runtime/frame/startup.h"
#include "platform/value/whole.h"

namespace lumora::meetings::notices {
namespace {

std::vector<long long> keysOf(const std::string& list) {
  std::vector<long long> keys;
  for (const std::string& piece : vb::split(list, "*")) {
    if (const auto key = whole::read(piece, whole::kKey)) keys.push_back(*key);
  }
  return keys;
}

}  // namespace

void PQMeemulmeetingde::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, "CHKHYS05")) runtime::endPage();
  const std::string list = ctx.request["dellist"].toText();
  if (list.empty()) runtime::endPage();
  const Value user = ctx.session["UserName"];
  runtime::saveWithFiles(ctx, [&](runtime::FileChanges& files) {
    for (const long long key : keysOf(list)) {
      if (ctx.db().execute("DELETE FROM OA_MeetingReg WHERE OAID = ? AND RegMan = ?", {Value(key), user}) == 0) continue;
      for (const runtime::AttachmentTable* kind : {&noticeFiles(), &minutesFiles()})
        for (const auto& file : runtime::storedAttachments(ctx.db(), *kind, key)) files.release(file.fileName);
      for (const std::string& name : runtime::dropPictures(ctx, Value(key), runtime::kMeetingPictures.sources))
        files.release(name);
      ctx.db().execute("DELETE FROM OA_MeetingRegAttachments WHERE MeetingID = ?", {Value(key)});
      ctx.db().execute("DELETE FROM OA_MeetingFeedback WHERE MeetingID = ?", {Value(key)});
      runtime::removeParticipants(ctx.db(), key);
    }
  });
  ctx.response.redirect("OA_MeetingRegList.asp");
}

}  // namespace lumora::meetings::notices
