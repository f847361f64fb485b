// Deletes one room for holders of the room-administration right and
// returns to the list; its bookings and the meetings held in it stay.
#include "meetings/rooms/pages.h"

#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "runtime/frame/tree_walk.h"

namespace lumora::meetings::rooms {

void PQMeemeetingroomd::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, "CHKHYS01")) runtime::endPage();
  const Value key = ctx.request["OAID"];
  if (key.isBlank()) runtime::endPage();
  ctx.db().execute("DELETE FROM OA_MeetingRoom_Infor WHERE OAID = ?", {runtime::wholeNumber(key)});
  ctx.response.redirect("MeetingRoomList.asp");
}

}  // namespace lumora::meetings::rooms
