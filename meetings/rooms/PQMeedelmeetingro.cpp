// The confirm box of the room delete; the delete page is the guard.
#include "meetings/rooms/pages.h"

#include "runtime/frame/deletes/delete_box.h"

namespace lumora::meetings::rooms {

void PQMeedelmeetingro::I_init(runtime::PageContext& ctx) {
  runtime::ConfirmBox box;
  box.action = "DelMeetingRoomWait.asp";
  box.question = "您确信要删除会议室：";
  box.shownValue = "OAID";
  box.afterValue = "吗？";
  box.keyField = "OAID";
  box.assets = "../";
  runtime::writeConfirmPage(ctx, box);
}

}  // namespace lumora::meetings::rooms
