// The pop-up that adds a store room; the database gives its key.
#include "materials/rooms/pages.h"

#include "materials/popup_result.h"
#include "materials/rooms/room_form.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"

namespace lumora::materials::rooms {

// Serves both steps of the pop-up: a plain request gets the empty form, while action=save has
// postedRoom check the input and then inserts the room. On a refusal postedRoom has already
// written the answer, so nothing is inserted. The endPage after either result keeps the form from
// following it.
void PQMatmaterialstor2::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQgetsysI_init(ctx);
  if (!runtime::haspower(ctx, "CHKFIN10")) runtime::endPage();
  auto& out = ctx.response;
  out.write(roomFormHead(RoomForm::Add));
  if (ctx.request["action"].toText() == "save") {
    if (const std::optional<RoomPost> room = postedRoom(ctx)) {
      ctx.db().execute("INSERT INTO CS_MaterialRoom (StoreRoom, HandleMan) VALUES (?, ?)", {room->name, room->keeper});
      writePopupSaved(ctx, "添加库房成功");
    }
    runtime::endPage();
  }
  out.write(roomFormBody(RoomForm::Add, {}));
}

}  // namespace lumora::materials::rooms
