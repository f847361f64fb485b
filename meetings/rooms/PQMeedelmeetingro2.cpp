// The wait page of the room delete: on to the delete page at once.
#include "meetings/rooms/pages.h"

#include "runtime/frame/deletes/delete_box.h"

namespace lumora::meetings::rooms {

void PQMeedelmeetingro2::I_init(runtime::PageContext& ctx) {
  runtime::writeWaitPage(ctx, "MeetingRoomDel.asp", "OAID", runtime::WaitLine::Going);
}

}  // namespace lumora::meetings::rooms
